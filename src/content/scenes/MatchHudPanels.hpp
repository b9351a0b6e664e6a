#pragma once
// The match HUD's panels of time, feedback, the player board and the minimap, built under the map's HUD
// canvas "Hud":
//   Hud/Clock                         MatchTimeIndicator's text (hidden until the start countdown is over)
//   Hud/Countdown/Count, /Start       the start countdown's 3, 2, 1 and "Fight!"
//   Hud/Ending/Count                  the seconds before the match ends
//   Hud/Feed/Line0 .. Line4           the feed of eliminations, leavers, returns and respawns
//   Hud/Notices/Line..                the room server's texts, newest on top, each pulsing for a few seconds
//   Hud/Feedback/KilledBy, /Eliminated, /Streak (DoubleKill, TripleKill, MultipleKill), /Win, /Lose,
//     /Position (First, Second, Third, Lost, Tie), /RoundWin, /RoundLose      the local feedback items
//   Hud/PlayerBoard/Panel/TeamA/Rows/Row<n>, .../TeamB/...   the player board, shown while the board button
//                                     is held (PlayerBoardController::Show / Hide); each row: Nickname, Level,
//                                     Kills, Deaths, Damage, Flag, Badge, Avatar, Verified, DeathIcon
//   Hud/Minimap/Markers               the minimap's markers, side and position (once the map is bound)
#include "engine/GameObject.hpp"

namespace zk {
class MatchStartCountdown;
class MatchEndingCountdown;
class PlayerBoardController;
class MinimapAttacherMonitor;
}  // namespace zk

namespace content {

struct MatchHudOptions {
    bool teams = false;         // two teams: the board's two columns
    bool battleRoyale = false;  // the board shows the local player alone
};

struct MatchHudPanels {
    zk::MatchStartCountdown* start = nullptr;
    zk::MatchEndingCountdown* ending = nullptr;
    zk::PlayerBoardController* board = nullptr;
    zk::MinimapAttacherMonitor* minimap = nullptr;
};

MatchHudPanels AddMatchHudPanels(engine::GameObject& hud, const MatchHudOptions& options);

}  // namespace content
