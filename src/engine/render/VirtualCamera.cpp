/*
 * Picks the live virtual camera from the enabled ones, moves each at most once a frame and gives
 * the live one's pose to the brain's object.
 */
#include "engine/render/VirtualCamera.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"

namespace engine {

namespace {

struct Rig final : EngineSystem {
    std::vector<Ref<VirtualCamera>> enabled;
    std::uint64_t nextOrder = 0;
};

}  // namespace

VirtualCamera* VirtualCamera::Live() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    VirtualCamera* live = nullptr;
    for (const Ref<VirtualCamera>& ref : engine->System<Rig>().enabled) {
        VirtualCamera* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        // With priorities 10, 10 and 5 enabled in that order, the second wins: the first two tie
        // and its order number is higher.
        if (!live || c->m_Priority > live->m_Priority ||
            (c->m_Priority == live->m_Priority && c->m_EnabledOrder > live->m_EnabledOrder))
            live = c;
    }
    return live;
}

void VirtualCamera::OnEnable() {
    Rig& rig = Engine::Current().System<Rig>();
    // Enabling again takes a new, higher number, so the camera goes ahead of others of equal
    // priority.
    m_EnabledOrder = ++rig.nextOrder;
    rig.enabled.emplace_back(this);
}

void VirtualCamera::OnDisable() {
    if (Engine* engine = Engine::TryCurrent())
        if (auto* rig = engine->FindSystem<Rig>())
            std::erase_if(rig->enabled, [this](const Ref<VirtualCamera>& c) { return !c || c == this; });
}

void VirtualCamera::Step() {
    const std::int64_t frame = Time::FrameCount();
    // The camera's own LateUpdate and the brain may both call this in one frame; a second pass
    // would apply the damping twice.
    if (frame == m_SteppedFrame) return;
    m_SteppedFrame = frame;
    Transform& self = GetTransform();
    if (Transform* follow = m_Follow.Get()) {
        const Vector3 wanted = follow->Position() + m_FollowOffset;
        const float dt = Time::DeltaTime();
        // With a dt of 0.1 and a damping of 0.5 this is 1 - e^-0.2, about 0.18 of the way. Two
        // steps of 0.05 towards a resting target cover the same share, so the frame rate does not
        // matter.
        const float t = m_Damping > 0 ? 1.0f - std::exp(-dt / m_Damping) : 1.0f;
        self.SetPosition(Vector3::LerpUnclamped(self.Position(), wanted, t));
    }
    if (Transform* look = m_LookAt.Get()) {
        const Vector3 to = look->Position() - self.Position();
        // Measured after the move. Closer than about 0.00001 units there is no usable direction,
        // so the rotation stays.
        if (to.SqrMagnitude() > 1e-10f) self.SetRotation(Quaternion::LookRotation(to));
    }
}

void CameraBrain::LateUpdate() {
    VirtualCamera* live = VirtualCamera::Live();
    if (!live) return;
    live->Step();
    GetTransform().SetPositionAndRotation(live->GetTransform().Position(), live->GetTransform().Rotation());
}

}  // namespace engine
