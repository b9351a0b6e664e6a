/*
 * Holds four hero slots and guards writes to them by hero kind. Update picks the change operation
 * for a slot; each of those tests the hero first and assigns last, so a throw leaves the loadout
 * as it was. The constructor and Empty bypass these tests, so a slot can be none, and the queries
 * go through Require when they must read a hero.
 */
#include "heroes/HeroesArmy.hpp"

#include <utility>

namespace zk::Zentrik {

namespace {

// The reference points into the hero that the caller's pointer holds, so it must not outlive that
// pointer. The second argument completes the error text, as in "the loadout's primary is none".
const Hero& Require(const HeroPtr& hero, const char* what) {
    if (!hero) throw MissingHero(std::string("[heroes] the loadout's ") + what + " is none");
    return *hero;
}

bool IsWeapon(const Hero& hero) { return !hero.IsCharacter() && !hero.IsComplement(); }

}  // namespace

HeroesArmy::HeroesArmy(HeroPtr character, HeroPtr primary, HeroPtr secondary, HeroPtr complement)
    : m_Character(std::move(character)),
      m_Primary(std::move(primary)),
      m_Secondary(std::move(secondary)),
      m_Complement(std::move(complement)) {}

std::shared_ptr<HeroesArmy> HeroesArmy::Empty() {
    return std::make_shared<HeroesArmy>(nullptr, nullptr, nullptr, nullptr);
}

void HeroesArmy::Update(HeroArmySlot slot, const HeroPtr& hero) {
    switch (slot) {
        case HeroArmySlot::CHARACTER:
            ChangeCharacter(hero);
            break;
        case HeroArmySlot::PRIMARY:
            ChangePrimary(hero);
            break;
        case HeroArmySlot::SECONDARY:
            ChangeSecondary(hero);
            break;
        case HeroArmySlot::COMPLEMENT:
            ChangeComplement(hero);
            break;
    }
}

void HeroesArmy::ChangeCharacter(const HeroPtr& hero) {
    if (!Require(hero, "new character").IsCharacter()) throw ArmySlotRefused("Changed character are not character");
    m_Character = hero;
}

void HeroesArmy::ChangePrimary(const HeroPtr& hero) {
    if (!IsWeapon(Require(hero, "new primary"))) throw ArmySlotRefused("Changed weapon are not weapon");
    m_Primary = hero;
}

void HeroesArmy::ChangeSecondary(const HeroPtr& hero) {
    if (!IsWeapon(Require(hero, "new secondary"))) throw ArmySlotRefused("Changed weapon are not weapon");
    m_Secondary = hero;
}

void HeroesArmy::ChangeComplement(const HeroPtr& hero) {
    const Hero& candidate = Require(hero, "new complement");
    // A hero that reports both kinds is refused here and by IsWeapon, so the character slot is the
    // one place that takes it.
    if (candidate.IsCharacter() || !candidate.IsComplement()) throw ArmySlotRefused("Changed weapon are not weapon");
    m_Complement = hero;
}

bool HeroesArmy::ContainsSameWeapon(const HeroPtr& weapon, bool isPrimary) const {
    // The compared slot is resolved before the argument is checked: when both are none, the error
    // names the slot.
    const Hero& compared = isPrimary ? Require(m_Primary, "primary") : Require(m_Secondary, "secondary");
    return Require(weapon, "weapon to compare").Asset() == compared.Asset();
}

HeroPtr HeroesArmy::WeaponOf(const HeroPtr& weapon) const {
    const std::string& id = Require(weapon, "weapon to find").Id();
    if (Require(m_Primary, "primary").Id() == id) return m_Primary;
    if (Require(m_Secondary, "secondary").Id() == id) return m_Secondary;
    // Reached by elimination, with no Require: the result may be none, or a hero whose id differs
    // from the one asked for.
    return m_Complement;
}

bool HeroesArmy::IsEmpty() const { return !m_Character && !m_Primary && !m_Secondary && !m_Complement; }

bool HeroesArmy::AllNFTS() const {
    // The && chain stops at the first false, so a character that is not an NFT hero gives false
    // even if the later slots are none.
    return Require(m_Character, "character").IsNFT() && Require(m_Primary, "primary").IsNFT() &&
           Require(m_Secondary, "secondary").IsNFT() && Require(m_Complement, "complement").IsNFT();
}

}  // namespace zk::Zentrik
