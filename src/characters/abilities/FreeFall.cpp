/*
 * Runs the long fall from a great height, steering the animator index and a player's camera by the
 * distance to the ground. GroundBelow supplies that distance to both the start check and Update.
 * The camera arrives through an event registered in Awake, and until then the view changes are
 * skipped. Near the ground Update sets m_Ended, which allows the stop, and AbilityStopped resets
 * the state for another fall.
 */
#include "characters/abilities/FreeFall.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/EquipUnequip.hpp"
#include "engine/kit/abilities/Fall.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/physics/Physics.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {
constexpr float kRayLift = 0.1f;
}  // namespace

void FreeFall::Awake() {
    Ability::Awake();
    m_CameraToken = kit::Listen(&GetGameObject(), kit::events::OnCharacterAttachCamera,
                                [this](kit::CameraController* camera) { m_Camera = camera; });
}

void FreeFall::OnDestroy() {
    engine::EventBus::Unregister(m_CameraToken);
    Ability::OnDestroy();
}

bool FreeFall::GroundBelow(float length, float& distance) const {
    engine::RaycastHit hit;
    const kit::CharacterLocomotion& locomotion = Locomotion();
    // A character standing on the ground has its position on the ground's surface, where a ray would start
    // inside the ground and miss it: the ray starts a little above.
    const engine::Vector3 origin = GetTransform().Position() + locomotion.Up() * kRayLift;
    if (!engine::Physics::Raycast(origin, -locomotion.Up(), hit, length + kRayLift, locomotion.SolidObjectLayers(),
                                  engine::QueryTriggerInteraction::Ignore))
        return false;
    // Measured from the character again: a hit at 5.1 along the lifted ray is a distance of 5. The
    // ray was lengthened by the same lift, so the reach stays at length.
    distance = hit.distance - kRayLift;
    return true;
}

bool FreeFall::CanStartAbility() {
    float distance = 0;
    if (GroundBelow(m_FallHeight, distance)) return false;
    // The items are put away as part of the check itself, so calling this has an effect whenever
    // no ground is within m_FallHeight.
    if (auto* equip = Locomotion().GetAbility<kit::EquipUnequip>()) equip->StartEquipUnequip(-1, true, true);
    return true;
}

bool FreeFall::ShouldBlockAbilityStart(kit::Ability& startingAbility) {
    return dynamic_cast<kit::Fall*>(&startingAbility) != nullptr;
}

void FreeFall::SetCameraView(engine::Vector3 forwardAxis, engine::Vector3 anchorOffset) const {
    if (m_IsBot || !m_Camera) return;
    kit::ThirdPersonView& view = m_Camera->CurrentThirdPersonView();
    view.SetForwardAxis(forwardAxis);
    view.SetAnchorOffset(anchorOffset);
}

void FreeFall::Update() {
    if (m_Ended) return;
    float d = 0;
    // With no ground found the index and the camera stay as they are and the fall goes on.
    if (!GroundBelow(engine::Mathf::Infinity, d)) return;
    if (d > 1) SetCameraView({0, -1.25f, 1}, {0, 1.8f, -1.5f});
    // Between the two limits the index is kept: with the defaults, 1200 gives 1, 600 still has 1,
    // and 200 gives 2. A fall that begins at 600 stays at 0 until 250.
    if (d >= m_FallFly) m_StateIndex = 1;
    if (d <= m_FallIdleHeight) m_StateIndex = 2;
    if (d <= 1) {
        // Must come before StopAbility(false), because CanStopAbility returns this flag.
        m_Ended = true;
        SetCameraView({0, 0, 1}, {0, 1.8f, 0});
        StopAbility(false);
    }
}

void FreeFall::UpdateAnimator() { SetAbilityIntDataParameter(m_StateIndex); }

void FreeFall::AbilityStopped(bool force) {
    Ability::AbilityStopped(force);
    m_Ended = false;
    m_StateIndex = 0;
}

}  // namespace zk
