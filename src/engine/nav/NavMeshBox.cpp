/*
 * Turns a box into eight world-space corners and adds it to or takes it from the navigation system
 * as the component goes on and off.
 */
#include "engine/nav/NavMeshBox.hpp"

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/nav/NavMesh.hpp"

namespace engine {

void NavMeshBox::WorldCorners(Vector3 (&corners)[8]) const {
    const Transform& t = GetTransform();
    Vector3 scale = t.LocalScale();
    for (const Transform* p = t.Parent(); p; p = p->Parent()) scale = scale * p->LocalScale();
    const Vector3 position = t.Position();
    const Quaternion rotation = t.Rotation();
    const Vector3 half = m_Size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign of x, y and z: i = 5 gives (+x, -y, +z).
        const Vector3 local{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        corners[i] = position + rotation * ((m_Center + local) * scale);
    }
}

void NavMeshBox::OnEnable() { NavigationSystem::Get().AddBox(*this); }

void NavMeshBox::OnDisable() {
    if (Engine* engine = Engine::TryCurrent())
        if (auto* nav = engine->FindSystem<NavigationSystem>()) nav->RemoveBox(*this);
}

}  // namespace engine
