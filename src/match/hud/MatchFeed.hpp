#pragma once
// The match HUD's text pieces that only read room events: the feed of what happens to the characters
// (eliminations, players leaving and coming back, respawns), the match clock, and the record of the local
// player's final position that the post-game scene shows.
//
//   feed.m_Lines = {&line0, &line1, &line2};   // scene builder: oldest at the top, hidden until filled
//   clock.m_Text = &clockText;                 // "mm:ss" as the room server sends it
//   MatchOutcomeRecorder::Last();              // post-game scene: the position of the last match played
//
// Each registers its room events while enabled and unregisters them when disabled. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "characters/records/Character.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

// The last lines of the match's feed: the room server's messages (code 108, which names the players
// itself) and the respawns (code 111, named by the characters announced with "OnPlayerEntered").
class MatchFeed : public Core {
public:
    // Designer-set: the line widgets, oldest first; a line stays hidden until it holds a message.
    std::vector<engine::Ref<engine::Text>> m_Lines;

    // Adds a line at the bottom; the oldest goes when every line is taken.
    void Push(const std::string& message);
    // The lines shown now, oldest first.
    [[nodiscard]] const std::vector<std::string>& Messages() const { return m_Messages; }
    // The nickname the feed knows for the user id, else the id itself.
    [[nodiscard]] static std::string NameOf(const std::string& userId);
    // Forgets the names (a new match).
    static void ForgetNames();

    void OnFeedback(const engine::rooms::RoomArray& payload);
    void OnRespawnPlayer(const engine::rooms::RoomArray& payload);
    void OnPlayerEntered(engine::GameObject* object, const CharacterPtr& character);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show();
    static std::map<std::string, std::string>& Names();

    std::vector<std::string> m_Messages;
    engine::EventToken m_EnteredToken = 0;
};

// The match clock: the text of every MatchTimeChanged (105); the seconds as "mm:ss" when the text is empty.
class MatchClock : public Core {
public:
    engine::Ref<engine::Text> m_Text;  // designer-set

    void OnMatchTimeChanged(const engine::rooms::RoomArray& payload);
    [[nodiscard]] static std::string Format(std::int32_t seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// How the local player's last match ended, kept for the post-game scene.
struct MatchOutcome {
    std::int32_t m_Position = 0;  // the room server's: 0 first (or won), -1 a tie of the teams
    bool m_Positional = false;    // everyone alone: a place; else a team's win or loss
};

// Records MatchEnded (107) for the post-game scene; on the map scenes.
class MatchOutcomeRecorder : public Core {
public:
    bool m_Positional = false;  // designer-set (from the mode being played)

    // The last match's outcome, if any ended since the process started (or since Clear()).
    [[nodiscard]] static std::optional<MatchOutcome> Last();
    static void Clear();
    // "1st place", "2nd place"...; "Victory", "Defeat", "Draw" for team modes.
    [[nodiscard]] static std::string Describe(const MatchOutcome& outcome);

    void OnMatchEnded(const engine::rooms::RoomArray& payload);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static std::optional<MatchOutcome>& Stored();
};

}  // namespace zk
