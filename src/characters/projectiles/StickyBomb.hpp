#pragma once
// Bombs that stick where a shot or an ultimate put them and burst a while later. The burst is a copy of a kit
// explosion, exploded with no kit damage on behalf of the originator: the explosion's hit events (reported by
// the client that drives the originator) carry the damage to the room server. Main thread only.
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"

namespace zk {

// The sticky-bomb ultimate's bomb: Configure(originator) starts its kFuse seconds; then a copy of `explosion`
// under the bomb's parent explodes, and the bomb goes.
class StickyBomb : public engine::Behaviour {
public:
    static constexpr float kFuse = 5;
    // --- Designer-set: the explosion template.
    engine::TemplateRef explosion;

    void Configure(engine::GameObject* originator);
    [[nodiscard]] engine::GameObject* Originator() const { return originator.Get(); }

private:
    void Explode();
    engine::Ref<engine::GameObject> originator;
};

// A bomb a shot spawns on what it hit (an explosion's spawnable object): SetTarget parents it to the hit object
// (nothing without one), SetOriginator names who fired; m_ExplodeOnSeconds after it is enabled a copy of
// m_Explosion from the object pool explodes where the bomb is, and the bomb goes. Collisions do nothing.
class SpawnedStickyBomb : public engine::Behaviour, public engine::kit::Originable, public engine::kit::Targetable {
public:
    // --- Designer-set.
    float m_ExplodeOnSeconds = 3;
    engine::TemplateRef m_Explosion;

    void SetOriginator(engine::GameObject* o) override { m_Originator = o; }
    [[nodiscard]] engine::GameObject* GetOriginator() const override { return m_Originator.Get(); }
    void SetTarget(engine::GameObject* target) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Explode();
    engine::Ref<engine::GameObject> m_Originator;
};

}  // namespace zk
