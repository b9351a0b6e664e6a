#pragma once
// The base that fires back: on every client, for display, the gun turns toward the nearest character of the
// other side within searchRadius and fires projectiles from its two muzzles in turn, faster the nearer the
// target (0.05 s at 1 unit, 0.4 s at 100). Its shots report nothing; the base's damage is the room server's.
// At health 0 the gun is destroyed, once, and the turret stops. Main thread only.
#include "engine/Object.hpp"
#include "engine/Templates.hpp"
#include "match/world/Base.hpp"

namespace zk {

class TurretController : public Base {
public:
    engine::Ref<engine::GameObject> m_Turret;  // where hits are heard (this object when unset)
    int obstacleLayer = 0;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> weapon;
    float rotationSpeed = 10;
    engine::Ref<engine::Transform> leftFirePoint;
    engine::Ref<engine::Transform> rightFirePoint;
    engine::TemplateRef projectileTemplate;
    float fireRate = 0.5f;
    float searchRadius = 10;
    engine::Ref<engine::GameObject> m_DestructEffect;
    float nextFireTime = 0;
    bool isFiringLeft = true;
    engine::Ref<engine::Transform> m_ForceTarget;

    void Damage(int m_Damage) override;
    // (value - from1) / (to1 - from1) x (to2 - from2) + from2.
    [[nodiscard]] static float Remap(float value, float from1, float to1, float from2, float to2) {
        return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
    }
    // The interval between shots at a target this far away.
    [[nodiscard]] static float FireRateAt(float distance) { return 0.05f + 0.35f * (distance - 1) / 99; }
    // Shots fired so far (display only).
    [[nodiscard]] int Shots() const { return m_Shots; }

protected:
    // Creation: registers as the team's base and listens for hits (retaliation) and the forced target.
    void Awake() override;
    // Every frame: choose, turn toward and fire at the target.
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    void Fire(engine::Transform& muzzle);

    engine::EventToken m_ImpactToken{};
    bool m_GunDestroyed = false;
    int m_Shots = 0;
};

}  // namespace zk

namespace zk {

// A base-defense map's team base on `object`: the turret with its gun and two muzzles, the side colouring,
// the hit reports and the scene view `viewId` that hits name.
TurretController& AddTurretBase(engine::GameObject& object, std::int32_t team, int viewId);

}  // namespace zk
