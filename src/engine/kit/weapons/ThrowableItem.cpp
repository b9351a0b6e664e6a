/*
 * Carries one throw from the check through the spawn until the item is back in the hand. m_Thrown
 * ties the steps together: UseItem sets it, CanUseItem refuses while it is set, and Update clears
 * it once the wait armed by ItemUseComplete has fired. A replayed use enters at Throw alone, so it
 * makes a copy without taking from the inventory, hiding the held item or waiting for a re-equip.
 */
#include "engine/kit/weapons/ThrowableItem.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/TrajectoryObject.hpp"

namespace engine::kit {

bool ThrowableItem::CanUseItem(Use& /*ability*/) {
    if (m_Thrown) return false;
    if (!m_ThrownObject.IsSet()) {
        if (!m_Reported) detail::Error(&GetGameObject(), "a throwable item without a thrown object; nothing is thrown");
        // StartItemUse clears this, so a check repeated during one use logs a single line.
        m_Reported = true;
        return false;
    }
    if (!m_ConsumableItemDefinition) return true;
    const Inventory* inventory = GetInventory();
    return inventory && inventory->GetItemIdentifierAmount(*m_ConsumableItemDefinition) > 0;
}

void ThrowableItem::UseItem() {
    const GameObject& from = m_ThrowLocation ? *m_ThrowLocation : GetGameObject();
    const Vector3 start = from.GetTransform().Position();
    Vector3 direction = from.GetTransform().Rotation() * Vector3::Forward();
    if (const GameObject* character = Character()) {
        // A zero result from DirectionTo leaves the throw location's forward axis as the
        // direction.
        const Vector3 towards = DirectionTo(start, Aim(*character, m_ImpactLayers).point);
        if (towards != Vector3::Zero()) direction = towards;
    }
    if (m_ConsumableItemDefinition)
        if (Inventory* inventory = GetInventory()) inventory->AdjustItemIdentifierAmount(m_ConsumableItemDefinition, -1);
    Throw(direction);
    m_Thrown = true;
    Show(false);
}

void ThrowableItem::Throw(Vector3 direction) {
    // The squared length is compared, so a direction shorter than 0.0001 is refused before
    // Normalized; replayed directions pass through here too.
    if (!direction.IsFinite() || direction.SqrMagnitude() < 1e-8f) {
        detail::Error(&GetGameObject(), "a throw without a direction; nothing is thrown");
        return;
    }
    direction = direction.Normalized();
    m_LastDirection = direction;
    const GameObject& from = m_ThrowLocation ? *m_ThrowLocation : GetGameObject();
    GameObject* copy = SpawnCopy(GetGameObject(), m_ThrownObject, "the thrown object", from.GetTransform().Position(),
                                 LookAlong(direction));
    m_LastThrown = copy;
    if (!copy) return;
    GameObject* thrower = Character();
    if (auto* trajectory = copy->GetComponent<TrajectoryObject>()) trajectory->Initialize(direction * m_Velocity, thrower);
    if (auto* originable = copy->GetComponent<Originable>())
        detail::GameCall(GetGameObject(), "the originator of a thrown object", [&] { originable->SetOriginator(thrower); });
}

void ThrowableItem::ItemUseComplete() {
    if (!m_Thrown) return;
    GameObject* character = Character();
    m_Reequip.Arm(m_ReequipEvent, character ? *character : GetGameObject(), events::OnAnimatorItemReequip);
}

void ThrowableItem::StopItemUse() {
    // Armed() keeps a wait that ItemUseComplete already started from being armed a second time.
    if (m_Thrown && !m_Reequip.Armed()) ItemUseComplete();
}

void ThrowableItem::Update() {
    if (!m_Thrown || !m_Reequip.Poll()) return;
    m_Thrown = false;
    Show(true);
}

void ThrowableItem::Show(bool shown) {
    if (GameObject* held = m_ThrowableObject.Get()) held->SetActive(shown);
}

}  // namespace engine::kit
