#include "characters/projectiles/FreezerProjectile.hpp"

#include "characters/status/NetworkEffectHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"

namespace zk {

void FreezerProjectile::OnCollision(const engine::RaycastHit& hit) {
    // Read before the base hands the shot back to the pool.
    const bool freezes = m_DoFreeze && engine::kit::OwnedAttackerView(Originator()) != nullptr;
    engine::kit::DestructibleProjectile::OnCollision(hit);
    if (!freezes || !hit.collider) return;
    // The struck body's object (not its parents): a character's capsule sits on the character's root.
    engine::GameObject& struck = hit.transform ? hit.transform->GetGameObject() : hit.collider->GetGameObject();
    if (struck.GetComponent<engine::kit::CharacterLocomotion>()) FreezeCharacter(struck);
}

}  // namespace zk
