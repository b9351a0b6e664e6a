/*
 * Moves the main camera onto another character while the local player is dead, and gives the kit's
 * camera the local character to follow. Both behaviours subscribe to the announcements first and
 * then replay the spawner's pool through the same handler, so the handlers have to cope with
 * repeats. In the spectator, a death only arms the camera and stores the killer; the target is
 * chosen when the death animation ends or the switch action is pressed. LateUpdate then places the
 * camera from that target until the respawn clears it.
 */
#include "match/cameras/ObserverCameraController.hpp"

#include <algorithm>
#include <map>

#include "characters/hub/CharacterManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/camera/CameraControllerHandler.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/NetworkSpawner.hpp"

namespace zk {

namespace {

bool IsOwnPlayer(const CharacterManager& hub) {
    // Ownership alone does not identify the player, because a bot's view may also belong to this
    // client.
    auto* view = hub.GetComponent<engine::rooms::NetworkView>();
    return view && view->IsMine() && !hub.IsBot();
}

// The characters already in the match when a map's camera wakes (they came with the waiting map and were
// announced there): handed to `enter` as announcements, the own player's first, as the announcements go.
template <typename Enter>
void CatchUp(Enter enter) {
    // Iterates over a copy, so a handler that leads to a change of PlayerPool cannot invalidate
    // the loop.
    const std::map<std::string, engine::Ref<CharacterManager>> pool = NetworkSpawner::PlayerPool;
    // The own player has to go first: OnPlayerEntered compares each later character's team with
    // the local one, and with no local character known yet a team mate would miss
    // m_PossibleTargets.
    for (const bool own : {true, false})
        for (const auto& [userId, ref] : pool)
            if (CharacterManager* hub = ref.Get(); hub && hub->Character() && IsOwnPlayer(*hub) == own)
                enter(&hub->CharacterObject(), hub->Character());
}

}  // namespace

void ObserverCameraController::Awake() {
    m_InputPlayer = engine::Input::GetPlayer(0);
    // The action map writes its names with underscores where the designers wrote spaces.
    m_SwitchActionName = m_SwitchTargetInputName;
    engine::InputSystem& input = engine::InputSystem::Get();
    if (!input.FindAction(m_SwitchActionName))
        std::replace(m_SwitchActionName.begin(), m_SwitchActionName.end(), ' ', '_');
    // If neither spelling is known, the designer's one is put back. "Switch Camera Target" is
    // tried as it stands, then as "Switch_Camera_Target".
    if (!input.FindAction(m_SwitchActionName)) m_SwitchActionName = m_SwitchTargetInputName;
    engine::EventBus::Register("OnPlayerEntered", this, &ObserverCameraController::OnPlayerEntered);
    CatchUp([this](engine::GameObject* object, const CharacterPtr& record) { OnPlayerEntered(object, record); });
}

void ObserverCameraController::OnDestroy() {
    engine::EventBus::Unregister("OnPlayerEntered", this, &ObserverCameraController::OnPlayerEntered);
    // These listeners sit on the local character's object, not on the global event, so they need
    // their own removal. The list is empty if no local player was announced.
    for (engine::EventToken token : m_PlayerTokens) engine::EventBus::Unregister(token);
    m_PlayerTokens.clear();
}

void ObserverCameraController::OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record) {
    if (!object || !record) return;
    auto* view = object->GetComponent<engine::rooms::NetworkView>();
    // With m_Client unset this lets everyone through; the first own player below then fixes the
    // client for later announcements.
    if (m_Client && view && &view->Client() != m_Client) return;  // another client's copy
    auto* hub = object->GetComponent<CharacterManager>();
    if (view && view->IsMine() && hub && !hub->IsBot() && !m_Player) {
        if (!m_Client) m_Client = &view->Client();
        m_Player = object;
        m_CharacterManager = hub;
        m_PlayerTokens = {
            engine::EventBus::Register(object, "OnRespawn", this, &ObserverCameraController::OnRespawn),
            engine::EventBus::Register(object, "OnDeathAnimationEnd", this,
                                       &ObserverCameraController::OnDeathAnimationEnd),
            engine::EventBus::Register(object, "OnCharacterDeath", this, &ObserverCameraController::OnCharacterDeath),
        };
        return;
    }
    // The own player announced a second time skips the branch above because m_Player is set, and
    // would otherwise be listed as a target for itself.
    if (object == m_Player.Get()) return;
    // Announced again (caught up on waking, then announced once more): listed once.
    for (const auto& known : m_AllTargets)
        if (known.Get() == object) return;
    // The team is compared once, on entry. A later change of team does not move a character into
    // or out of m_PossibleTargets.
    CharacterManager* local = m_CharacterManager.Get();
    if (local && local->Character() && record->Team() == local->Character()->Team())
        m_PossibleTargets.emplace_back(object);
    m_AllTargets.emplace_back(object);
}

void ObserverCameraController::SetKitCamera(bool enabled) {
    if (auto* controller = m_CameraController.Get()) controller->SetEnabled(enabled);
    if (auto* handler = m_CameraControllerHandler.Get()) handler->SetEnabled(enabled);
}

void ObserverCameraController::OnCharacterDeath(engine::GameObject* attacker, engine::GameObject* /*victim*/) {
    // LateUpdate accepts the switch action from here on, so a press can take a target before the
    // death animation has ended.
    m_Actived = true;
    SetKitCamera(false);
    m_AttackerTarget = attacker;
}

engine::GameObject* ObserverCameraController::At(const std::vector<engine::Ref<engine::GameObject>>& list) {
    if (list.empty()) return nullptr;
    const auto size = static_cast<std::int32_t>(list.size());
    // The second modulo handles negative indices, since % keeps the sign in C++. With three
    // entries, 5 becomes 2, and -1 becomes -1 + 3 = 2.
    m_CurrentTargetIndex = ((m_CurrentTargetIndex % size) + size) % size;
    return list[static_cast<std::size_t>(m_CurrentTargetIndex)].Get();
}

void ObserverCameraController::ChooseTarget() {
    if (m_AllTargets.empty() || !m_AttackerTarget) return;
    engine::GameObject* target = nullptr;
    // A team-only spectator without listed team mates falls through to the killer instead of being
    // left without a view.
    if (m_OnlyTeam && !m_PossibleTargets.empty())
        target = At(m_PossibleTargets);
    else if (m_AttackerTarget->ActiveInHierarchy())
        target = m_AttackerTarget.Get();
    else
        target = At(m_AllTargets);
    if (!target) return;  // gone since it was announced
    m_Target = target;
    ShowLabel(target);
    if (engine::GameObject* player = m_Player.Get())
        engine::EventBus::Execute(player, kSwitchCameraTargetEvent, target);
}

void ObserverCameraController::OnDeathAnimationEnd() { ChooseTarget(); }

void ObserverCameraController::SwitchTarget() {
    ++m_CurrentTargetIndex;
    if (m_AllTargets.empty() || !m_AttackerTarget) return;
    const auto all = static_cast<std::int32_t>(m_AllTargets.size());
    if (m_OnlyTeam) {
        if (m_PossibleTargets.empty()) return;
        const auto team = static_cast<std::int32_t>(m_PossibleTargets.size());
        // The team list is the shorter one, so its size decides. With two team mates among five
        // characters, index 1 steps to 2 and wraps to 0.
        if (m_CurrentTargetIndex >= all || m_CurrentTargetIndex >= team) m_CurrentTargetIndex = 0;
    } else if (m_CurrentTargetIndex >= all) {
        m_CurrentTargetIndex = 0;
    }
    ChooseTarget();
}

void ObserverCameraController::OnRespawn() {
    m_Actived = false;
    SetKitCamera(true);
    // Without this, the next death would follow the old target at once, because LateUpdate needs
    // only m_Actived and a target.
    m_Target = nullptr;
    ShowLabel(nullptr);
}

void ObserverCameraController::ShowLabel(engine::GameObject* target) {
    engine::Text* label = m_TargetLabel.Get();
    if (!label) return;
    // An object without a hub, a character record or a nickname is shown under its object name. A
    // null target empties and hides the label.
    auto* hub = target ? target->GetComponent<CharacterManager>() : nullptr;
    const std::string name = hub && hub->Character() ? hub->Character()->Nickname() : std::string();
    label->SetText(target ? "Spectating " + (name.empty() ? target->Name() : name) : "");
    label->GetGameObject().SetActive(target != nullptr);
}

// ---- LocalCameraFollow

void LocalCameraFollow::Awake() {
    engine::EventBus::Register("OnPlayerEntered", this, &LocalCameraFollow::OnPlayerEntered);
    CatchUp([this](engine::GameObject* object, const CharacterPtr& record) { OnPlayerEntered(object, record); });
}

void LocalCameraFollow::OnDestroy() {
    engine::EventBus::Unregister("OnPlayerEntered", this, &LocalCameraFollow::OnPlayerEntered);
}

// Unlike the spectator, which keeps the first own player, this hands over the character at every
// matching announcement, so a newly announced object replaces the former one.
void LocalCameraFollow::OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record) {
    engine::kit::CameraController* camera = m_CameraController.Get();
    if (!object || !record || record->IsBot() || !camera) return;
    auto* view = object->GetComponent<engine::rooms::NetworkView>();
    if (!view || !view->IsMine() || (m_Client && &view->Client() != m_Client)) return;
    if (!m_Client) m_Client = &view->Client();
    camera->SetCharacter(object);
}

bool ObserverCameraController::SwitchPressed() const {
    return m_InputPlayer && m_InputPlayer->GetButtonDown(m_SwitchActionName);
}

void ObserverCameraController::LateUpdate() {
    if (!m_Actived) return;
    if (SwitchPressed()) SwitchTarget();
    engine::GameObject* target = m_Target.Get();
    if (!target) return;
    // Repeated each frame, because a kit camera enabled again in the meantime would compete for
    // the same transform.
    SetKitCamera(false);
    engine::Transform& camera = GetTransform();
    const engine::Transform& followed = target->GetTransform();
    camera.SetPosition(followed.Position() - followed.Forward() * m_CameraDistance);
    // Looking comes before raising, so the camera is not tilted down by its height. With the
    // defaults it aims from 3.5 behind the target, then rises 2.25 with that rotation unchanged,
    // and the line of sight passes above the target's position.
    camera.LookAt(followed.Position());
    camera.SetPosition(camera.Position() + engine::Vector3::Up() * m_CameraHeight);
}

}  // namespace zk
