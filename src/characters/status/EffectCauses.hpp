#pragma once
// Which characters can cause which status effects: those that carry a weapon that leaves it. A client that
// tells the others to start an effect on a character must drive a character that can cause it (its own
// player's, or the bots' on the master client); anyone else's start is refused.
#include <string_view>

namespace engine::rooms {
class RoomClient;
}

namespace zk {

class Character;
class CharacterManager;

enum class StatusCause { Freeze, Poison, BlackHole, VenomGas };

// The weapon asset codes (the record's two digits) whose hits leave the effect.
[[nodiscard]] bool WeaponCauses(std::string_view weaponAsset, StatusCause cause);
// Whether the character's record or its selected weapon carries such a weapon.
[[nodiscard]] bool CharacterCanCause(const CharacterManager& character, StatusCause cause);
// Whether the actor drives, on this client's copies, a character that can cause the effect.
[[nodiscard]] bool ActorCanCause(engine::rooms::RoomClient& client, int actor, StatusCause cause);

}  // namespace zk
