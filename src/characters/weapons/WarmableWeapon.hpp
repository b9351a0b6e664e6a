#pragma once
// Heat of a gun fired too long (the heavy machine gun, the minigun). Each shot the character fires (its use
// ability's "OnUseAbilityUsedItem") adds one to the heat, up to m_MaxShoots, where the weapon is heated: a
// heatable weapon then refuses to fire (the shootable weapon's heat gate). Each shot sets the use rate from the
// heat, geometrically from the rate it had at its first shot (no heat) to kHeatedUseRate seconds at full heat. Once the
// trigger of this weapon is let go the heat falls back linearly to 0 over at most decreaseDuration seconds (after a
// `cooldown` wait when the last heat was 80 or more); below 50 the weapon may fire again. Every change raises
// "OnHeatableWeaponUsed"(heat, max) on the character, which the weapon's slot display shows. Without a
// character nothing is counted. Disabling resets the heat and the use rate. Main thread only.
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"

namespace engine::kit {
class ShootableWeapon;
class UsableItem;
}  // namespace engine::kit

namespace zk {

class WarmableWeapon : public engine::Behaviour {
public:
    static constexpr const char* kHeatEvent = "OnHeatableWeaponUsed";
    static constexpr float kHeatedUseRate = 0.5f;
    static constexpr float kUsableBelow = 50;
    static constexpr float kLongWaitFrom = 80;

    // --- Designer-set.
    engine::Ref<engine::kit::ShootableWeapon> shootableWeapon;
    engine::Ref<engine::GameObject> character;
    float m_MaxShoots = 100;
    float decreaseDuration = 10;  // seconds: the longest cooling
    float cooldown = 3;           // seconds of wait before cooling from high heat

    void Warmable() { warmable = true; }
    void Unwarmable() { warmable = false; }
    [[nodiscard]] bool IsWarmable() const { return warmable; }
    // The heat over the half of the maximum: 2 at full heat.
    [[nodiscard]] float HeatProgress() const { return m_Shoots / m_MaxShoots * 2; }
    [[nodiscard]] float Shoots() const { return m_Shoots; }
    [[nodiscard]] bool Using() const { return m_Using; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnShot(engine::kit::UsableItem* item);
    void OnItemStartUse(engine::kit::UsableItem* item, bool start);
    void RaiseHeat();

    float m_InitialUseRate = 0.1f;
    bool m_RateTaken = false;
    bool warmable = true;
    float m_Shoots = 0;
    float m_LastShoots = 0;
    bool m_Using = false;
    float currentTime = 0;
    float cooldownTime = 0;
    engine::EventToken m_ShotToken = 0;
    engine::EventToken m_StartUseToken = 0;
    engine::EventToken m_EquipToken = 0;
};

}  // namespace zk
