#pragma once
// The hub on every match character's root object: its record, and the switches the match flow uses to hold a
// character still and let it play, to kill, revive and respawn it. The networked character
// (NetworkCharacterManager) fills the record when the room service creates the object and registers the hub
// with the spawner. The hub also builds the character's three weapon slots (primary 0, secondary 1,
// complement 2) from the record's weapons and the weapon catalogue. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/records/Character.hpp"
#include "characters/records/WeaponData.hpp"
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/items/ItemDefinition.hpp"

namespace engine {
namespace rooms {
class NetworkView;
}
namespace ai {
class BehaviorTree;
}
namespace kit {
class CharacterLocomotion;
class CharacterRespawner;
class DeathmatchAgent;
class Inventory;
class Item;
class PlayerInput;
}  // namespace kit
}  // namespace engine

namespace zk {

class NetworkWeaponContainer;

class CharacterManager : public engine::Behaviour {
public:
    enum class SlotType : std::int32_t { PRIMARY = 0, SECONDARY = 1, COMPLEMENT = 2 };
    static constexpr std::size_t kSlots = 3;

    // Makes the weapon object of a catalogue entry under the parent and answers its container (nullptr when it
    // cannot). The character templates set it; without it the hub builds no weapons.
    using WeaponBuilder = std::function<NetworkWeaponContainer*(const NetworkWeaponData&, engine::GameObject& parent)>;

    // The character's match record; set by Initialize, before the hub is registered.
    CharacterPtr m_Character;
    // Designer-set: the point whose distance to a hit point sets the hit multiplier.
    engine::Ref<engine::Transform> m_CriticalPoint;
    // Designer-set: the kit parts of the same character (found on the object when left empty).
    engine::Ref<engine::kit::CharacterLocomotion> m_Locomotion;
    engine::Ref<engine::kit::CharacterRespawner> m_Respawner;
    engine::Ref<engine::kit::Inventory> m_Inventory;
    engine::Ref<engine::kit::PlayerInput> m_PlayerInput;
    engine::Ref<engine::rooms::NetworkView> m_View;
    // Designer-set: where weapon objects go, the weapon catalogue per skin series, and the weapon maker.
    engine::Ref<engine::GameObject> m_WeaponParent;
    std::vector<NetworkWeaponDataSerieCollection> m_NetworkWeaponDataSerieCollections;
    WeaponBuilder m_WeaponBuilder;

    [[nodiscard]] engine::GameObject& CharacterObject() const { return GetGameObject(); }
    [[nodiscard]] const CharacterPtr& Character() const { return m_Character; }
    [[nodiscard]] bool IsBot() const { return m_Character && m_Character->IsBot(); }
    [[nodiscard]] bool IsDead() const { return m_Dead; }
    [[nodiscard]] virtual bool IsDeath() const { return m_Dead; }
    [[nodiscard]] bool IsStopped() const { return m_Stopped; }
    [[nodiscard]] bool WeaponsLoaded() const { return m_WeaponsLoaded; }
    [[nodiscard]] bool CanDeployNow() const { return m_CanDeploy; }
    [[nodiscard]] engine::Transform* CriticalPoint() const { return m_CriticalPoint.Get(); }
    // This client drives the character: its view is this client's, or it is not networked (no view id).
    [[nodiscard]] bool IsOwnedHere() const;

    // Keeps the record, scales the object, builds the weapon slots, raises "OnCharacterInitialized"(user id)
    // on the object, names the object after the nickname once, and turns the player input on only for the
    // local player's own character.
    virtual void Initialize(CharacterPtr character);

    // Unless stopped (and not forced): motor acceleration (speed, 0, speed), jump and use abilities on.
    // The stopped mark stays. Nothing without a locomotion.
    void Play(bool force);
    // Motor acceleration zero, jump and use off; the stopped mark as it was.
    void Pause();
    // Pause, and marked stopped.
    void Stop();
    // Pause, effects stopped, marked dead, locomotion off, the record's health and shield 0.
    void Death();
    // Clears the death flag only.
    void Revive();
    void SetDead(bool dead) { m_Dead = dead; }
    // Play(false), the respawner's respawn (at its start pose), locomotion on only where this client owns the
    // character, health to its maximum, weapons set up again, death flag cleared.
    virtual void Respawn();
    // The same at the pose.
    virtual void Respawn(engine::Vector3 position, engine::Quaternion rotation);
    // Lets the character's deployer deploy it (airborne starts).
    virtual void CanDeploy();
    // Nothing in the hub of a player; see BotCharacterManager.
    virtual void StartBehavior() {}
    virtual void DisableBehavior() {}

    // --- Weapons.
    [[nodiscard]] bool HasArmy() const;
    [[nodiscard]] const std::string& SelectedWeaponID() const { return m_SelectedWeaponId; }
    [[nodiscard]] const std::optional<Weapon>& SelectedWeapon() const { return m_SelectedWeapon; }
    [[nodiscard]] std::int32_t SlotSelectedIndex() const { return m_SlotSelectedIndex; }
    [[nodiscard]] bool HasComplement() const;
    // The primary or the secondary is not empty.
    [[nodiscard]] bool HasFullWeapons() const;
    // The weapon object of each slot (empty for an empty slot).
    [[nodiscard]] std::array<engine::GameObject*, kSlots> CurrentWeapons() const;
    // The slot a new weapon replaces: 0 without a selection or an empty primary, 1 with an empty secondary,
    // else the selected weapon's slot.
    [[nodiscard]] std::int32_t GetCurrentSlotID() const;
    // COMPLEMENT: slot 2 holds no item; the others: slot 0 or slot 1 holds none.
    [[nodiscard]] bool CanPickup(SlotType slot) const;
    // A weapon the server hands out (PlayerEquipped): nothing when the character holds its asset already or
    // the kinds (complement or not) do not match; else it goes into its slot (replacing the selected weapon
    // when the slots are full), is equipped and becomes the selected weapon. A weapon the catalogue lacks is
    // one error line and changes nothing.
    void AddWeapon(const Weapon& weapon);
    // The ammo pick-up: the selected gun's (else the first gun's) reserve becomes six times its record's ammo.
    void FillAmmo();
    // The kit equips this item: an empty slot of its UI monitor id takes it; the record's weapon of the slot
    // that holds it (or took it) becomes the selected weapon (an empty record slot selects nothing new).
    void SelectWeaponOf(engine::kit::Item& item);

protected:
    // Creation, once, when the object is first active: finds the kit parts left unset.
    void Awake() override;
    // Destruction: stops listening to the inventory.
    void OnDestroy() override;
    // "OnInventoryEquipItem": the auto reload.
    void OnEquipItem(engine::kit::Item* item);

    // Builds (or reuses) each slot's weapon object, sets the inventory's default loadout to the slots'
    // entries, loads it and equips the first weapon. Marks weapons loaded.
    void ConfigureWeapons();
    // The catalogue entry of a weapon (its series and definition id); nullptr when there is none.
    const NetworkWeaponData* WeaponData(const Weapon& weapon);
    // Builds the weapon's object once per definition id (reused later), sets it up from the record and puts
    // it in the slot's lists.
    NetworkWeaponContainer* SetUpWeapon(const Weapon& weapon, std::size_t slot, const NetworkWeaponData& data);
    // The inventory entries of a weapon: the weapon, and its ammunition for a player.
    [[nodiscard]] std::vector<engine::kit::ItemDefinitionAmount> LoadoutEntries(const Weapon& weapon,
                                                                                const NetworkWeaponData& data) const;
    void PickupWeapon(const Weapon& weapon, std::int32_t slot);
    void RemoveWeapon(const Weapon& weapon, std::int32_t slot);
    void Select(const Weapon& weapon, std::size_t slot);

    bool m_Dead = false;
    bool m_Stopped = false;
    bool m_CanDeploy = false;
    bool m_WeaponsLoaded = false;
    bool m_NameSetted = false;
    // Designer-set: an equipped gun with an empty clip starts reloading (where this client drives it).
    bool m_AutoReloadOnEquipUnreloadedItem = true;
    engine::EventToken m_EquipToken = 0;
    std::string m_SelectedWeaponId;
    std::optional<Weapon> m_SelectedWeapon;
    std::int32_t m_SlotSelectedIndex = 0;
    std::map<std::string, NetworkWeaponDataSerieCollection> m_SeriesBySerie;
    std::array<engine::Ref<engine::GameObject>, kSlots> m_CurrentWeapons;
    std::array<engine::Ref<engine::kit::Item>, kSlots> m_CurrentWeaponItem;
    // Weapon objects made for this character, by item definition id; made once, reused by every set-up.
    std::map<std::int32_t, engine::Ref<NetworkWeaponContainer>> m_UsedWeaponsDictionary;

private:
    void SetAbilities(bool enabled);
};

class BotCharacterManager : public CharacterManager {
public:
    // Designer-set: the bot's tree and agent (found on the object when left empty).
    engine::Ref<engine::ai::BehaviorTree> m_BehaviorTree;
    engine::Ref<engine::kit::DeathmatchAgent> m_Agent;

    [[nodiscard]] bool RestartBehaviorOnEnable() const { return m_RestartBehaviorOnEnable; }
    // Its behaviour tree restarts at the character's next "OnRespawn".
    void StartBehavior() override;
    // Disables its behaviour tree in pause mode.
    void DisableBehavior() override;

protected:
    // Creation, once: listens to its own "OnRespawn", then the hub's creation.
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    void OnRespawn();
    engine::EventToken m_RespawnToken = 0;
    bool m_RestartBehaviorOnEnable = false;
};

}  // namespace zk
