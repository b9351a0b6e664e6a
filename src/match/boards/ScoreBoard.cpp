/*
 * Ties a board's visibility to the match events and works out which team it speaks for. Awake
 * hides the board by setting its scale to zero, the countdown event restores the scale, and the
 * ending event toggles it for boards that asked for that. The team comes from the attached
 * character's manager, or from the spawner's player pool when that gives none.
 */
#include "match/boards/ScoreBoard.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/NetworkSpawner.hpp"

namespace zk {

void ScoreBoard::Attach(engine::Ref<engine::GameObject> character) {
    CharacterMonitor::Attach(character);
    // Reads back the character the monitor holds after its own step, not the argument; with none,
    // the manager is cleared.
    const engine::GameObject* attached = Character().Get();
    m_CharacterManager = engine::Ref<CharacterManager>(attached ? attached->GetComponent<CharacterManager>() : nullptr);
}

std::optional<std::int32_t> ScoreBoard::AttachedTeam() const {
    const CharacterManager* manager = m_CharacterManager.Get();
    if (!manager || !manager->m_Character) return std::nullopt;
    return manager->m_Character->Team();
}

std::optional<std::int32_t> ScoreBoard::LocalTeam() const {
    const auto attached = AttachedTeam();
    return attached ? attached : LocalPlayerTeam();
}

void ScoreBoard::Awake() {
    CharacterMonitor::Awake();
    // Has to come before Hide, which overwrites the scale with zero; otherwise Show would restore
    // zero.
    m_Scale = GetTransform().LocalScale();
    Hide();
    m_CountdownToken = engine::EventBus::Register(kCountdownFinishEvent, this, &ScoreBoard::OnCountdownFinish);
    if (m_HidesWhileEnding)
        m_EndingToken = engine::EventBus::Register(kEndingMatchEvent, this, &ScoreBoard::OnEndingMatch);
}

void ScoreBoard::OnDestroy() {
    engine::EventBus::Unregister(m_CountdownToken);
    // Stays 0 on boards made without hidesWhileEnding, which never registered for this event.
    if (m_EndingToken != 0) engine::EventBus::Unregister(m_EndingToken);
    CharacterMonitor::OnDestroy();
}

void ScoreBoard::Show() {
    GetTransform().SetLocalScale(m_Scale);
    m_Shown = true;
}

void ScoreBoard::Hide() {
    GetTransform().SetLocalScale(engine::Vector3::Zero());
    m_Shown = false;
}

void ScoreBoard::OnEndingMatch(bool ending) {
    if (ending)
        Hide();
    else
        Show();
}

std::optional<std::int32_t> LocalPlayerTeam() {
    const auto it = NetworkSpawner::PlayerPool.find(engine::rooms::RoomClient::Default().UserId());
    if (it == NetworkSpawner::PlayerPool.end()) return std::nullopt;
    const CharacterManager* manager = it->second.Get();
    // A pool entry whose manager is gone or has no record yet counts as no team.
    if (!manager || !manager->m_Character) return std::nullopt;
    return manager->m_Character->Team();
}

}  // namespace zk
