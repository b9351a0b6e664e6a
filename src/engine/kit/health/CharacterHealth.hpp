#pragma once
// The kit's health trait of a character (or of any object the kit's weapons may hurt): a health value with its
// maximum, an invincible switch, and a spell of invincibility after each spawn. Its own damage step takes a
// hit, lowers the value and raises "OnHealthDamage" (events::OnHealthDamage) on its object; at 0 the trait is dead until the next
// respawn. It is also the object's damage target unless a component before it is one.
//
// The networked game decides damage on its room server: nothing here touches a game record, and the kit's
// weapons never reach this step for networked characters (their game damage target ignores the kit's damage).
#include <limits>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/kit/health/DamageTarget.hpp"

namespace engine::kit {

class CharacterHealth : public Behaviour, public IDamageTarget {
public:
    [[nodiscard]] float Value() const { return m_Value; }
    [[nodiscard]] float MaxValue() const { return m_MaxValue; }
    // Positive and finite, else an error line and nothing changes. The value is kept within the new maximum.
    void SetMaxValue(float max);

    [[nodiscard]] bool Invincible() const { return m_Invincible; }
    void SetInvincible(bool invincible) { m_Invincible = invincible; }
    // Seconds of game time after each respawn during which hits are ignored; 0 and up, finite.
    [[nodiscard]] float TimeInvincibleAfterSpawn() const { return m_TimeInvincibleAfterSpawn; }
    void SetTimeInvincibleAfterSpawn(float seconds);
    // The switch is on, or the last respawn was less than the spawn spell ago.
    [[nodiscard]] bool IsInvincibleNow() const;

    // The damage step with the arguments the networked health monitor passes on. The originator is copied.
    void Damage(float amount, Vector3 position, Vector3 direction, float forceMagnitude, int forceFrames, float radius,
                const IDamageOriginator* originator, Collider* hitCollider);

    // Damage target: its own object on both counts; alive while the value is above 0.
    [[nodiscard]] Ref<GameObject> Owner() const override { return Ref<GameObject>(GetGameObject()); }
    [[nodiscard]] Ref<GameObject> HitGameObject() const override { return Ref<GameObject>(GetGameObject()); }
    void Damage(const DamageData& data) override { OnDamage(data); }
    [[nodiscard]] bool IsAlive() const override { return m_Value > 0; }

protected:
    // Creation, once, when the object is first active: fills the value and starts hearing "OnRespawn" on its
    // object. A derived trait runs this first.
    void Awake() override;
    // Destruction: stops hearing "OnRespawn".
    void OnDestroy() override;

    // The damage step: refuses a non-finite or negative hit (an error line naming the object) and, silently,
    // a zero one, a dead trait or an invincible one; otherwise lowers the value (to 0 at the least) and raises
    // "OnHealthDamage". Both entry points come here.
    virtual void OnDamage(const DamageData& data);
    // "OnRespawn" on its object: the value is full again and the spawn spell starts.
    virtual void OnRespawn();

private:
    float m_MaxValue = 100;
    float m_Value = 100;
    bool m_Invincible = false;
    float m_TimeInvincibleAfterSpawn = 0;
    double m_SpawnTime = -std::numeric_limits<double>::infinity();
    EventToken m_RespawnToken = 0;
};

}  // namespace engine::kit
