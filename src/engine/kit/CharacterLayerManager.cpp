/*
 * Adds layers to the enemy mask by OR, so adding one twice changes nothing.
 */
#include "engine/kit/CharacterLayerManager.hpp"

#include <string>

#include "engine/kit/KitLog.hpp"

namespace engine::kit {

void CharacterLayerManager::AddEnemyLayer(int layer) {
    if (layer < 0 || layer > 31) {
        detail::Error(&GetGameObject(), "no layer " + std::to_string(layer) + " to add to the enemy layers");
        return;
    }
    // An unsigned 1 is shifted so that layer 31 works too.
    m_EnemyLayers |= static_cast<int>(1u << static_cast<unsigned>(layer));
}

}  // namespace engine::kit
