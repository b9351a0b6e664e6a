/*
 * Picks a target each frame, turns the gun toward it and fires when the line is clear and the
 * interval has passed. Physics triggers set m_ForceTarget, which outranks the nearest character,
 * while a hit heard on the event bus sets target until Update chooses again. Damage ends it all:
 * once Alive() is false the gun goes and Update returns at its first line. AddTurretBase assembles
 * such a turret in code.
 */
#include "match/world/Turret.hpp"

#include <array>
#include <limits>
#include <span>

#include "characters/hub/CharacterManager.hpp"
#include "characters/projectiles/ProjectileMover.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/RoomNetwork.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {

// The size of the search buffer: the nearest target is chosen among at most this many colliders.
constexpr int kMaxTargets = 5;

engine::kit::CharacterLocomotion* LocomotionOf(engine::Collider& collider) {
    // The collider may sit on a child of the character, so the search goes up through the parents.
    return collider.GetGameObject().GetComponentInParent<kit::CharacterLocomotion>();
}

}  // namespace

void TurretController::Awake() {
    Base::Awake();
    const engine::GameObject* heard = m_Turret ? m_Turret.Get() : &GetGameObject();
    // A shooter of the other side becomes the target at once; the next frame's choice may replace it.
    m_ImpactToken = kit::Listen(
        heard, kit::events::OnHitscanImpact, [this](int, int attackerViewId, engine::Vector3, bool, engine::Vector3) {
            engine::rooms::NetworkView* view = RoomNetwork::Client().Network().Find(attackerViewId);
            auto* attacker = view ? view->GetComponent<CharacterManager>() : nullptr;
            if (attacker && attacker->Character() && attacker->Character()->Team() != m_Team)
                target = &attacker->GetGameObject().GetTransform();
        });
}

void TurretController::OnDestroy() {
    // The listener captures this object, so it must be gone before the object is.
    engine::EventBus::Unregister(m_ImpactToken);
    Base::OnDestroy();
}

void TurretController::Damage(int m_Damage) {
    Base::Damage(m_Damage);
    // Alive() is asked after Base has handled the damage. Further hits on a dead turret stop at
    // m_GunDestroyed, so the effect and the gun's removal happen once.
    if (Alive() || m_GunDestroyed) return;
    m_GunDestroyed = true;
    if (m_DestructEffect) m_DestructEffect->SetActive(true);
    if (weapon) engine::Destroy(&weapon->GetGameObject());
    target = nullptr;
}

void TurretController::OnTriggerEnter(engine::Collider& other) {
    kit::CharacterLocomotion* locomotion = LocomotionOf(other);
    if (!locomotion) return;
    const int layer = locomotion->GetGameObject().Layer();
    // enemyLayer is a bit mask, not a layer number: with 1 << 29 a character on layer 29 passes
    // and one on layer 8 does not.
    if ((enemyLayer & (1 << layer)) != 0) m_ForceTarget = &locomotion->GetGameObject().GetTransform();
}

void TurretController::OnTriggerExit(engine::Collider& other) {
    kit::CharacterLocomotion* locomotion = LocomotionOf(other);
    // Another character's exit leaves the forced target alone. If B came in after A, B is the
    // target, and A leaving changes nothing.
    if (locomotion && m_ForceTarget.Get() == &locomotion->GetGameObject().GetTransform()) m_ForceTarget = nullptr;
}

void TurretController::Update() {
    if (!Alive()) return;
    const engine::Vector3 at = GetGameObject().GetTransform().Position();
    std::array<engine::Collider*, kMaxTargets> found{};
    const int count = engine::Physics::OverlapSphereNonAlloc(at, searchRadius, std::span(found), targetLayer);
    if (count <= 0) {
        // This return comes before m_ForceTarget is read, so a forced target counts only while the
        // sphere finds at least one collider.
        target = nullptr;
        return;
    }
    engine::Transform* muzzle = isFiringLeft ? leftFirePoint.Get() : rightFirePoint.Get();
    engine::Transform* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < count; ++i) {
        // Distance is measured to the root, so several colliders on one character all give the
        // same value.
        engine::Transform& root = found[static_cast<std::size_t>(i)]->GetGameObject().GetTransform().Root();
        const float distance = (root.Position() - at).Magnitude();
        if (distance < best) {
            best = distance;
            nearest = &root;
        }
    }
    target = m_ForceTarget ? m_ForceTarget.Get() : nearest;
    if (!weapon || !target || !muzzle) return;
    const engine::Vector3 aim = target->Position();
    // The interval follows the distance from the base: at 10 units it is 0.05 + 0.35 x 9 / 99,
    // about 0.08 s. Firing happens at most once a frame.
    fireRate = FireRateAt((aim - at).Magnitude());
    engine::Transform& gun = *weapon;
    const engine::Vector3 along = aim - gun.Position();
    // A zero vector has no direction to look along. The turn covers a share of the remaining
    // angle: with rotationSpeed 10 and a 0.02 s frame, one fifth, so it slows as it closes in.
    if (along.Magnitude() > 0)
        gun.SetRotation(engine::Quaternion::Slerp(gun.Rotation(), engine::Quaternion::LookRotation(along),
                                                  rotationSpeed * engine::Time::DeltaTime()));
    // A wall nearer than the target blocks the shot; one behind it does not.
    engine::RaycastHit hit;
    const engine::Vector3 direction = gun.Forward();
    // The ray follows the gun's present forward, not the line to the target, while the second test
    // compares distances from the base: a wall at 4 units blocks a target at 9.
    if (engine::Physics::Raycast(muzzle->Position(), direction, hit, along.Magnitude(), obstacleLayer) &&
        (hit.point - at).Magnitude() < (aim - at).Magnitude()) {
        target = nullptr;
        return;
    }
    const auto now = static_cast<float>(engine::Time::GameTime());
    if (now <= nextFireTime) return;
    nextFireTime = now + fireRate;
    Fire(*muzzle);
    // The side changes only after a shot, so a blocked or waiting frame keeps the same muzzle for
    // the next try.
    isFiringLeft = !isFiringLeft;
}

void TurretController::Fire(engine::Transform& muzzle) {
    // Counted before the template is looked at, so Shots() rises even when no projectile is set.
    ++m_Shots;
    if (!projectileTemplate.IsSet()) return;
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return;
    engine::GameObject* shot =
        engine->GetTemplates().Instantiate(projectileTemplate.key, muzzle.Position(), muzzle.Rotation());
    if (!shot) return;
    if (auto* mover = shot->GetComponent<ProjectileMover>()) {
        if (target) mover->Target = &target->GetGameObject();
        mover->SetExcludeLayer(GetGameObject().Layer());
        if (weapon) mover->SetExcludeLayer(weapon->GetGameObject().Layer());
    }
}

}  // namespace zk

namespace zk {

TurretController& AddTurretBase(engine::GameObject& object, std::int32_t team, int viewId) {
    object.AddComponent<engine::rooms::NetworkView>().SetViewId(viewId);
    auto& turret = object.AddComponent<TurretController>();
    turret.m_Team = team;
    turret.m_Turret = &object;
    engine::GameObject& gun = engine::GameObject::Create("Gun", &object);
    gun.GetTransform().SetLocalPosition({0, 1.5f, 0});
    turret.weapon = &gun.GetTransform();
    // Both muzzles are children of the gun, 0.3 to either side and 0.8 ahead, so they swing with
    // it and need no aiming of their own.
    engine::GameObject& left = engine::GameObject::Create("LeftFirePoint", &gun);
    left.GetTransform().SetLocalPosition({-0.3f, 0, 0.8f});
    engine::GameObject& right = engine::GameObject::Create("RightFirePoint", &gun);
    right.GetTransform().SetLocalPosition({0.3f, 0, 0.8f});
    turret.leftFirePoint = &left.GetTransform();
    turret.rightFirePoint = &right.GetTransform();
    // This client's characters: its own side on the character layer, the other side on the enemy layer.
    turret.mateLayer = 1 << 8;
    turret.enemyLayer = 1 << 29;
    // Update searches with targetLayer and the trigger tests enemyLayer; keeping them equal makes
    // both pick the same side.
    turret.targetLayer = turret.enemyLayer;
    object.AddComponent<BaseLayerManager>().m_Base = &turret;
    object.AddComponent<BaseImpactHandler>().m_Base = &object;
    return turret;
}

}  // namespace zk
