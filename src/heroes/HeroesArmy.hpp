#pragma once
// The loadout: one character and three weapon heroes in fixed slots, shared process-wide under "army".
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/Params.hpp"
#include "heroes/Hero.hpp"

namespace zk::Zentrik {

enum class HeroArmySlot : std::int32_t {
    CHARACTER = 0,
    PRIMARY = 1,
    SECONDARY = 2,
    COMPLEMENT = 3,
};

// A guarded slot write refused the hero; what() is the exact refusal text.
class ArmySlotRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation reached a hero (an argument or a slot) that is none.
class MissingHero : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HeroesArmy : public Params {
public:
    // Stores the four heroes (none allowed) without a check: the loadout read from the backend is trusted.
    HeroesArmy(HeroPtr character, HeroPtr primary, HeroPtr secondary, HeroPtr complement);
    // All four slots none.
    static std::shared_ptr<HeroesArmy> Empty();

    [[nodiscard]] const HeroPtr& Character() const { return m_Character; }
    [[nodiscard]] const HeroPtr& Primary() const { return m_Primary; }
    [[nodiscard]] const HeroPtr& Secondary() const { return m_Secondary; }
    [[nodiscard]] const HeroPtr& Complement() const { return m_Complement; }

    // Dispatches to the slot's change operation; a value outside 0-3 changes nothing.
    void Update(HeroArmySlot slot, const HeroPtr& hero);
    // Guarded writes: a hero that does not fit throws ArmySlotRefused and the slot keeps its hero; a none
    // hero throws MissingHero; a malformed one MalformedHeroRecord.
    void ChangeCharacter(const HeroPtr& hero);
    void ChangePrimary(const HeroPtr& hero);
    void ChangeSecondary(const HeroPtr& hero);
    void ChangeComplement(const HeroPtr& hero);

    // The weapon's Asset code equals that of the primary (isPrimary) or of the secondary. Throws MissingHero
    // when the weapon or the compared slot is none.
    [[nodiscard]] bool ContainsSameWeapon(const HeroPtr& weapon, bool isPrimary) const;
    // The loadout's own hero with the weapon's id: the primary, else the secondary, else the complement
    // (returned without comparing). Throws MissingHero when the weapon or a slot it reads is none.
    [[nodiscard]] HeroPtr WeaponOf(const HeroPtr& weapon) const;
    // All four slots none.
    [[nodiscard]] bool IsEmpty() const;
    // Every hero is an NFT hero, tested character, primary, secondary, complement; the first that is not
    // ends the test. Throws MissingHero when it reaches a slot that is none.
    [[nodiscard]] bool AllNFTS() const;

private:
    HeroPtr m_Character;
    HeroPtr m_Primary;
    HeroPtr m_Secondary;
    HeroPtr m_Complement;
};

}  // namespace zk::Zentrik
