#pragma once
// What the match score boards share: a HUD monitor of the local character that keeps the character's hub when
// the kit attaches it, and stays hidden (scale zero) until the start countdown ends. Boards made with
// hidesWhileEnding hide again while the match-ending countdown runs.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"

namespace zk {

class CharacterManager;

class ScoreBoard : public engine::kit::CharacterMonitor {
public:
    void Attach(engine::Ref<engine::GameObject> character) override;

    // The attached character's hub (nullptr before one is attached).
    [[nodiscard]] CharacterManager* AttachedManager() const { return m_CharacterManager.Get(); }
    // The attached character's team; none before a character with a record is attached.
    [[nodiscard]] std::optional<std::int32_t> AttachedTeam() const;
    // The local player's team: the attached character's, else the registry's entry of the room client's user.
    [[nodiscard]] std::optional<std::int32_t> LocalTeam() const;
    // The board shows at its own scale (not zero).
    [[nodiscard]] bool IsShown() const { return m_Shown; }

    static constexpr const char* kCountdownFinishEvent = "OnStartMatchCountdownFinish";
    static constexpr const char* kEndingMatchEvent = "OnEndingMatch";

protected:
    explicit ScoreBoard(bool hidesWhileEnding) : m_HidesWhileEnding(hidesWhileEnding) {}

    // Creation (after the monitor's own step): remembers its scale, hides and listens to the match notices.
    void Awake() override;
    // Destruction: stops listening (then the monitor's own step).
    void OnDestroy() override;
    // "OnStartMatchCountdownFinish": shows the board.
    virtual void OnCountdownFinish() { Show(); }
    void Show();
    void Hide();

private:
    void OnEndingMatch(bool ending);

    bool m_HidesWhileEnding;
    bool m_Shown = false;
    engine::Vector3 m_Scale = engine::Vector3::One();
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::EventToken m_CountdownToken = 0;
    engine::EventToken m_EndingToken = 0;
};

// The team of the local player's character in the spawner's registry (the room client's user id); none when it
// is not registered.
std::optional<std::int32_t> LocalPlayerTeam();

}  // namespace zk
