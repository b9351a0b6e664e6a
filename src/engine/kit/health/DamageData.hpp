#pragma once
// What one hit carries to a damage target: the amount, where and from which direction it landed, the push it
// gives, who is answerable for it and which collider it struck.
#include <utility>

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/physics/Collider.hpp"

namespace engine::kit {

// Who a hit comes from. Owner: the one answerable for it (the character that fired); originator: the object
// that dealt it (the character itself, or its projectile or explosion). Components may implement it.
class IDamageOriginator {
public:
    virtual ~IDamageOriginator() = default;
    [[nodiscard]] virtual Ref<GameObject> Owner() const = 0;
    [[nodiscard]] virtual Ref<GameObject> OriginatorObject() const = 0;
};

// An originator held as a value, for callers that have no originator component at hand.
class DefaultDamageOriginator final : public IDamageOriginator {
public:
    DefaultDamageOriginator() = default;
    DefaultDamageOriginator(Ref<GameObject> owner, Ref<GameObject> originator)
        : m_Owner(std::move(owner)), m_Originator(std::move(originator)) {}
    // Copies whatever another originator answers now.
    explicit DefaultDamageOriginator(const IDamageOriginator* other)
        : m_Owner(other ? other->Owner() : nullptr), m_Originator(other ? other->OriginatorObject() : nullptr) {}

    [[nodiscard]] Ref<GameObject> Owner() const override { return m_Owner; }
    [[nodiscard]] Ref<GameObject> OriginatorObject() const override { return m_Originator; }

private:
    Ref<GameObject> m_Owner;
    Ref<GameObject> m_Originator;
};

struct DamageData {
    // The record of one hit; the originator is copied.
    static DamageData Of(float amount, Vector3 position, Vector3 direction, float forceMagnitude, int forceFrames,
                         float radius, const IDamageOriginator* originator, Collider* hitCollider) {
        return DamageData{amount,
                          position,
                          direction,
                          forceMagnitude,
                          forceFrames,
                          radius,
                          DefaultDamageOriginator(originator),
                          Ref<Collider>(hitCollider)};
    }

    float m_Amount = 0;
    Vector3 m_Position;   // where the hit landed
    Vector3 m_Direction;  // the direction the push goes
    float m_ForceMagnitude = 0;
    int m_ForceFrames = 0;  // frames the push is spread over
    float m_Radius = 0;     // of an explosion; 0 for a single hit
    DefaultDamageOriginator m_Originator;
    Ref<Collider> m_HitCollider;

    // The push as one vector: direction times magnitude.
    [[nodiscard]] Vector3 Force() const { return m_Direction * m_ForceMagnitude; }
    // Amount, position, direction, force and radius are all finite numbers.
    [[nodiscard]] bool IsFinite() const;
};

}  // namespace engine::kit
