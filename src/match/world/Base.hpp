#pragma once
// A team base of the base-defense maps: the object that takes its team's damage. The room server decides
// every hit: a hit on a base is reported with PlayerHitted (151, empty victim) by BaseImpactHandler, and each
// BaseDamaged (115) for the base's team lowers m_Health by the damage the server applied, truncated to an
// integer, never below 0, on every client's copy. When created it registers itself in the spawner's
// MonsterPool under m_Team (replacing an earlier entry). TurretController (Turret.hpp) is the base that fires
// back. Main thread only.
#include <cstdint>
#include <vector>

#include "characters/records/Character.hpp"
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "match/ClientToServerEvents.hpp"

namespace zk {

class Base : public engine::Behaviour {
public:
    static constexpr std::int32_t kFullHealth = 10000;

    // Designer-set.
    std::int32_t m_Team = 0;
    int targetLayer = 0;  // layer mask the turret searches
    int enemyLayer = 0;   // layer mask of the characters of the other side, as this client sees them
    int mateLayer = 0;    // layer mask of this client's own side
    std::vector<engine::Ref<engine::Renderer>> m_Renderer;
    engine::MaterialPtr m_MateMaterial;
    engine::MaterialPtr m_EnemyMaterial;
    // Current health; the room server's bases start at the same value.
    std::int32_t m_Health = kFullHealth;

    // health = max(health - damage, 0); raises the global "OnBaseDamaged"(team, health).
    virtual void Damage(int m_Damage);
    [[nodiscard]] bool Alive() const { return m_Health > 0; }

    // The look of this client's own base (the character layer, the mate material) or of the other one.
    void SetMateLayer();
    void SetEnemyLayer();
    void SetEnemyTargetLayer() { targetLayer = enemyLayer; }
    void SetMateTargetLayer() { targetLayer = mateLayer; }

protected:
    // Creation: registers in MonsterPool and for BaseDamaged.
    void Awake() override;
    // Destruction: stops listening; its MonsterPool entry goes when it is still this base's.
    void OnDestroy() override;

private:
    void OnBaseDamaged(const engine::rooms::RoomArray& payload);
};

// Colours the base as friend or foe once the local player's character is announced ("OnPlayerEntered").
class BaseLayerManager : public engine::Behaviour {
public:
    engine::Ref<Base> m_Base;

protected:
    // Creation: listens for the characters announced.
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    void OnPlayerEntered(engine::GameObject* object, const CharacterPtr& character);

    engine::EventToken m_Token{};
};

// Reports the hits landed on the base's object to the room server, unless the shooter is of its team.
class BaseImpactHandler : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_Base;  // the object whose hits are heard (this one when unset)

    void OnHitscanImpact(int victimViewId, int attackerViewId, float reducer);

protected:
    // Creation: listens for the hit events on the base's object.
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    engine::EventToken m_ImpactToken{};
    engine::EventToken m_ReducedToken{};
    PlayerHitted m_Event{"", "", "", 0, 1};
};

}  // namespace zk
