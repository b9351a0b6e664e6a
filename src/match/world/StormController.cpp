#include "match/world/StormController.hpp"

#include <string>

#include "engine/Log.hpp"
#include "match/NetworkSpawner.hpp"

namespace zk {

void StormController::Awake() {
    for (const std::int32_t team : {1, 0}) {
        const bool added =
            NetworkSpawner::MonsterPool.try_emplace(team, engine::Ref<engine::GameObject>(&GetGameObject())).second;
        if (!added) engine::Log::Error("[match] the storm finds team " + std::to_string(team) + " already registered");
    }
}

}  // namespace zk
