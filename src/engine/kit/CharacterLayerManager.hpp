#pragma once
// The character layer manager: the kit's layer numbers and the layer masks of one character. Characters
// seen as friends of the local player are on the character layer (8), enemies on the enemy layer (29);
// each client decides this for itself. The enemy-layer mask only gains bits (AddEnemyLayer).
// Masks are plain ints: bit i is layer i (see engine/physics/Physics.hpp).
#include "engine/Component.hpp"

namespace engine::kit {

class CharacterLayerManager final : public Behaviour {
public:
    static constexpr int CharacterLayer = 8;
    static constexpr int EnemyLayer = 29;
    // Ignore-raycast (2) and UI (5), besides the two character layers.
    static constexpr int DefaultSolidObjectLayers = ~((1 << 2) | (1 << 5) | (1 << CharacterLayer) | (1 << EnemyLayer));

    // --- Designer-set.
    // What the character's movement and the kit's ground casts collide with.
    int m_SolidObjectLayers = DefaultSolidObjectLayers;
    // The layers this character counts as its enemies.
    int m_EnemyLayers = 1 << EnemyLayer;

    [[nodiscard]] int SolidObjectLayers() const { return m_SolidObjectLayers; }
    void SetSolidObjectLayers(int mask) { m_SolidObjectLayers = mask; }
    [[nodiscard]] int EnemyLayers() const { return m_EnemyLayers; }
    void SetEnemyLayers(int mask) { m_EnemyLayers = mask; }
    // Adds the layer's bit to the enemy-layer mask; a layer outside 0-31 is refused with an error line.
    void AddEnemyLayer(int layer);
    [[nodiscard]] bool IsEnemyLayer(int layer) const {
        return layer >= 0 && layer < 32 &&
               (static_cast<unsigned>(m_EnemyLayers) & (1u << static_cast<unsigned>(layer))) != 0;
    }
};

}  // namespace engine::kit
