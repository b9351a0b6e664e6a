#pragma once
// Switches the networked views on its object and its active children to the manual list of observed
// components (each view serialises only the components listed on it).
#include "engine/Component.hpp"

namespace zk {

class NetworkViewChanger : public engine::Behaviour {
protected:
    // Before the first frame.
    void Start() override;
};

}  // namespace zk
