#pragma once
// Scatters waypoints over the area of its own mesh each time it is enabled: x and z drawn within the mesh
// bounds, y at y_amount, in the object's local space, then placed in the world.
#include <vector>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/render/Mesh.hpp"

namespace zk {

class GetRandomPos : public engine::Behaviour {
public:
    // Designer-set.
    float y_amount = 1;
    std::vector<engine::Ref<engine::Transform>> m_WayPoints;

    engine::MeshPtr mesh;  // of its own mesh filter, taken when enabled

protected:
    // Each enabling: scatters again.
    void OnEnable() override;
};

}  // namespace zk
