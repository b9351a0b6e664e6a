// The kit with a real character: the room server's 75-slot record of a player and its PlayerEquipped event, the
// weapon catalogue's kit definitions, the weapon objects' containers and the character kit's inventory and
// shootable weapons. And the kit names the content declares.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "characters/records/Character.hpp"
#include "characters/records/WeaponData.hpp"
#include "characters/weapons/NetworkWeaponContainer.hpp"
#include "content/KitCharacterTemplate.hpp"
#include "content/KitDeclarations.hpp"
#include "content/WeaponCatalogue.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "localbackend/rooms/match/MatchFighter.hpp"
#include "match/ServerToClientEvents.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
namespace kit = engine::kit;
namespace lb = localbackend::rooms::match;

// These tests follow a weapon from the server's record to a working kit gun. A record's series and
// definition id pick a catalogue entry, the entry's definitions build the gun, and the gun's
// container copies the record's figures onto it. Arm builds the guns with no figures from a
// record, so a test must call Configure on a container before ExpectSetUpFrom can hold. The last
// test covers the state and input names, which the fixture declares before each test body runs.
class KitCharacterTest : public testsupport::EngineFixture {
protected:
    // The base fixture goes first, and the names are declared here because the state manager and
    // the input system are reached through Get() and not passed to the characters that use them.
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        content::DeclareKitStates(kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
    }

    // A kit character whose weapon objects are networked weapon templates as the catalogue names them: each a
    // container over a shootable weapon of the entry's definition, loading the entry's ammunition.
    struct Armed {
        content::KitCharacterParts parts;
        // Indexed by slot, and null until Arm fills them. They only point at the components; the
        // game objects hold those.
        std::array<zk::NetworkWeaponContainer*, 3> containers{};
    };
    // Each entry and its weapon definition must be non-null, because both are dereferenced
    // unchecked; the test asserts this before calling. The position in the array becomes the gun's
    // slot.
    Armed Arm(const std::array<const zk::NetworkWeaponData*, 3>& data) {
        Armed armed;
        GameObject& root = GameObject::Create("Ann");
        // The root stays inactive while the guns and containers are added, so their slot,
        // ammunition and item fields are all filled before the character is switched on.
        root.SetActive(false);
        armed.parts = content::BuildKitCharacter(root);
        for (std::size_t slot = 0; slot < data.size(); ++slot) {
            auto& gun = content::AddKitItem<kit::ShootableWeapon>(
                armed.parts, data[slot]->m_WeaponDefinition.m_ItemDefinition->m_Name,
                data[slot]->m_WeaponDefinition.m_ItemDefinition);
            gun.m_SlotID = static_cast<int>(slot);
            // Null for a weapon without ammunition, such as the knife.
            gun.m_ConsumableItemDefinition = data[slot]->m_AmmoDefinition.m_ItemDefinition;
            auto& container = gun.GetGameObject().AddComponent<zk::NetworkWeaponContainer>();
            // Both fields name the same gun. Gun() later reads it back through m_UsableItem.
            container.m_Item = &gun;
            container.m_UsableItem = &gun;
            armed.containers[slot] = &container;
        }
        // Input is switched off before the root is activated, so the guns do only what the test
        // calls for.
        armed.parts.input->SetEnabled(false);
        root.SetActive(true);
        return armed;
    }

    // Works only for a container whose usable item is a shootable weapon, as Arm makes them: the
    // cast's result is dereferenced without a check.
    static kit::ShootableWeapon& Gun(const zk::NetworkWeaponContainer& c) {
        return *dynamic_cast<kit::ShootableWeapon*>(c.m_UsableItem.Get());
    }
    // Compares each figure Configure should have copied from the record. Only the use rate depends
    // on the bot flag: a fire rate of 0.3 stays 0.3 for a player and becomes 0.75 for a bot, a
    // longer wait between shots.
    static void ExpectSetUpFrom(const zk::NetworkWeaponContainer& c, const zk::Weapon& w, int slot, bool bot) {
        const kit::ShootableWeapon& gun = Gun(c);
        EXPECT_EQ(gun.m_UIMonitorID, slot);
        EXPECT_EQ(gun.m_RarityID, w.RarityId());
        EXPECT_FLOAT_EQ(gun.m_UseRate, w.FireRate() * (bot ? 2.5f : 1.0f));
        EXPECT_EQ(gun.m_ClipSize, w.ClipSize());
        EXPECT_FLOAT_EQ(gun.m_Spread, w.Accuracy());
        EXPECT_FLOAT_EQ(gun.m_CameraRecoilAccumulation, w.RecoilAccumulative());
        EXPECT_EQ(gun.m_RotationCameraRecoil.m_MinValue, w.RecoilMin());
        EXPECT_EQ(gun.m_RotationCameraRecoil.m_MaxValue, w.RecoilMax());
    }
};

TEST_F(KitCharacterTest, AServerRecordsWeaponsFindTheirKitItemsAndAnEquipEventReplacesOne) {
    const lb::MatchRules& rules = lb::MatchRules::Default();
    lb::MatchEntrant entrant;
    entrant.nickname = "Ann";
    entrant.character = {"c1", "VOLTA", "06", "", 0};
    // The third string is the asset index, which comes back from the record as the definition id:
    // 19, 13 and 11. Only the second weapon names a series, S0.
    entrant.weapons = {lb::EntrantHero{"w1", "NOVA", "19", "", 2}, lb::EntrantHero{"w2", "RUSTY", "13", "S0", 1},
                       lb::EntrantHero{"w3", "AEGIS", "11", "", 0}};
    lb::Fighter fighter = lb::PlayerFighter("u1", entrant, rules);
    zk::CharacterPtr ann = zk::Character::fromObject(lb::CharacterRecord(fighter, 1));
    ASSERT_TRUE(ann);
    // The order primary, secondary, complement sets the slots 0, 1 and 2 used below. The pointers
    // refer to what the character returns by reference, so it has to outlive them.
    const std::array<const zk::Weapon*, 3> weapons{&ann->PrimaryWeapon(), &ann->SecondaryWeapon(),
                                                   &ann->ComplementWeapon()};

    const auto catalogue = zk::WeaponSeriesBySerie(content::NetworkWeaponSeries());
    std::array<const zk::NetworkWeaponData*, 3> data{};
    for (std::size_t slot = 0; slot < 3; ++slot) {
        data[slot] = zk::FindWeaponData(catalogue, weapons[slot]->SkinSerie(), weapons[slot]->DefinitionId());
        // Fatal on purpose, since the lines below and Arm dereference the entry.
        ASSERT_NE(data[slot], nullptr) << slot;
        ASSERT_TRUE(data[slot]->m_WeaponDefinition.m_ItemDefinition);
        EXPECT_EQ(data[slot]->m_WeaponDefinition.m_ItemDefinition->m_ID, weapons[slot]->DefinitionId());
        // The flag and the definition must agree: an entry with ammunition names an item for it,
        // and one without leaves it empty.
        EXPECT_EQ(static_cast<bool>(data[slot]->m_AmmoDefinition.m_ItemDefinition), data[slot]->m_WithAmmo);
    }
    // One definition per weapon whatever the series: the S0 pistol and the SX one are the same item.
    EXPECT_EQ(data[1]->m_WeaponDefinition.m_ItemDefinition,
              zk::FindWeaponData(catalogue, "SX", 13)->m_WeaponDefinition.m_ItemDefinition);
    EXPECT_FALSE(data[2]->m_WithAmmo);  // the knife

    Armed armed = Arm(data);
    kit::Inventory& inventory = *armed.parts.inventory;
    for (std::size_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        armed.containers[slot]->Configure(*weapons[slot], static_cast<int>(slot), ann->IsBot());
        ExpectSetUpFrom(*armed.containers[slot], *weapons[slot], static_cast<int>(slot), false);
        for (const kit::ItemDefinitionAmount& entry : data[slot]->LoadoutEntries(weapons[slot]->Ammo()))
            ASSERT_TRUE(inventory.PickupItem(entry, -1, true));
        // The loadout must leave exactly one of the weapon itself, however many rounds came with
        // it.
        EXPECT_EQ(inventory.GetItemIdentifierAmount(weapons[slot]->DefinitionId()), 1);
    }
    // The sniper rifle's ammunition is the record's, and a reload takes a clip of it.
    kit::ShootableWeapon& sniper = Gun(*armed.containers[0]);
    const int ammo = weapons[0]->Ammo();
    // The reload checks need at least one full clip in reserve. With 10 rounds and a clip of 5,
    // for instance, the gun would hold 5 and the inventory keep 5.
    ASSERT_GE(ammo, weapons[0]->ClipSize());
    EXPECT_EQ(inventory.GetItemIdentifierAmount(*sniper.m_ConsumableItemDefinition), ammo);
    sniper.ReloadItem();
    EXPECT_EQ(sniper.ClipRemaining(), weapons[0]->ClipSize());
    EXPECT_EQ(inventory.GetItemIdentifierAmount(*sniper.m_ConsumableItemDefinition), ammo - weapons[0]->ClipSize());

    // The server hands Ann a shotgun: its PlayerEquipped names the weapon by asset, which is its definition id.
    std::optional<lb::HeldWeapon> shotgun = lb::PickedWeapon("w9", "16", 1200, rules);
    ASSERT_TRUE(shotgun);
    // The payload is written by the room server's code and read by the client's, so a field the
    // two disagree on shows up here.
    auto event = zk::PlayerEquipped::Read(lb::EquippedPayload(fighter, *shotgun, "1200"));
    ASSERT_TRUE(event);
    // The event carries loose values, so the weapon is rebuilt from them in the constructor's
    // order.
    const zk::Weapon picked(event->m_WeaponId, event->m_WeaponName, event->m_WeaponAsset, "", event->m_Ammo,
                            event->m_ClipSize, event->m_FireRate, event->m_RecoilMin, event->m_RecoilMax,
                            event->m_RecoilAccumulative, event->m_Accuracy, event->m_RarityId, event->m_DefinitionId);
    const zk::NetworkWeaponData* shotgunData = zk::FindWeaponData(catalogue, picked.SkinSerie(), picked.DefinitionId());
    ASSERT_NE(shotgunData, nullptr);
    EXPECT_EQ(shotgunData->m_WeaponDefinition.m_ItemDefinition->m_ID, 16);
    EXPECT_EQ(shotgunData->m_AddressableKey, "Weapons/SX/SX_16_ShotGun");
    // Set up as a bot's would be: a bot fires slower than its record says.
    armed.containers[0]->Configure(picked, 0, true);
    // The container still holds the gun that was the sniper rifle; Configure overwrote its figures
    // in place.
    ExpectSetUpFrom(*armed.containers[0], picked, 0, true);
    // The same gun was loaded with a full sniper clip above, and what is left in it may not exceed
    // the shotgun's clip size.
    EXPECT_LE(sniper.ClipRemaining(), picked.ClipSize());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(KitCharacterTest, AContainerWithoutItsPartsSaysSoAndSetsUpWhatItHas) {
    GameObject& loose = GameObject::Create("Loose weapon");
    auto& container = loose.AddComponent<zk::NetworkWeaponContainer>();
    // In constructor order the numbers are 10 rounds, a clip of 5, a fire rate of 0.3,
    // accumulative recoil 0, accuracy 1, rarity 2 and definition id 19.
    const zk::Weapon w("w1", "NOVA", "19", "", 10, 5, 0.3f, {}, {}, 0, 1, 2, 19);
    container.Configure(w, 1, false);
    EXPECT_TRUE(Logged("[characters] the weapon 'Loose weapon' has no item to set up from weapon w1"));
}

TEST_F(KitCharacterTest, EveryStateAndActionTheMatchUsesIsDeclaredSoNoneIsRefused) {
    GameObject& hero = GameObject::Create("Hero");
    for (const char* state : content::KitStateNames()) {
        EXPECT_TRUE(kit::StateManager::Get().IsDefined(state)) << state;
        // States are never switched off again, so each one must become active alongside those
        // before it.
        kit::StateManager::SetState(&hero, state, true);
        EXPECT_TRUE(kit::StateManager::IsStateActive(&hero, state)) << state;
    }
    // The names the kit's parts and the match's components read by, as they write them.
    auto& input = hero.AddComponent<kit::PlayerInput>();
    // The values read are thrown away; what counts is that no lookup logs an error, which is
    // checked after the loop.
    for (const char* name : {"Horizontal",
                             "Vertical",
                             "Mouse X",
                             "Mouse Y",
                             "Fire1",
                             "Fire2",
                             "Jump",
                             "Reload",
                             "Crouch",
                             "Change Speeds",
                             "Full Speed",
                             "Dash",
                             "Interact",
                             "Respawn",
                             "Emote",
                             "Switch Camera Target",
                             "ToggleZoom",
                             "Settings",
                             "PlayerBoard",
                             "Deploy",
                             "UltimateCharacter",
                             "UltimateWeapon",
                             "Equip_First_Item",
                             "Unlock_Cursor"})
        (void)input.GetButton(name);
    // Has to come before the undeclared state below, which is refused on purpose with a logged
    // message.
    EXPECT_TRUE(Errors().empty());
    // The map's ids are the asset's.
    for (const auto& [id, name] : {std::pair{0, "Horizontal"}, std::pair{5, "Mouse_X"}, std::pair{45, "Full_Speed"},
                                   std::pair{55, "Switch_Camera_Target"}, std::pair{32, "Toggle_Item_Equip"}}) {
        // Looks up by id, where the names are spelled with underscores: id 5 is "Mouse_X", while
        // the list above reads "Mouse X".
        const engine::InputAction* action = engine::InputSystem::Get().FindAction(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_EQ(action->name, name);
    }
    EXPECT_EQ(engine::InputSystem::Get().FindAction("Mouse_Y")->type, engine::InputActionType::Axis);
    // A name nobody declared is still refused, once.
    kit::StateManager::SetState(&hero, "NoSuchState", true);
    EXPECT_TRUE(Logged("no state named \"NoSuchState\""));
}

}  // namespace
