/*
 * Pairs a character with a weapon on both sides, hides an object from a player without an NFT
 * hero, and keeps loadout presets as three strings per slot. Equip and the presets write to the
 * same preference store, kept apart by the shape of their keys, such as an id with "-equip"
 * against "0main". The presets go through the replaceable storage object.
 */
#include "heroes/display/HeroEquiper.hpp"

#include <stdexcept>

#include "engine/GameObject.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/HeroesCollection.hpp"

namespace zk {

void HeroEquiper::FriendEquip(const Zentrik::HeroPtr& character, const Zentrik::HeroPtr& weapon) {
    // Checked before either side changes, so a missing hero leaves no half-made pair and Equip
    // never dereferences null.
    if (!character || !weapon) throw std::invalid_argument("[heroes] equipping needs a character and a weapon");
    character->SetEquiped(weapon);
    weapon->SetEquiped(character);
}

void HeroEquiper::Equip(const Zentrik::HeroPtr& character, const Zentrik::HeroPtr& weapon) {
    FriendEquip(character, weapon);
    Core::StoreValue(EquipKey(*character), weapon->Id());
}

void DisableNoNFT::Awake() {
    const auto heroes = SharedData<Zentrik::HeroesCollection>::Instance().GetStored(SharedDataKeys::Heroes);
    // A missing collection counts as owning no NFT hero, so the object is hidden then too.
    if (heroes)
        for (const Zentrik::HeroPtr& hero : heroes->Heroes())
            if (hero && hero->IsNFT()) return;
    GetGameObject().SetActive(false);
}

namespace {
std::string SlotKey(int slotId, const char* part) { return std::to_string(slotId) + part; }
}  // namespace

void AllStuffEquipSlot::LocalStorageData::Store(const PreconfigSlot& slot) {
    Core::StoreValue(SlotKey(slot.slotId, "complementary"), slot.idComplementaryEquip);
    Core::StoreValue(SlotKey(slot.slotId, "main"), slot.idMainEquip);
    Core::StoreValue(SlotKey(slot.slotId, "second"), slot.idSecondEquip);
}

AllStuffEquipSlot::PreconfigSlot AllStuffEquipSlot::LocalStorageData::GetDataFromKey(int slotId) const {
    return PreconfigSlot{Core::GetStoredValue<std::string>(SlotKey(slotId, "main")),
                         Core::GetStoredValue<std::string>(SlotKey(slotId, "second")),
                         Core::GetStoredValue<std::string>(SlotKey(slotId, "complementary")), slotId};
}

bool AllStuffEquipSlot::LocalStorageData::Contains(int slotId) const {
    // One key answers for the whole preset because Store writes the three together.
    return Core::HasValue(SlotKey(slotId, "complementary"));
}

void AllStuffEquipSlot::Start() {
    if (!storageData->Contains(0)) storageData->Store(PreconfigSlot{"Main", "Second", "complement", 0});
}

}  // namespace zk
