/*
 * Drives a shot from launch to its end. Start sets the launch speed and books the end of life,
 * FixedUpdate rewrites the rigidbody's velocity, and OnCollisionEnter stops the body, spawns what
 * the touch leaves behind and ends the flight. The speed field doubles as the in-flight flag: a
 * touch sets it to 0, and OnDisable puts back the value Start recorded. Spawning may remove the
 * projectile, so the touch handler tests a Ref to itself between steps. MoveableProjectile adds
 * its own spawns through AfterSpawns.
 */
#include "characters/projectiles/ProjectileMover.hpp"

#include "characters/projectiles/BounceableProjectile.hpp"
#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/ParticleSystem.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {
// How long a copied effect plays: its particle system's cycle (the copy's own, else its first child's).
float EffectDuration(const engine::GameObject& copy) {
    const engine::ParticleSystem* system = copy.GetComponent<engine::ParticleSystem>();
    // Only the first child is tried, so a system on a later child or deeper down is not found and
    // the duration is 0.
    if (!system && !copy.Children().empty()) system = copy.Children().front()->GetComponent<engine::ParticleSystem>();
    return system ? system->Duration() : 0;
}
}  // namespace

void ProjectileMover::SetOriginator(engine::GameObject* originator) { m_Originator = originator; }

void ProjectileMover::SetExcludeLayer(int layer) {
    // The range test comes before the shift, which is only meaningful for layers 0 to 31. The bit
    // is added to those already excluded: layer 3 adds 8 to the mask.
    if (engine::Collider* c = m_Collider.Get(); c && layer >= 0 && layer < 32)
        c->SetExcludeLayers(c->ExcludeLayers() | (1 << layer));
}

engine::GameObject* ProjectileMover::Effect(const engine::TemplateRef& ref, engine::Vector3 at,
                                            engine::Quaternion rotation) {
    engine::GameObject* copy = kit::SpawnCopy(GetGameObject(), ref, "the effect", at, rotation);
    if (!copy) return nullptr;
    // The delayed call holds a Ref, not the bare pointer, because the copy may be gone before its
    // duration is over.
    const engine::Ref<engine::GameObject> made(copy);
    Invoke([made] { kit::ObjectPool::Destroy(made.Get()); }, EffectDuration(*copy));
    return copy;
}

void ProjectileMover::Start() {
    if (!immutableSpeed) speed = kLaunchSpeed;
    m_Rigidbody = GetComponent<engine::Rigidbody>();
    // Taken before a touch can freeze the body; OnDisable needs these to free it for the next
    // flight.
    if (engine::Rigidbody* rb = m_Rigidbody.Get()) m_InitialConstraints = rb->Constraints();
    const engine::Transform& t = GetTransform();
    if (flash.IsSet())
        if (engine::GameObject* copy = Effect(flash, t.Position(), engine::Quaternion::Identity()))
            copy->GetTransform().SetRotation(kit::LookAlong(t.Forward()));
    if (m_Destroy)
        Invoke([this] { kit::ObjectPool::Destroy(&GetGameObject()); }, kLifetime);
    else
        Invoke([this] { Disable(); }, kLifetime);
    // Recorded after the launch speed was applied, so a reused shot flies at 250 again and not at
    // the designer's 15.
    m_InitialSpeed = speed;
}

void ProjectileMover::FixedUpdate() {
    engine::Rigidbody* rb = m_Rigidbody.Get();
    // After a touch speed is 0, so later steps leave the stopped body alone.
    if (speed == 0 || !rb) return;
    if (!Target) {
        // The forward is read again each step, so turning the object in flight bends its path.
        rb->SetVelocity(GetTransform().Forward() * speed);
        return;
    }
    // The direction is taken once: a target that moves afterwards is missed.
    if (!m_DirectionSetted) {
        m_Direction = kit::DirectionTo(GetTransform().Position(), Target->GetTransform().Position());
        m_DirectionSetted = true;
    }
    rb->SetVelocity(m_Direction * speed);
}

void ProjectileMover::OnCollisionEnter(const engine::Collision& collision) {
    engine::Rigidbody* rb = m_Rigidbody.Get();
    if (preventCollision || !rb || collision.contacts.empty()) return;
    rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    rb->SetVelocity(engine::Vector3::Zero());
    speed = 0;
    const engine::ContactPoint& contact = collision.contacts.front();
    // Turns the effects' up axis onto the surface normal; hitOffset then lifts them off the
    // surface along it. With a normal of (0, 1, 0) and an offset of 0.1 they sit 0.1 above the
    // contact.
    const engine::Quaternion rotation = engine::Quaternion::FromToRotation(engine::Vector3::Up(), contact.normal);
    const engine::Vector3 at = contact.point + contact.normal * hitOffset;
    const engine::Ref<ProjectileMover> self(this);

    if (gravityZone.IsSet()) kit::SpawnCopy(GetGameObject(), gravityZone, "the gravity zone", at, {});
    if (hit.IsSet() && self)
        if (engine::GameObject* effect = Effect(hit, at, rotation)) {
            engine::Transform& e = effect->GetTransform();
            // Three exclusive choices: the projectile's rotation turned half round its own up
            // axis, facing away from the surface when no offset is set, or rotationOffset as the
            // whole rotation, not added to another.
            if (UseFirePointRotation)
                e.SetRotation(GetTransform().Rotation() * engine::Quaternion::Euler(0, 180, 0));
            else if (rotationOffset.SqrMagnitude() < 1e-10f)
                e.LookAt(contact.point + contact.normal);
            else
                e.SetRotation(engine::Quaternion::Euler(rotationOffset));
        }
    if (!self) return;

    // The trails stay in the world; a reused projectile takes fresh copies of them for its next flight.
    std::vector<engine::Ref<engine::GameObject>> fresh;
    for (const engine::Ref<engine::GameObject>& detached : Detached) {
        engine::GameObject* trail = detached.Get();
        if (!trail) continue;
        if (!m_Destroy) {
            // The copy is made while the trail is still attached, then centred on the projectile.
            // Entries that are gone are skipped, so the rebuilt list holds live trails only.
            if (engine::GameObject* copy = engine::Instantiate(*trail, &GetGameObject(), false)) {
                copy->GetTransform().SetLocalPosition({});
                copy->GetTransform().SetLocalRotation(engine::Quaternion::Identity());
                fresh.emplace_back(copy);
            }
        }
        trail->GetTransform().SetParent(nullptr);
    }
    if (!m_Destroy) Detached = std::move(fresh);

    for (const engine::TemplateRef& ref : m_SpawnOnDestruct) {
        engine::GameObject* copy = kit::SpawnCopy(GetGameObject(), ref, "the spawned object", at, rotation);
        if (auto* chain = copy ? copy->GetComponent<BounceableProjectile>() : nullptr)
            chain->SetOriginator(m_Originator.Get());
        if (!self) return;
    }
    AfterSpawns(collision, at, rotation);
    if (!self) return;
    if (m_Destroy)
        kit::ObjectPool::Destroy(&GetGameObject());
    else
        Disable();
}

void MoveableProjectile::Start() {
    // Set before the base Start, which picks the destroying or the disabling timer by this flag.
    m_Destroy = true;
    ProjectileMover::Start();
}

void MoveableProjectile::AfterSpawns(const engine::Collision& collision, engine::Vector3 at,
                                     engine::Quaternion rotation) {
    engine::GameObject* struck = collision.gameObject;
    if (!struck) return;
    const engine::Ref<engine::GameObject> target(struck);
    for (const kit::CollisionedSpawnableObjects& entry : m_CollisionedSpawnableObjects) {
        // An earlier copy may have removed the struck object; nothing is left to stick to or
        // target, so the remaining entries are dropped.
        if (!target) return;
        engine::GameObject* copy = kit::SpawnCopy(GetGameObject(), entry.m_SpawnOnDestruct, "the spawnable object", at,
                                                  rotation, entry.m_Sticky ? target.Get() : nullptr);
        if (!copy) continue;
        // The originator goes in before the target, so a component that acts in SetTarget already
        // knows who fired.
        if (auto* originable = copy->GetComponent<kit::Originable>()) originable->SetOriginator(GetOriginator());
        if (auto* targetable = copy->GetComponent<kit::Targetable>()) targetable->SetTarget(target.Get());
    }
}

void ProjectileMover::Disable() {
    GetGameObject().SetActive(false);
    // Told last, so the listener receives an object that is already deactivated.
    if (OnProjectileDisabled) OnProjectileDisabled(&GetGameObject());
}

void ProjectileMover::OnDisable() {
    // Undoes what a flight changed: the zeroed speed, the stored direction and the frozen
    // constraints. Without this a reused projectile would stay where it is put.
    speed = m_InitialSpeed;
    m_DirectionSetted = false;
    if (engine::Rigidbody* rb = m_Rigidbody.Get()) rb->SetConstraints(m_InitialConstraints);
}

}  // namespace zk
