#pragma once
// The drop spawner of the match maps. So far only its class-wide list of the live drops, which the bots'
// shield tasks copy on "OnDropsSpawned"; the spawning itself comes with the match world.
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"

namespace zk {

class NetworkDropSpawner : public engine::Behaviour {
public:
    // The transforms of the live drops, in spawning order; a destroyed drop reads as empty.
    static inline std::vector<engine::Ref<engine::Transform>> DropTransformsPools;

    // The bus notice that follows each spawning on the master client.
    static constexpr const char* kDropsSpawnedEvent = "OnDropsSpawned";
};

}  // namespace zk
