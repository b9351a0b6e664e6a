#pragma once
// Hides an object while the local player spectates (Observing), and shows it in the first frame after.
#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace zk {

class DisableOnObserving : public engine::Behaviour {
public:
    // Designer-set.
    engine::Ref<engine::GameObject> m_ToDisable;

protected:
    // Once, on first activation: shows the object.
    void Awake() override;
    // Every frame: shown exactly while not spectating.
    void Update() override;
};

}  // namespace zk
