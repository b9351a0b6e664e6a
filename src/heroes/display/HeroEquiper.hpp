#pragma once
// Older loadout pieces the older screens still reach: the static equip routines, the loadout preset store over
// the preference store, the object hidden from players without NFT heroes, and the notification base.
#include <map>
#include <memory>
#include <string>

#include "framework/Core.hpp"
#include "heroes/Hero.hpp"

namespace zk {

class HeroEquiper {
public:
    // Pairs the two heroes, then stores the weapon's id under the character's id + "-equip". Throws
    // std::invalid_argument when either hero is missing.
    static void Equip(const Zentrik::HeroPtr& character, const Zentrik::HeroPtr& weapon);
    // The pairing alone, nothing stored.
    static void FriendEquip(const Zentrik::HeroPtr& character, const Zentrik::HeroPtr& weapon);
    static void Unequip(const Zentrik::HeroPtr& /*hero*/) {}

    // The preference key of a character's equipped weapon.
    static std::string EquipKey(const Zentrik::Hero& character) { return character.Id() + "-equip"; }
};

// Hides its own object when the player owns no NFT hero (none in the shared "heroes" collection).
class DisableNoNFT : public Core {
protected:
    // Once, when the object is first active.
    void Awake() override;
};

// Notifications of profile and team changes for subclasses; nothing derives from it yet.
class DataCallback : public Core {
public:
    virtual void OnProfile() {}
    virtual void OnTeam() {}
};

class AllStuffEquipSlot : public Core {
public:
    struct PreconfigSlot {
        std::string idMainEquip;
        std::string idSecondEquip;
        std::string idComplementaryEquip;
        int slotId = 0;
    };

    struct ExtractParamsForSlots {
        std::string idMainEquip;
        std::string idSecondEquip;
        std::string idComplementaryEquip;
    };

    class Storage {
    public:
        virtual ~Storage() = default;
        virtual void Store(const PreconfigSlot& slot) = 0;
        [[nodiscard]] virtual PreconfigSlot GetDataFromKey(int slotId) const = 0;
        [[nodiscard]] virtual bool Contains(int slotId) const = 0;
    };

    // Over the preference store: N + "main", N + "second", N + "complementary" for slot N.
    class LocalStorageData : public Storage {
    public:
        void Store(const PreconfigSlot& slot) override;
        [[nodiscard]] PreconfigSlot GetDataFromKey(int slotId) const override;
        // The complementary key exists.
        [[nodiscard]] bool Contains(int slotId) const override;
    };

    // Where presets go; the preference store unless a scene sets another.
    std::shared_ptr<Storage> storageData = std::make_shared<LocalStorageData>();
    std::map<int, PreconfigSlot> slots;  // not used

    void Save(const PreconfigSlot& slot) { storageData->Store(slot); }
    [[nodiscard]] PreconfigSlot GetPreconfig(int slotId) const { return storageData->GetDataFromKey(slotId); }
    void CreatePreconfig(const std::string& /*idMain*/, const std::string& /*idSecondary*/,
                         const std::string& /*idComplement*/) {}
    void OverridePreconfig(const std::string& /*idMain*/, const std::string& /*idSecondary*/,
                           const std::string& /*idComplement*/, int /*slotId*/) {}

protected:
    // Before the first update: a fresh install gets the slot-0 preset "Main", "Second", "complement".
    void Start() override;
};

}  // namespace zk
