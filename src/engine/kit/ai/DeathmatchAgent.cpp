/*
 * Gives behaviour-tree tasks the means to aim, see, fire, reload and start abilities on one
 * character. Start finds or adds the look source that the aiming and sight methods work through;
 * until then aiming does nothing and sight starts m_AimHeight above the agent. The use and reload
 * abilities are looked up at each call, so on a character without them the calls return false or
 * do nothing. Firing and reloading exclude each other: each refuses to start while the other's
 * ability is active.
 */
#include "engine/kit/ai/DeathmatchAgent.hpp"

#include <algorithm>

#include "engine/Time.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/abilities/Reload.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/ai/BotLookSource.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/UsableItem.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace engine::kit {

void DeathmatchAgent::InitializeWeapons() {
    // Starting from an empty list keeps a repeated call from doubling the weapons. Without an
    // inventory the list stays empty and still counts as initialized.
    m_Weapons.clear();
    if (const auto* inventory = GetComponentInParent<Inventory>())
        for (Item* item : inventory->Items())
            if (auto* usable = dynamic_cast<UsableItem*>(item)) m_Weapons.emplace_back(usable);
    m_WeaponsInitialized = true;
}

std::vector<UsableItem*> DeathmatchAgent::AvailableWeapons() const {
    std::vector<UsableItem*> out;
    for (const Ref<UsableItem>& weapon : m_Weapons)
        if (UsableItem* usable = weapon.Get()) out.push_back(usable);
    return out;
}

bool DeathmatchAgent::Drives() const {
    const auto* view = GetComponentInParent<rooms::NetworkView>();
    return !view || view->ViewId() == 0 || view->IsMine();
}

// The shift leaves a value from 0 to 16777215, which a float holds exactly. Divided by 16777216,
// the largest gives about 0.99999994, so the result stays below 1.
float DeathmatchAgent::Random01() {
    // 24 bits of the generator, so the value is the same with every standard library.
    return static_cast<float>(m_Random() >> 8) * (1.0f / 16777216.0f);
}

CharacterLocomotion* DeathmatchAgent::Locomotion() const { return GetComponentInParent<CharacterLocomotion>(); }

void DeathmatchAgent::AimAt(Vector3 point) {
    if (BotLookSource* look = m_Look.Get()) look->AimAt(point);
}

void DeathmatchAgent::StopAiming() {
    if (BotLookSource* look = m_Look.Get()) look->StopAiming();
}

Vector3 DeathmatchAgent::AimPointOf(const GameObject& target) const {
    return target.GetTransform().Position() + Vector3::Up() * m_AimHeight;
}

bool DeathmatchAgent::HasLineOfSight(const GameObject& target, Vector3 point, float range) const {
    const BotLookSource* look = m_Look.Get();
    const Vector3 eyes = look ? look->LookPosition() : GetTransform().Position() + Vector3::Up() * m_AimHeight;
    const Vector3 towards = point - eyes;
    const float distance = towards.Magnitude();
    // Written as a negation so that a NaN distance also counts as out of range.
    if (!(distance <= range)) return false;
    // The direction below is divided by this distance, so a point practically at the eyes is
    // settled here, as seen.
    if (distance < 1e-4f) return true;
    const GameObject& self = Locomotion() ? Locomotion()->GetGameObject() : GetGameObject();
    for (const RaycastHit& hit :
         Physics::RaycastAll(eyes, towards / distance, distance, Physics::AllLayers, QueryTriggerInteraction::Ignore)) {
        const GameObject* met = &hit.collider->GetGameObject();
        // The ray starts inside or close to the bot's own body, whose colliders would otherwise
        // block the view.
        if (InHierarchy(met, self)) continue;
        return InHierarchy(met, target);
    }
    // Reached when the ray met nothing except the bot itself, so a target that has no collider on
    // the line still counts as seen.
    return true;
}

std::vector<UsableItem*> DeathmatchAgent::EquippedWeapons() const {
    const CharacterLocomotion* locomotion = Locomotion();
    const Use* use = locomotion ? locomotion->GetAbility<Use>() : nullptr;
    return use ? use->UsableItems() : std::vector<UsableItem*>{};
}

namespace {
// The weapon may fire again: its clip holds a round, and its rate (a burst's delay) has passed since its last use.
bool ReadyToFire(UsableItem& item, double now) {
    float wait = item.m_UseRate;
    if (auto* gun = dynamic_cast<ShootableWeapon*>(&item)) {
        if (gun->ClipRemaining() <= 0) return false;
        // The longer delay rules: with a use rate of 0.1 and a burst delay of 0.5, a burst weapon
        // is ready 0.5 after its last use.
        if (gun->m_FireMode == ShootableWeapon::FireMode::Burst) wait = std::max(wait, gun->m_BurstDelay);
    }
    return now - item.LastUseTime() >= wait;
}
}  // namespace

bool DeathmatchAgent::PullTrigger() {
    CharacterLocomotion* locomotion = Locomotion();
    Use* use = locomotion ? locomotion->GetAbility<Use>() : nullptr;
    if (!use || use->IsActive()) return false;
    if (const auto* reload = locomotion->GetAbility<Reload>(); reload && reload->IsActive()) return false;
    const double now = Time::GameTime();
    const std::vector<UsableItem*> items = EquippedWeapons();
    // One pull works all the equipped items together, so a single item that is not ready holds
    // back the rest. The empty check is needed because all_of is true for an empty list.
    if (items.empty() ||
        !std::all_of(items.begin(), items.end(), [now](UsableItem* i) { return ReadyToFire(*i, now); }))
        return false;
    if (!locomotion->TryStartAbility(*use)) return false;
    // A tap: the stop waits for the use, so each pull is one use (one shot, one burst).
    locomotion->TryStopAbility(*use);
    return true;
}

void DeathmatchAgent::ReleaseTrigger() {
    CharacterLocomotion* locomotion = Locomotion();
    if (Use* use = locomotion ? locomotion->GetAbility<Use>() : nullptr; use && use->IsActive())
        locomotion->TryStopAbility(*use);
}

bool DeathmatchAgent::ReloadIfNeeded(bool topUp) {
    CharacterLocomotion* locomotion = Locomotion();
    Reload* reload = locomotion ? locomotion->GetAbility<Reload>() : nullptr;
    if (!reload || reload->IsActive()) return false;
    if (const auto* use = locomotion->GetAbility<Use>(); use && use->IsActive()) return false;
    for (UsableItem* item : EquippedWeapons()) {
        const auto* gun = dynamic_cast<ShootableWeapon*>(item);
        // Items that are not guns, and guns with no ammunition available, are passed over so that
        // a later item can still ask for the reload.
        if (!gun || gun->AmmoAvailable() <= 0) continue;
        // With a clip size of 30 and 12 rounds left, a gun wants a reload only with topUp; at 0
        // rounds it wants one either way.
        const bool wanted = topUp ? gun->ClipRemaining() < gun->m_ClipSize : gun->ClipRemaining() <= 0;
        if (wanted) return locomotion->TryStartAbility(*reload);
    }
    return false;
}

bool DeathmatchAgent::UseFightAbility() {
    if (m_FightAbilities.empty()) return false;
    const double now = Time::GameTime();
    if (now < m_NextAbilityTry) return false;
    // The next try is booked before the draw, so a failed draw also costs a whole interval.
    // Drawing again each frame would make a start almost certain within moments. With an interval
    // of 2 and a chance of 0.5, a draw succeeds about every 4 seconds on average.
    m_NextAbilityTry = now + m_AbilityInterval;
    if (Random01() >= m_AbilityChance) return false;
    CharacterLocomotion* locomotion = Locomotion();
    if (!locomotion) return false;
    // Scales the draw to an index: with three abilities, 0.7 gives 2.1 and so index 2. The min
    // keeps the index within the list however the float product rounds.
    const auto pick = std::min(m_FightAbilities.size() - 1,
                               static_cast<std::size_t>(Random01() * static_cast<float>(m_FightAbilities.size())));
    Ability* ability = locomotion->GetAbility(m_FightAbilities[pick]);
    return ability && !ability->IsActive() && locomotion->TryStartAbility(*ability);
}

void DeathmatchAgent::SetPickups(const std::vector<GameObject*>& pickups) {
    m_Pickups.clear();
    for (GameObject* pickup : pickups)
        if (pickup) m_Pickups.emplace_back(pickup);
}

std::vector<GameObject*> DeathmatchAgent::Pickups() const {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& pickup : m_Pickups)
        if (GameObject* g = pickup.Get(); g && g->ActiveInHierarchy()) out.push_back(g);
    return out;
}

void DeathmatchAgent::ForgetPickup(const GameObject* pickup) {
    // Entries whose object is gone are dropped in the same pass, so they do not pile up in the
    // list.
    std::erase_if(m_Pickups, [pickup](const Ref<GameObject>& p) { return p.Get() == pickup || !p.Get(); });
}

void DeathmatchAgent::SetObjective(GameObject* object, BotObjectiveKind kind, float radius) {
    m_Objective.object = object;
    m_Objective.kind = kind;
    m_Objective.radius = radius;
}

void DeathmatchAgent::Awake() { m_Random.seed(m_Seed); }

void DeathmatchAgent::Start() {
    if (!m_BehaviorTree) m_BehaviorTree = GetComponent<ai::BehaviorTree>();
    // The look source belongs to the character's object, which may sit above the agent's own;
    // without a locomotion the agent's object stands in.
    GameObject& character = Locomotion() ? Locomotion()->GetGameObject() : GetGameObject();
    BotLookSource* look = character.GetComponentInChildren<BotLookSource>();
    if (!look) {
        look = &character.AddComponent<BotLookSource>();
        // Looks from where the template's own look source did.
        if (const auto* local = character.GetComponentInChildren<LocalLookSource>())
            look->m_LookOffset = local->m_LookOffset;
    }
    m_Look = look;
    // No player drives a bot: the keys of this client's own player must not move it or pull its trigger.
    if (auto* input = character.GetComponent<PlayerInput>()) input->SetEnabled(false);
    // Attached last, so the weapons aim by it whatever attached before.
    look->Restart();
    // Raised last, so a listener that turns to the agent finds the look source attached and the
    // tree already looked up.
    detail::RaiseGlobal(&GetGameObject(), events::OnDeathmatchAgentStarted, &GetGameObject(), m_BehaviorTree.Get());
}

}  // namespace engine::kit
