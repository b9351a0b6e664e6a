/*
 * Each Update sets the image's visibility, casts the character's aim, picks the target and colour
 * from what it meets, then tests the line from the weapon to the aimed point. m_Blocked carries
 * the result between frames and makes the clear event fire only on the change from blocked to
 * clear. The aim work goes on while the image is hidden, so the target and the blocked state stay
 * current.
 */
#include "engine/kit/hud/CrosshairsMonitor.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/health/DamageTarget.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"

namespace engine::kit {

namespace {
// Two hits count as the same thing when they are one collider or belong to one damage target's owner.
bool SameThing(Collider& a, Collider& b) {
    // Matching by owner keeps a character's arm from counting as an obstacle to its own torso.
    // Colliders without a damage target match only themselves.
    if (&a == &b) return true;
    const IDamageTarget* ta = FindDamageTarget(a.GetGameObject());
    const IDamageTarget* tb = FindDamageTarget(b.GetGameObject());
    return ta && tb && ta->Owner() && ta->Owner() == tb->Owner();
}
// How far short of the aimed point the line of fire may end and still count as clear.
constexpr float kReachTolerance = 0.05f;
}  // namespace

void CrosshairsMonitor::Awake() {
    CharacterMonitor::Awake();
    // The base step may already have painted through Attach, in which case this does nothing;
    // without a character it gives the image its first colour.
    Paint(m_DefaultColor);
}

void CrosshairsMonitor::SetDefaultColor(Color color) {
    m_DefaultColor = color;
    // With a target under the crosshairs the colour is only stored, and Update paints it once the
    // target is gone.
    if (!m_Target) Paint(color);
}

void CrosshairsMonitor::Paint(Color color) {
    Image* image = m_CrosshairsImage.Get();
    // m_Painted marks that m_PaintedColor holds a real colour; without it, a first paint equal to
    // the field's initial value would be skipped.
    if (!image || (m_Painted && m_PaintedColor == color)) return;
    image->SetColor(color);
    m_PaintedColor = color;
    m_Painted = true;
}

void CrosshairsMonitor::ShowCrosshairs(bool show, bool force) {
    if (force) {
        // After ShowCrosshairs(false, true), a plain ShowCrosshairs(true) is dropped, not
        // remembered; ShowCrosshairs(true, true) lifts the lock and shows them.
        m_ForcedHidden = !show;
        m_ShowRequested = show;
    } else if (!m_ForcedHidden) {
        m_ShowRequested = show;
    }
}

bool CrosshairsMonitor::CrosshairsShown() const {
    const Image* image = m_CrosshairsImage.Get();
    return image && image->Enabled();
}

void CrosshairsMonitor::Attach(Ref<GameObject> character) {
    // Must come before the base step, which replaces the character that Character() returns.
    // Attaching the same character again keeps the blocked state for the next Update to settle.
    if (GameObject* left = Character().Get(); left && left != character.Get()) SetClear(*left);
    CharacterMonitor::Attach(std::move(character));
    m_Target = nullptr;
    Paint(m_DefaultColor);
}

void CrosshairsMonitor::SetClear(GameObject& character) {
    if (!m_Blocked) return;
    // Reset before raising, so a listener that reads LineOfFireBlocked sees the line as clear.
    m_Blocked = false;
    detail::Raise(character, events::OnValidHitscanCollision);
}

ShootableWeapon* CrosshairsMonitor::EquippedWeapon() {
    const Inventory* inventory = CharacterComponent<Inventory>();
    if (!inventory) return nullptr;
    // The lowest slot holding a shootable weapon wins; other items are passed over.
    for (int slot = 0; slot < inventory->m_SlotCount; ++slot)
        if (auto* weapon = dynamic_cast<ShootableWeapon*>(inventory->GetActiveItem(slot))) return weapon;
    return nullptr;
}

void CrosshairsMonitor::Update() {
    GameObject* character = Character().Get();
    const bool show = character && IsVisible() && m_ShowRequested && !m_ForcedHidden;
    if (Image* image = m_CrosshairsImage.Get(); image && image->Enabled() != show) image->SetEnabled(show);
    if (!character) {
        m_Target = nullptr;
        return;
    }
    ShootableWeapon* weapon = EquippedWeapon();
    int layers = kDefaultImpactLayers;
    float range = Mathf::Infinity;
    if (weapon) {
        layers = weapon->m_ImpactLayers;
        range = weapon->m_HitscanFireRange;
    }
    const AimPoint aim = Aim(*character, layers, range);

    GameObject* target = nullptr;
    if (aim.collider)
        if (const IDamageTarget* hit = FindDamageTarget(aim.collider->GetGameObject()))
            if (GameObject* owner = hit->Owner().Get(); owner && owner != character) {
                const auto* manager = CharacterComponent<CharacterLayerManager>();
                const bool enemy = manager ? manager->IsEnemyLayer(owner->Layer())
                                           : owner->Layer() == CharacterLayerManager::EnemyLayer;
                if (enemy) target = owner;
            }
    m_Target = target;
    Paint(target ? m_TargetColor : m_DefaultColor);

    if (!weapon || !aim.collider) {
        SetClear(*character);
        return;
    }
    const Vector3 firePoint = weapon->FirePoint();
    const Vector3 towards = DirectionTo(firePoint, aim.point);
    // Stops short so the aimed surface does not block itself: with the point 10 units away, only
    // the first 9.95 are tested. At 0.05 or nearer nothing is tested and the line counts as clear.
    const float reach = Vector3::Distance(firePoint, aim.point) - kReachTolerance;
    RaycastHit blocker;
    if (towards == Vector3::Zero() || reach <= 0 ||
        !NearestHit(firePoint, towards, reach, layers, character, blocker) || SameThing(*blocker.collider, *aim.collider)) {
        SetClear(*character);
        return;
    }
    // Set before raising, and raised again on each blocked frame because the obstacle and the
    // point may change.
    m_Blocked = true;
    detail::Raise(*character, events::OnInvalidHitscanCollision, &blocker.collider->GetGameObject(), blocker.point);
}

}  // namespace engine::kit
