#pragma once
// The room wanted for a match: built by GameDataManager's room builders, turned into room properties and
// options by the room operations, passed along by the match loaders.
#include <cstdint>

namespace zk {

struct RoomSettings {
    std::int32_t m_Platform = 0;    // platform number; no room operation sends it
    std::int32_t m_GameModeId = 0;  // backend game mode id of the match wanted
    std::int32_t m_MaxPlayers = 0;  // room capacity
    bool m_First = false;           // first match of a new profile (its room takes nobody else)
};

}  // namespace zk
