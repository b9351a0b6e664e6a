#pragma once
// The last pose of a player (or bot) who left the match, kept by the spawner so that a return reappears there.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/Math.hpp"

namespace zk {

struct LeftedPlayer {
    std::string PlayerUserId;
    engine::Vector3 Position{};
    engine::Quaternion Rotation{};
    std::int32_t HashUserId = 0;

    LeftedPlayer() = default;
    LeftedPlayer(std::string userId, std::int32_t hUserId, engine::Vector3 position, engine::Quaternion rotation)
        : PlayerUserId(std::move(userId)), Position(position), Rotation(rotation), HashUserId(hUserId) {}
};

}  // namespace zk
