/*
 * Moves effect objects in circles by setting their transforms each frame. One mover turns its
 * current offset from the centre, so its distance is whatever it started with; the other computes
 * its place from an accumulated angle and a set radius.
 */
#include "characters/projectiles/SmallMovers.hpp"

#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace zk {

void OrbitableProjectile::Update() {
    engine::GameObject* c = center.Get();
    if (!c) {
        engine::Log::Warning(kNoCenter);
        return;
    }
    engine::Transform& t = GetTransform();
    // Scaled by the frame time: 90 degrees a second over a 0.02 s frame gives 1.8 degrees.
    const engine::Quaternion turn =
        engine::Quaternion::AngleAxis(rotationSpeed * engine::Time::DeltaTime(), engine::Vector3::Up());
    const engine::Vector3 pivot = c->GetTransform().Position();
    t.SetPosition(pivot + turn * (t.Position() - pivot));
    t.SetRotation(turn * t.Rotation());
}

void ProjectileRotator::Update() {
    engine::Transform& t = GetTransform();
    // An assigned parentObject wins over the transform's own parent.
    const engine::Transform* parent = parentObject ? &parentObject->GetTransform() : t.Parent();
    if (!parent) return;
    angle += speed * engine::Time::DeltaTime();
    t.SetPosition(parent->Position() + engine::Vector3{radius * std::sin(angle), 0, radius * std::cos(angle)});
    t.LookAt(*parent, engine::Vector3::Up());
}

}  // namespace zk
