/*
 * Holds the state shared by every ultimate: the started flag, the countdown, the callbacks and the
 * objects made by a run. Config comes first, Execute or ExecuteRPC sets started, Step counts down
 * while it is set, and EndUltimate puts everything back for the next run. Step never ends the run
 * itself; EndUltimate is called directly or through its registered message.
 */
#include "characters/ultimates/UltimateAttack.hpp"

#include <algorithm>

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

void UltimateAttack::Awake() {
    coolDown = GetDuration();
    RegisterMessage(kEndUltimate, [this] { EndUltimate(); });
}

void UltimateAttack::Config(engine::GameObject& root) {
    character = &root;
    characterLocomotion = root.GetComponent<engine::kit::CharacterLocomotion>();
    OnConfig();
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the overrides keep or hand on their callback
void UltimateAttack::Execute(ExecuteCallback /*onExecute*/) { started = true; }

// By default a remote start runs the same code as the owner's; an ultimate overrides this where
// the two differ.
void UltimateAttack::ExecuteRPC(ExecuteCallback onExecute) { Execute(std::move(onExecute)); }

void UltimateAttack::EndUltimate() {
    // The callback comes first, while started is still true and the kept objects have not yet been
    // destroyed here.
    if (onEnd) onEnd();
    started = false;
    coolDown = GetDuration();
    DestroyMade();
}

void UltimateAttack::Step() {
    // Counting stops at or below zero, so the last report can be slightly negative: 0.01 s left
    // and a 0.016 s frame report -0.006.
    if (coolDown <= 0 || !started) return;
    coolDown -= engine::Time::DeltaTime();
    if (onCoolDown) onCoolDown(coolDown, GetDuration());
}

engine::GameObject& UltimateAttack::Keep(engine::GameObject& made) {
    m_Made.emplace_back(made);
    return made;
}

void UltimateAttack::DestroyMade() {
    // A kept object may have gone during the run, so destroyed ones and those already on their way
    // out are passed over.
    for (engine::Ref<engine::GameObject>& made : m_Made)
        if (engine::GameObject* object = made.Get(); object && !object->IsDestroying()) engine::Destroy(object);
    m_Made.clear();
}

std::size_t UltimateAttack::MadeCount() const {
    return static_cast<std::size_t>(std::count_if(
        m_Made.begin(), m_Made.end(), [](const auto& made) { return made.Get() && !made->IsDestroying(); }));
}

void UltimateAttack::OnDestroy() { DestroyMade(); }

CharacterManager* UltimateAttack::Hub() const {
    // Before Config has set the character, the lookup goes up through the parents instead.
    if (engine::GameObject* root = character.Get()) return root->GetComponent<CharacterManager>();
    return GetComponentInParent<CharacterManager>(true);
}

engine::rooms::NetworkView* UltimateAttack::CharacterView() const {
    if (engine::GameObject* root = character.Get()) return root->GetComponent<engine::rooms::NetworkView>();
    return GetComponentInParent<engine::rooms::NetworkView>(true);
}

std::string UltimateAttack::UserId() const {
    const CharacterManager* hub = Hub();
    return hub && hub->Character() ? hub->Character()->UserId() : std::string();
}

engine::rooms::RoomClient& UltimateAttack::Client() const {
    const engine::rooms::NetworkView* view = CharacterView();
    return view ? view->Client() : engine::rooms::RoomClient::Default();
}

std::string UltimateAttack::CharacterName() const {
    if (const engine::GameObject* root = character.Get()) return root->Name();
    return GetGameObject().Name();
}

}  // namespace zk
