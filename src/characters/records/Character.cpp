/*
 * Decodes a slot list into a character record, applies damage, healing, death and weapon changes
 * to it, and can write it out again. fromObject checks the list's shape first, then reads the
 * three weapons through WeaponAt and builds the record. The changing methods work directly on the
 * stored health and shield, and health above 0 is what counts as alive. ToObject writes another
 * slot order, so its result is not input for fromObject.
 */
#include "characters/records/Character.hpp"

#include <utility>

#include "characters/records/CharacterRecordLayout.hpp"
#include "heroes/DecimalText.hpp"
#include "match/PayloadValues.hpp"

namespace zk {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;
using namespace payload;
namespace S = CharacterSlot;

namespace {

// The decoder takes slots past the layout (only the room event refuses them).
constexpr PayloadShape kRecordShape{0, "character record", kCharacterRecordElements};

// Two ways of addressing are mixed here: S::Weapon(slot, field) finds a field within one weapon's
// block, while S::Name + slot steps through three neighbouring slots that hold the same field for
// each weapon. A field moved from one scheme to the other needs its expression changed too.
Weapon WeaponAt(const RoomArray& d, std::size_t slot) {
    return Weapon(StringAt(d, S::Weapon(slot, S::WeaponId)), StringAt(d, S::WeaponName + slot),
                  StringAt(d, S::Weapon(slot, S::WeaponAsset)), StringAt(d, S::WeaponSkin + slot),
                  IntAt(d, S::Weapon(slot, S::Ammo)), IntAt(d, S::ClipSize + slot),
                  FloatAt(d, S::Weapon(slot, S::FireRate)), Vector3At(d, S::Weapon(slot, S::RecoilMin)),
                  Vector3At(d, S::Weapon(slot, S::RecoilMax)), FloatAt(d, S::Weapon(slot, S::RecoilAccumulative)),
                  FloatAt(d, S::Accuracy + slot), IntAt(d, S::RarityId + slot), IntAt(d, S::DefinitionId + slot));
}

}  // namespace

// Values are stored as given, with no capping of health or shield to their maximums. The
// category's type is written with zk:: because the accessor of the same name hides it inside the
// class.
Character::Character(std::string userId, std::string nickname, std::int32_t level, std::int32_t team,
                     std::string characterAsset, std::string characterSkin, float health, float maxHealth, float shield,
                     float maxShield, float speed, Weapon primaryWeapon, Weapon secondaryWeapon,
                     Weapon complementWeapon, bool isBot, bool verified, zk::RankedCategory rankedCategory, float scale,
                     std::string characterAssetObject, std::int32_t hashedUserId, std::string formattedHealth,
                     std::string formattedShield)
    : m_UserId(std::move(userId)),
      m_Nickname(std::move(nickname)),
      m_Level(level),
      m_Team(team),
      m_CharacterAsset(std::move(characterAsset)),
      m_CharacterSkin(std::move(characterSkin)),
      m_Health(health),
      m_MaxHealth(maxHealth),
      m_Shield(shield),
      m_MaxShield(maxShield),
      m_Speed(speed),
      m_PrimaryWeapon(std::move(primaryWeapon)),
      m_SecondaryWeapon(std::move(secondaryWeapon)),
      m_ComplementWeapon(std::move(complementWeapon)),
      m_IsBot(isBot),
      m_Verified(verified),
      m_RankedCategory(rankedCategory),
      m_Scale(scale),
      m_CharacterAssetObject(std::move(characterAssetObject)),
      m_HashedUserId(hashedUserId),
      m_FormattedHealth(std::move(formattedHealth)),
      m_FormattedShield(std::move(formattedShield)) {}

CharacterPtr Character::fromObject(const RoomArray& d) {
    if (std::optional<std::string> fault = PayloadFault(kRecordShape, d))
        throw MalformedCharacterRecord("the character record " + *fault);
    // The weapons first, then the character.
    Weapon primary = WeaponAt(d, 0);
    // Separate locals fix the reading order, since C++ does not define the order in which call
    // arguments are evaluated.
    Weapon secondary = WeaponAt(d, 1);
    Weapon complement = WeaponAt(d, 2);
    return std::make_shared<Character>(
        StringAt(d, S::UserId), StringAt(d, S::Nickname), IntAt(d, S::Level), IntAt(d, S::Team),
        StringAt(d, S::CharacterAsset), StringAt(d, S::CharacterSkin), FloatAt(d, S::Health), FloatAt(d, S::MaxHealth),
        FloatAt(d, S::Shield), FloatAt(d, S::MaxShield), FloatAt(d, S::Speed), std::move(primary), std::move(secondary),
        std::move(complement), BoolAt(d, S::IsBot), BoolAt(d, S::Verified),
        static_cast<zk::RankedCategory>(IntAt(d, S::RankedCategory)), FloatAt(d, S::Scale),
        StringAt(d, S::CharacterAssetObject), IntAt(d, S::HashedUserId), StringAt(d, S::FormattedHealth),
        StringAt(d, S::FormattedShield));
}

std::string Character::BuildCharacterAssetObject(const std::string& asset) {
    std::optional<std::int32_t> value = Zentrik::TryParseInt32(asset);
    if (!value) throw MalformedCharacterRecord("the character asset \"" + asset + "\" is not a decimal integer");
    // Widened to 64 bits before adding, so 2147483647 gives 2147483648 instead of overflowing.
    // Padding only fills up to two digits: "9" gives "10" and "99" gives "100".
    return Zentrik::PadLeftZeros(std::to_string(static_cast<std::int64_t>(*value) + 1), 2);
}

void Character::Damage(float amount) {
    // With shield 50, an amount of 80 leaves the shield at -30 and health untouched. The next hit
    // finds no positive shield, so it lowers health and resets the shield to 0.
    if (m_Shield > 0) {
        m_Shield -= amount;
        return;
    }
    m_Health -= amount;
    m_Shield = 0;
    if (m_Health <= 0) m_Health = 0;
}

void Character::Heal(float health, float shield) {
    // A shield that Damage left below 0 uses up part of the heal: -30 plus 50 gives 20. Only the
    // upper ends are capped.
    m_Shield += shield;
    m_Health += health;
    if (m_Shield > m_MaxShield) m_Shield = m_MaxShield;
    if (m_Health > m_MaxHealth) m_Health = m_MaxHealth;
}

void Character::Heal() { m_Health = m_MaxHealth; }

void Character::Die() {
    m_Health = 0;
    m_Shield = 0;
}

void Character::ChangeWeapon(const Weapon& weapon, std::int32_t slot) {
    switch (slot) {
        case 0:
            m_PrimaryWeapon = weapon;
            break;
        case 1:
            m_SecondaryWeapon = weapon;
            break;
        case 2:
            m_ComplementWeapon = weapon;
            break;
        default:
            break;
    }
}

RoomArray Character::ToObject() const {
    RoomArray d;
    // 11 slots for the character, 3 x 11 for the weapons, 2 for bot and scale, and 5 groups of 3:
    // 61.
    d.reserve(61);
    d.insert(d.end(), {RoomValue{m_UserId}, RoomValue{m_Nickname}, RoomValue{m_Level}, RoomValue{m_Team},
                       RoomValue{m_CharacterAsset}, RoomValue{m_CharacterSkin}, RoomValue{m_Health},
                       RoomValue{m_MaxHealth}, RoomValue{m_Shield}, RoomValue{m_MaxShield}, RoomValue{m_Speed}});
    const Weapon* weapons[] = {&m_PrimaryWeapon, &m_SecondaryWeapon, &m_ComplementWeapon};
    for (const Weapon* w : weapons) {
        d.insert(d.end(), {RoomValue{w->WeaponId()}, RoomValue{w->WeaponName()}, RoomValue{w->WeaponAsset()},
                           RoomValue{w->Ammo()}, RoomValue{w->ClipSize()}, RoomValue{w->FireRate()},
                           RoomValue{w->RecoilMin()}, RoomValue{w->RecoilMax()}, RoomValue{w->RecoilAccumulative()},
                           RoomValue{w->Accuracy()}, RoomValue{w->RarityId()}});
    }
    d.emplace_back(m_IsBot);
    d.emplace_back(m_Scale);
    // From here each field is written for all three weapons in turn, primary first. The asset and
    // name appear a second time, after their places in the weapon blocks above.
    for (const Weapon* w : weapons) d.emplace_back(w->DefinitionId());
    for (const Weapon* w : weapons) d.emplace_back(w->IsComplement());
    for (const Weapon* w : weapons) d.emplace_back(w->RarityName());
    for (const Weapon* w : weapons) d.emplace_back(w->WeaponAsset());
    for (const Weapon* w : weapons) d.emplace_back(w->WeaponName());
    return d;
}

}  // namespace zk
