/*
 * Holds a match character's record and turns it into a playing object: movement, input, life and
 * death, and three weapon slots. Initialize stores the record and builds the weapons; a respawn
 * runs the same weapon set-up again, reusing the objects already made. Weapons handed out later go
 * through AddWeapon, which picks the slot, clears it if needed, fills it and then updates the
 * selection. The record, the per-slot objects and items, and the selected weapon are separate
 * state that these paths keep in step. The bot variant adds a behaviour tree that restarts at a
 * respawn once it has been asked to.
 */
#include "characters/hub/CharacterManager.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "characters/hub/CharacterDeployer.hpp"
#include "characters/weapons/NetworkWeaponContainer.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/abilities/Reload.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/ai/DeathmatchAgent.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {

// A part set by the designer wins over one found on the object. The reference may still be empty
// afterwards, so the methods below test a part before they use it.
template <typename T>
void FindIfUnset(const engine::Component& self, engine::Ref<T>& ref) {
    if (!ref) ref = self.GetComponent<T>();
}

}  // namespace

void CharacterManager::Awake() {
    FindIfUnset(*this, m_Locomotion);
    FindIfUnset(*this, m_Respawner);
    FindIfUnset(*this, m_Inventory);
    FindIfUnset(*this, m_PlayerInput);
    FindIfUnset(*this, m_View);
    // The equip event is listened for on the object that carries the locomotion, which need not be
    // this one when the designer set that reference.
    engine::GameObject* host = m_Locomotion ? &m_Locomotion->GetGameObject() : &GetGameObject();
    m_EquipToken =
        kit::Listen(host, kit::events::OnInventoryEquipItem, [this](kit::Item* item, int) { OnEquipItem(item); });
}

void CharacterManager::OnDestroy() { engine::EventBus::Unregister(m_EquipToken); }

bool CharacterManager::IsOwnedHere() const {
    const engine::rooms::NetworkView* view = m_View.Get();
    return !view || view->ViewId() == 0 || view->IsMine();
}

// A null record changes nothing. The record is stored before ConfigureWeapons reads it, and the
// slots are built before the event, so listeners to "OnCharacterInitialized" find the weapons in
// place.
void CharacterManager::Initialize(CharacterPtr character) {
    if (!character) return;
    m_Character = std::move(character);
    const float scale = m_Character->Scale();
    GetTransform().SetLocalScale({scale, scale, scale});
    ConfigureWeapons();
    engine::EventBus::Execute(&GetGameObject(), "OnCharacterInitialized", m_Character->UserId());
    // A second Initialize must not append another nickname: "Player - Ana" stays so and does not
    // become "Player - Ana - Ana".
    if (!m_NameSetted) {
        GetGameObject().SetName(GetGameObject().Name() + " - " + m_Character->Nickname());
        m_NameSetted = true;
    }
    // Only the local player's own character listens to this client's input; a bot is its agent's.
    if (kit::PlayerInput* input = m_PlayerInput.Get()) input->SetEnabled(!m_Character->IsBot() && IsOwnedHere());
}

void CharacterManager::SetAbilities(bool enabled) {
    kit::CharacterLocomotion* locomotion = m_Locomotion.Get();
    if (!locomotion) return;
    if (kit::Jump* jump = locomotion->GetAbility<kit::Jump>()) jump->SetEnabled(enabled);
    if (kit::Use* use = locomotion->GetAbility<kit::Use>()) use->SetEnabled(enabled);
}

void CharacterManager::Play(bool force) {
    kit::CharacterLocomotion* locomotion = m_Locomotion.Get();
    // Forcing gets past the stopped mark for this call without clearing it, so a later
    // Play(false), such as the one in Respawn, still does nothing.
    if (!locomotion || (m_Stopped && !force) || !m_Character) return;
    const float speed = m_Character->Speed();
    locomotion->SetMotorAcceleration({speed, 0, speed});
    SetAbilities(true);
}

void CharacterManager::Pause() {
    kit::CharacterLocomotion* locomotion = m_Locomotion.Get();
    if (!locomotion) return;
    locomotion->SetMotorAcceleration({0, 0, 0});
    SetAbilities(false);
}

void CharacterManager::Stop() {
    Pause();
    m_Stopped = true;
}

// Works without a locomotion or a record; the death flag is set either way. The locomotion
// switched off here comes back on in Respawn, not in Revive.
void CharacterManager::Death() {
    Pause();
    m_Dead = true;
    if (kit::CharacterLocomotion* locomotion = m_Locomotion.Get()) {
        locomotion->StopAllEffects();
        locomotion->SetEnabled(false);
    }
    if (m_Character) m_Character->Die();
}

void CharacterManager::Revive() { m_Dead = false; }

void CharacterManager::Respawn() {
    kit::CharacterRespawner* respawner = m_Respawner.Get();
    if (!respawner) {
        // Without a respawner there is no start pose, so the character respawns where it stands.
        // Both branches go through the virtual overload, so an override of that one covers this
        // call too.
        Respawn(GetTransform().Position(), GetTransform().Rotation());
        return;
    }
    Respawn(respawner->StartPosition(), respawner->StartRotation());
}

void CharacterManager::Respawn(engine::Vector3 position, engine::Quaternion rotation) {
    // One NaN or infinite part makes the sum of the four not finite, and opposite infinities add
    // up to NaN, so a single test covers the rotation. It runs before any change, which keeps a
    // refused respawn from leaving the character half revived.
    if (!position.IsFinite() || !std::isfinite(rotation.x + rotation.y + rotation.z + rotation.w)) {
        engine::Log::Error("[characters] " + GetGameObject().Name() +
                           ": a respawn at a pose that is not finite is refused; the character stays as it is");
        return;
    }
    Play(false);
    if (kit::CharacterRespawner* respawner = m_Respawner.Get())
        respawner->Respawn(position, rotation);
    else
        GetTransform().SetPositionAndRotation(position, rotation);
    // Death switched the locomotion off. Copies driven by another client keep it off, so they do
    // not move the character themselves.
    if (kit::CharacterLocomotion* locomotion = m_Locomotion.Get()) locomotion->SetEnabled(IsOwnedHere());
    if (m_Character) m_Character->Heal();
    ConfigureWeapons();
    // Cleared last, so whatever the steps above trigger still sees a dead character as dead.
    m_Dead = false;
}

void CharacterManager::CanDeploy() {
    m_CanDeploy = true;
    if (auto* deployer = GetComponent<CharacterDeployer>()) deployer->CanDeploy();
}

bool CharacterManager::HasArmy() const {
    if (!m_Character) return false;
    // A definition id of -1 marks an empty slot. One filled slot of the three is enough.
    return m_Character->PrimaryWeapon().DefinitionId() != -1 || m_Character->SecondaryWeapon().DefinitionId() != -1 ||
           m_Character->ComplementWeapon().DefinitionId() != -1;
}

std::array<engine::GameObject*, CharacterManager::kSlots> CharacterManager::CurrentWeapons() const {
    std::array<engine::GameObject*, kSlots> out{};
    for (std::size_t slot = 0; slot < kSlots; ++slot) out[slot] = m_CurrentWeapons[slot].Get();
    return out;
}

const NetworkWeaponData* CharacterManager::WeaponData(const Weapon& weapon) {
    // The catalogue by series, kept at the first use (the designer list may be filled after creation).
    if (m_SeriesBySerie.empty()) m_SeriesBySerie = WeaponSeriesBySerie(m_NetworkWeaponDataSerieCollections);
    return FindWeaponData(m_SeriesBySerie, weapon.SkinSerie(), weapon.DefinitionId());
}

// Returns null, with the slot's entries as they were, when no object exists and none can be built.
// The caller must have a record set, since it is read here without a test.
NetworkWeaponContainer* CharacterManager::SetUpWeapon(const Weapon& weapon, std::size_t slot,
                                                      const NetworkWeaponData& data) {
    // Objects are keyed by definition id, not by slot, so two slots with the same definition share
    // one object, configured for whichever slot came last. The lookup adds an empty entry for a
    // new id, and a failed build leaves it empty, so the next call tries again.
    NetworkWeaponContainer* container = m_UsedWeaponsDictionary[weapon.DefinitionId()].Get();
    if (!container && m_WeaponBuilder) {
        engine::GameObject& parent = m_WeaponParent ? *m_WeaponParent : GetGameObject();
        container = m_WeaponBuilder(data, parent);
        m_UsedWeaponsDictionary[weapon.DefinitionId()] = container;
    }
    if (!container) return nullptr;
    container->Configure(weapon, static_cast<std::int32_t>(slot), m_Character->IsBot());
    // A bot's reserve never runs out: the server keeps no total (a reload pause refills a clip), and a bot
    // that ran dry after the record's rounds would stand unarmed for the rest of the match.
    if (m_Character->IsBot())
        if (auto* gun = dynamic_cast<kit::ShootableWeapon*>(container->m_UsableItem.Get()))
            gun->m_ConsumableItemDefinition = nullptr;
    m_CurrentWeapons[slot] = &container->GetGameObject();
    m_CurrentWeaponItem[slot] = container->m_Item;
    return container;
}

std::vector<kit::ItemDefinitionAmount> CharacterManager::LoadoutEntries(const Weapon& weapon,
                                                                        const NetworkWeaponData& data) const {
    // Cutting the list to one entry for a bot relies on the weapon coming first and its ammunition
    // after it. PickupWeapon and RemoveWeapon both use this list, so for the same weapon they add
    // and take away the same items and amounts.
    std::vector<kit::ItemDefinitionAmount> entries = data.LoadoutEntries(weapon.Ammo());
    // A bot's guns have no ammunition item (see SetUpWeapon).
    if (m_Character->IsBot() && entries.size() > 1) entries.resize(1);
    return entries;
}

void CharacterManager::ConfigureWeapons() {
    // HasArmy is also false without a record, which protects the reads below. The loaded mark
    // therefore means that set-up has run, not that there is a weapon.
    if (!HasArmy()) {
        m_WeaponsLoaded = true;
        return;
    }
    const std::array<const Weapon*, kSlots> weapons{&m_Character->PrimaryWeapon(), &m_Character->SecondaryWeapon(),
                                                    &m_Character->ComplementWeapon()};
    std::vector<kit::ItemDefinitionAmount> loadout;
    // Optional because 0 is a real slot. With an empty primary and the other two built, this
    // becomes 1, and the secondary is equipped and selected.
    std::optional<std::size_t> first;
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        const Weapon& weapon = *weapons[slot];
        if (weapon.DefinitionId() == -1) continue;
        const NetworkWeaponData* data = WeaponData(weapon);
        // One unknown weapon costs its own slot and no more; the loop goes on with the others.
        if (!data) {
            engine::Log::Error("[characters] " + m_Character->UserId() + ": no weapon template for weapon " +
                               std::to_string(weapon.DefinitionId()) + " of series \"" + weapon.SkinSerie() +
                               "\"; slot " + std::to_string(slot) + " stays empty");
            continue;
        }
        if (!SetUpWeapon(weapon, slot, *data)) continue;
        for (kit::ItemDefinitionAmount& entry : data->LoadoutEntries(weapon.Ammo()))
            loadout.push_back(std::move(entry));
        if (!first) first = slot;
    }
    // The loadout is set, then loaded, and a weapon is equipped last, because the item has to be
    // in the inventory before it can be equipped.
    if (kit::Inventory* inventory = m_Inventory.Get()) {
        inventory->SetDefaultLoadout(std::move(loadout));
        inventory->LoadDefaultLoadout();
        if (first && m_CurrentWeaponItem[*first]) inventory->EquipItem(*m_CurrentWeaponItem[*first], 0);
    }
    // The selection does not depend on an inventory, so a character without one still has a
    // selected weapon id for its hit reports.
    if (first) Select(*weapons[*first], *first);
    m_WeaponsLoaded = true;
}

void CharacterManager::Select(const Weapon& weapon, std::size_t slot) {
    m_SlotSelectedIndex = static_cast<std::int32_t>(slot);
    // This is a copy, so a later ChangeWeapon on the record does not alter the selection until
    // Select runs again.
    m_SelectedWeapon = weapon;
    m_SelectedWeaponId = weapon.WeaponId();
}

std::int32_t CharacterManager::GetCurrentSlotID() const {
    if (!m_SelectedWeapon || !m_Character) return 0;
    // Free gun slots are tested before the selection, so a new gun fills a gap before it replaces
    // anything. With a primary held, an empty secondary and the complement selected, the answer is
    // 1, not 2. Emptiness is read from the asset text here and from the definition id in HasArmy,
    // so an empty weapon has to carry both marks.
    if (m_Character->PrimaryWeapon().WeaponAsset() == "-1") return 0;
    if (m_Character->SecondaryWeapon().WeaponAsset() == "-1") return 1;
    if (m_SelectedWeaponId == m_Character->PrimaryWeapon().WeaponId()) return 0;
    if (m_SelectedWeaponId == m_Character->SecondaryWeapon().WeaponId()) return 1;
    return 2;
}

bool CharacterManager::HasComplement() const {
    return m_Character && m_Character->ComplementWeapon().DefinitionId() != -1;
}

bool CharacterManager::HasFullWeapons() const {
    return m_Character &&
           (m_Character->PrimaryWeapon().DefinitionId() != -1 || m_Character->SecondaryWeapon().DefinitionId() != -1);
}

bool CharacterManager::CanPickup(SlotType slot) const {
    // Looks at the items really held, not at the record, so a slot whose weapon could not be built
    // counts as free.
    if (slot == SlotType::COMPLEMENT) return !m_CurrentWeaponItem[2];
    return !m_CurrentWeaponItem[0] || !m_CurrentWeaponItem[1];
}

void CharacterManager::AddWeapon(const Weapon& weapon) {
    if (!m_Character) return;
    const std::string& asset = weapon.WeaponAsset();
    // Compares assets, not weapon ids, so the same gun under another id is a duplicate as well. A
    // weapon whose own asset is "-1" also stops here as long as a slot is empty.
    if (asset == m_Character->PrimaryWeapon().WeaponAsset() || asset == m_Character->SecondaryWeapon().WeaponAsset() ||
        asset == m_Character->ComplementWeapon().WeaponAsset())
        return;
    // Checked before the branches below, because the last one removes the selected weapon first
    // and would leave the character without it if the new one had no template.
    if (!WeaponData(weapon)) {
        engine::Log::Error("[characters] " + m_Character->UserId() + ": the weapon " + weapon.WeaponId() + " (asset " +
                           asset + ", series \"" + weapon.SkinSerie() + "\") is not in the catalogue; not equipped");
        return;
    }
    if (!HasArmy()) {
        PickupWeapon(weapon, weapon.IsComplement() ? 2 : GetCurrentSlotID());
    } else if (!HasComplement() && weapon.IsComplement()) {
        PickupWeapon(weapon, 2);
    } else if (m_SelectedWeapon && HasFullWeapons() && m_SelectedWeapon->IsComplement() != weapon.IsComplement()) {
        return;  // the kinds do not match
    } else {
        // RemoveWeapon returns at once while a gun slot is empty, so this branch also fills a gap
        // without taking anything away. It leaves the record and the selection alone, so the slot
        // asked for in the next line is the same one.
        if (m_SelectedWeapon) RemoveWeapon(*m_SelectedWeapon, GetCurrentSlotID());
        PickupWeapon(weapon, GetCurrentSlotID());
    }
    // A successful PickupWeapon has stored the slot it filled, and the selection follows it there.
    Select(weapon, static_cast<std::size_t>(m_SlotSelectedIndex));
}

void CharacterManager::PickupWeapon(const Weapon& weapon, std::int32_t slot) {
    const NetworkWeaponData* data = WeaponData(weapon);
    // The range test must come before the cast below: a negative slot would turn into a huge index
    // into the slot arrays.
    if (!data || slot < 0 || slot >= static_cast<std::int32_t>(kSlots)) return;
    NetworkWeaponContainer* container = SetUpWeapon(weapon, static_cast<std::size_t>(slot), *data);
    if (!container) return;
    if (kit::Inventory* inventory = m_Inventory.Get()) {
        for (const kit::ItemDefinitionAmount& entry : LoadoutEntries(weapon, *data))
            inventory->PickupItem(entry, -1, true, true);
        if (kit::Item* item = container->m_Item.Get()) inventory->EquipItem(*item, 0);
    }
    // The record changes after the object exists and the inventory has been served, so a failed
    // build leaves the record as it was.
    m_Character->ChangeWeapon(weapon, slot);
    m_SlotSelectedIndex = slot;
    // Sent without a target object. Listeners find the record and slot index already changed,
    // while the selected weapon is still the previous one until AddWeapon selects the new one.
    engine::EventBus::Execute("OnWeaponPickedUp", weapon);
}

void CharacterManager::RemoveWeapon(const Weapon& weapon, std::int32_t slot) {
    // With a free gun slot nothing needs to be replaced, so neither the items nor the event are
    // touched.
    if (m_Character->PrimaryWeapon().WeaponAsset() == "-1" || m_Character->SecondaryWeapon().WeaponAsset() == "-1")
        return;
    const NetworkWeaponData* data = WeaponData(weapon);
    if (!data) return;
    // Takes the items from the inventory and leaves the slot's entries and the record alone; the
    // PickupWeapon that follows overwrites them.
    if (kit::Inventory* inventory = m_Inventory.Get())
        for (const kit::ItemDefinitionAmount& entry : LoadoutEntries(weapon, *data))
            if (entry.m_ItemDefinition) inventory->RemoveItem(*entry.m_ItemDefinition, 0, entry.m_Amount, false);
    (void)slot;
    engine::EventBus::Execute("OnWeaponRemoved", weapon);
}

void CharacterManager::SelectWeaponOf(kit::Item& item) {
    if (!m_Character) return;
    const std::array<const Weapon*, kSlots> weapons{&m_Character->PrimaryWeapon(), &m_Character->SecondaryWeapon(),
                                                    &m_Character->ComplementWeapon()};
    // The first pass gives the item to an empty slot whose index equals its monitor id: an item
    // with id 1 goes to slot 1 if nothing is held there. The second pass runs when no slot took
    // it.
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        if (m_CurrentWeaponItem[slot] || item.m_UIMonitorID != static_cast<int>(slot)) continue;
        m_CurrentWeaponItem[slot] = &item;
        if (weapons[slot]->WeaponId() != "-1") Select(*weapons[slot], slot);
        // Set even when the record has no weapon for this slot, in which case the selected weapon
        // stays the earlier one while the index moves.
        m_SlotSelectedIndex = static_cast<std::int32_t>(slot);
        return;
    }
    // Matches by monitor id, not by object, so a different item with the same id selects that slot
    // too. The loop does not stop at a match, so the last one counts.
    for (std::size_t slot = 0; slot < kSlots; ++slot)
        if (const kit::Item* held = m_CurrentWeaponItem[slot].Get(); held && held->m_UIMonitorID == item.m_UIMonitorID)
            Select(*weapons[slot], slot);
}

void CharacterManager::OnEquipItem(kit::Item* item) {
    if (!m_AutoReloadOnEquipUnreloadedItem || !item || !IsOwnedHere()) return;
    auto* container = item->GetComponent<NetworkWeaponContainer>();
    // The cast gives null for an item that is not a shootable weapon, and such an item has no clip
    // to reload.
    auto* gun = container ? dynamic_cast<kit::ShootableWeapon*>(container->m_UsableItem.Get()) : nullptr;
    kit::CharacterLocomotion* locomotion = m_Locomotion.Get();
    if (!gun || !locomotion || gun->ClipRemaining() > 0) return;
    if (kit::Reload* reload = locomotion->GetAbility<kit::Reload>()) locomotion->TryStartAbility(*reload);
}

void CharacterManager::FillAmmo() {
    if (!m_SelectedWeapon || !m_Character) return;
    const auto shootableOf = [this](std::size_t slot) {
        kit::Item* item = m_CurrentWeaponItem[slot].Get();
        auto* container = item ? item->GetComponent<NetworkWeaponContainer>() : nullptr;
        return container ? dynamic_cast<kit::ShootableWeapon*>(container->m_UsableItem.Get()) : nullptr;
    };
    // The index is kept within 0 to 2 before it is used on the slot array.
    const auto selected = static_cast<std::size_t>(std::clamp<std::int32_t>(m_SlotSelectedIndex, 0, kSlots - 1));
    kit::ShootableWeapon* gun = shootableOf(selected);
    std::int32_t ammo = m_SelectedWeapon->Ammo();
    // If the selected slot holds no gun, as with a complement that does not shoot, the primary and
    // then the secondary is tried. The ammunition figure is taken from the same slot as the gun,
    // so the two belong together.
    if (!gun) {
        if ((gun = shootableOf(0)))
            ammo = m_Character->PrimaryWeapon().Ammo();
        else if ((gun = shootableOf(1)))
            ammo = m_Character->SecondaryWeapon().Ammo();
        else
            return;
    }
    kit::Inventory* inventory = m_Inventory.Get();
    // A gun without an ammunition item, as SetUpWeapon leaves a bot's, has no reserve to fill.
    if (!inventory || !gun->m_ConsumableItemDefinition) return;
    const int now = inventory->GetItemIdentifierAmount(*gun->m_ConsumableItemDefinition);
    // The inventory takes a difference, not a total. For a record of 30 rounds the target is 180:
    // a reserve of 50 gets 130 more, and one of 200 loses 20.
    inventory->AdjustItemIdentifierAmount(gun->m_ConsumableItemDefinition, 6 * ammo - now);
}

// --- BotCharacterManager

void BotCharacterManager::Awake() {
    m_RespawnToken = kit::Listen(&GetGameObject(), kit::events::OnRespawn, [this] { OnRespawn(); });
    FindIfUnset(*this, m_BehaviorTree);
    FindIfUnset(*this, m_Agent);
    CharacterManager::Awake();
}

void BotCharacterManager::OnDestroy() {
    engine::EventBus::Unregister(m_RespawnToken);
    // The base call has to stay, or the listener for equipped items would outlive the component.
    CharacterManager::OnDestroy();
}

// Sets a mark and no more; the tree does not run again until a respawn follows.
void BotCharacterManager::StartBehavior() { m_RestartBehaviorOnEnable = true; }

void BotCharacterManager::DisableBehavior() {
    if (engine::ai::BehaviorTree* tree = m_BehaviorTree.Get()) tree->DisableBehavior(true);
}

namespace {

// Pauses the tree at the end of this frame and brings it back at the end of the next one, so that it starts
// afresh from the respawn pose.
engine::Routine RestartTree(engine::Ref<BotCharacterManager> self) {
    co_await engine::EndOfFrame{};
    // The bot may be destroyed while the routine waits, so the reference is tested again after
    // each wait.
    if (!self || !self->m_BehaviorTree) co_return;
    self->m_BehaviorTree->DisableBehavior(true);
    co_await engine::EndOfFrame{};
    if (!self || !self->m_BehaviorTree) co_return;
    self->m_BehaviorTree->EnableBehavior();
}

}  // namespace

void BotCharacterManager::OnRespawn() {
    if (!m_RestartBehaviorOnEnable) return;
    // Cleared before the routine starts, so one StartBehavior gives one restart: with two respawns
    // after it, the second leaves the tree alone.
    m_RestartBehaviorOnEnable = false;
    StartRoutine(RestartTree(engine::Ref<BotCharacterManager>(this)));
}

}  // namespace zk
