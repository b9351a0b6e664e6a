#pragma once
// A homing effect: it chases the nearest collider within searchRadius on targetLayer at moveSpeed, searching
// again whenever it has no target; touching its target makes the two ignore each other from then on, and it
// looks for the next. With nothing to chase it is destroyed. It reports no hits. Needs a collider and a
// rigidbody on its object for its touches. Main thread only.
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"

namespace zk {

class MoveTowardsTarget : public engine::Behaviour {
public:
    float moveSpeed = 5;
    float searchRadius = 10;
    int targetLayer = ~0;

    [[nodiscard]] engine::GameObject* CurrentTarget() const { return target.Get(); }

protected:
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<engine::GameObject> target;
    std::vector<engine::Ref<engine::GameObject>> collidedTargets;
};

}  // namespace zk
