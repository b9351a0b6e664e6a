#pragma once
// The match-wide registries of the spawner: every match component finds a character by user id or by hashed
// user id here, and the non-character damage objects (a base, the storm) by team. They are class-wide and
// live for the process; the Loading scene empties the two character registries, the game starter all six
// before every match. The spawner's instantiation, spawn points and rejoin come with the match flow.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"

namespace zk {

// The character hub of a match character (the characters' own subsystem).
class CharacterManager;

// The last pose of a player who left the match, kept for a return.
struct LeftedPlayer {
    std::string userId;
    std::int32_t hashedUserId = 0;
    engine::Vector3 position;
    engine::Quaternion rotation;
};

// The scene component of the match scenes; so far its class-wide registries.
class NetworkSpawner : public engine::Behaviour {
public:
    // User id -> character hub.
    static inline std::map<std::string, engine::Ref<CharacterManager>> PlayerPool;
    // Hashed user id -> character hub.
    static inline std::map<std::int32_t, engine::Ref<CharacterManager>> PlayerHashPool;
    // Hashed user id -> the character's respawner.
    static inline std::map<std::int32_t, engine::Ref<engine::kit::CharacterRespawner>> PlayerPoolRespawner;
    // A copy of PlayerHashPool taken when the last human of the match leaves the room.
    static inline std::map<std::int32_t, engine::Ref<CharacterManager>> PlayerHashPoolBackup;
    // Team -> the object that takes or deals damage for that team.
    static inline std::map<std::int32_t, engine::Ref<engine::GameObject>> MonsterPool;
    // User id -> the pose kept of a player who left.
    static inline std::map<std::string, LeftedPlayer> m_LeftedPlayers;

    // The two character registries (the Loading scene's reset).
    static void ClearPlayerPools() {
        PlayerPool.clear();
        PlayerHashPool.clear();
    }
};

}  // namespace zk
