#pragma once
// Small reads the match scenes' controllers share: who the local player is, whether this client is the master,
// and the stored profile and game mode.
#include <cstddef>
#include <memory>
#include <string>

#include "heroes/GameModeData.hpp"

namespace zk {

class Profile;

namespace matchgame {

// The local player's user id: the room's local player, else the signed-in user id ("" when neither is known).
std::string LocalUserId();
bool IsMasterClient();
std::shared_ptr<Profile> StoredProfile();
GameModeDataPtr StoredGameMode();
// A new player in the practice room: the stored profile is new and the stored mode is the practice room.
bool IsNewInPractice(const std::shared_ptr<Profile>& profile);
// count / total x 100 (at most 100), and 0 when there is nothing to count against (never a NaN or an infinity on a
// bar).
float Share(std::size_t count, std::size_t total);

}  // namespace matchgame
}  // namespace zk
