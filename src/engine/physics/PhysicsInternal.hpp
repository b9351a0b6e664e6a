#pragma once
// Helpers shared by the colliders and the collision world; not for game code.
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Guard.hpp"
#include "engine/Math.hpp"

namespace engine {

class PhysicsWorld;

namespace detail {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct WorldPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;  // the product of the local scales up the hierarchy

    [[nodiscard]] bool IsFinite() const {
        return position.IsFinite() && scale.IsFinite() && std::isfinite(rotation.x) && std::isfinite(rotation.y) &&
               std::isfinite(rotation.z) && std::isfinite(rotation.w);
    }
};

// The object's world pose, as Transform::Position() and Rotation() give it, in one walk up the hierarchy.
WorldPose PoseOf(const GameObject& object);

// Logs an error naming the component's object and returns false unless value is finite and above zero.
bool AcceptSize(const Component& component, float value, const char* what);
// Logs an error and returns false unless every coordinate is finite.
bool AcceptFinite(const Component& component, bool finite, const char* what);

// The current engine's collision world (created on first use); FindWorld() does not create it.
PhysicsWorld& World();
PhysicsWorld* FindWorld();

// Active in a loaded scene, and neither it nor a parent asked to be destroyed.
bool StaysLive(const GameObject& object);

// Calls fn on each enabled behaviour of own, then of bodyObject when that is another object, skipping objects
// that do not stay live. The list is taken first; a behaviour turned off or destroyed meanwhile is skipped.
template <typename Fn>
void ForEachReceiver(GameObject& own, GameObject* bodyObject, std::string_view hook, Fn&& fn) {
    std::vector<Ref<Behaviour>> receivers;
    auto collect = [&receivers](const GameObject& g) {
        if (!StaysLive(g)) return;
        for (const auto& c : g.Components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->IsActiveAndEnabled()) receivers.emplace_back(b);
    };
    collect(own);
    if (bodyObject && bodyObject != &own) collect(*bodyObject);
    for (auto& ref : receivers) {
        Behaviour* b = ref.Get();
        // A throwing receiver is logged; the others still hear the message.
        if (b && b->IsActiveAndEnabled() && StaysLive(b->GetGameObject())) Guarded(b, hook, [&] { fn(*b); });
    }
}

}  // namespace detail
}  // namespace engine
