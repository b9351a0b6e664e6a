/*
 * Builds the server's fighters for players and bots from the match rules, and turns them into the
 * arrays that clients receive. A fighter's loadout is filled once; arming copies it into the
 * current slots and the list of held weapons, both at creation and at each respawn. The record and
 * the equip payload are positional, so the order and type of their values are part of the
 * protocol. Weapons refer to their rules by pointer, so those rules must outlive the fighters.
 */
#include "localbackend/rooms/match/MatchFighter.hpp"

#include <algorithm>
#include <charconv>

#include "characters/records/CharacterRecordLayout.hpp"

namespace localbackend::rooms::match {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;
namespace Slot = zk::CharacterSlot;

namespace {

// The whole text must be a number that fits: "07" gives 7, while "", "7x", "+7" and "2147483648"
// give nothing.
std::optional<std::int32_t> Decimal(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The model code: the asset read as a decimal integer, plus one, in at least two digits.
std::string AssetObject(const std::string& asset) {
    // "07" gives "08" and "09" gives "10"; text that is no number counts as 0 and gives "01". The
    // sum is taken in 64 bits so that the largest 32-bit value does not overflow.
    std::string next = std::to_string(static_cast<std::int64_t>(Decimal(asset).value_or(0)) + 1);
    return next.size() < 2 ? "0" + next : next;
}

HeldWeapon LoadoutWeapon(const EntrantHero& hero, const MatchRules& rules) {
    HeldWeapon w;
    if (hero.id.empty()) return w;  // an empty slot
    w.id = hero.id;
    w.name = hero.name;
    w.asset = hero.asset;
    w.skin = hero.skin;
    w.rarityId = hero.rarityId;
    // May be null for an asset the rules do not know; CharacterRecord and EquippedPayload then use
    // default values.
    w.rules = rules.Weapon(hero.asset);
    return w;
}

void SetVitals(Fighter& f, const CharacterRules& c) {
    f.vitals = Vitals{c.health, c.health, c.shield, c.shield};
    f.speed = c.speed;
    f.scale = c.scale;
}

// Slots keep their positions, empty ones included, while held lists only real weapons. An id of
// "-1" marks an empty slot.
void Arm(Fighter& f) {
    f.slots = f.loadout;
    f.held.clear();
    for (const HeldWeapon& w : f.loadout)
        if (w.id != "-1") f.held.push_back(w);
}

}  // namespace

// -1 when the asset is empty or not a decimal number.
std::int32_t HeldWeapon::DefinitionId() const { return Decimal(asset).value_or(-1); }

// The pointer leads into held, so it is good only until that list changes, as it does in Respawn.
const HeldWeapon* Fighter::Holding(const std::string& weaponId) const {
    for (const HeldWeapon& w : held)
        if (w.id == weaponId) return &w;
    return nullptr;
}

// Weapons picked up during the last life are lost, since arming rebuilds the slots and the held
// list from the loadout. Health returns to its maximum; the shield value is not touched here.
void Fighter::Respawn() {
    alive = true;
    respawnGranted = false;
    respawnLeft = 0;
    outsideOlderStorm = false;
    magazines.clear();  // the loadout comes back with full clips
    vitals.health = vitals.maxHealth;
    Arm(*this);
}

Fighter PlayerFighter(const std::string& userId, const MatchEntrant& entrant, const MatchRules& rules) {
    Fighter f;
    f.userId = userId;
    f.nickname = entrant.nickname;
    f.level = entrant.level;
    f.verified = entrant.verified;
    f.rankedCategory = entrant.rankedCategory;
    f.characterAsset = entrant.character.asset;
    f.characterSkin = entrant.character.skin;
    SetVitals(f, rules.Character(f.characterAsset));
    for (std::size_t i = 0; i < f.loadout.size(); ++i) f.loadout[i] = LoadoutWeapon(entrant.weapons[i], rules);
    Arm(f);
    return f;
}

Fighter BotFighter(const std::string& userId, int index, const MatchRules& rules) {
    const BotRules& b = rules.bots;
    Fighter f;
    f.userId = userId;
    f.bot = true;
    // Wraps around the list: with 5 names, index 7 takes the one at position 2. The list must not
    // be empty, which the callers below test first.
    auto pick = [index](const auto& list) { return list[static_cast<std::size_t>(index) % list.size()]; };
    f.nickname = b.nicknames.empty() ? userId : pick(b.nicknames);
    f.level = b.level;
    f.characterAsset = b.characters.empty() ? "00" : pick(b.characters);
    SetVitals(f, rules.Character(f.characterAsset));
    for (std::size_t i = 0; i < f.loadout.size(); ++i) {
        const WeaponRules* w = rules.Weapon(b.weapons[i]);
        // An unknown weapon leaves its slot empty, and the others keep their numbers: without slot
        // 0, slot 1 still gets the id ending in "-w1".
        if (!w) continue;
        f.loadout[i] = HeldWeapon{userId + "-w" + std::to_string(i), w->name, w->asset, "", 0, w};
    }
    Arm(f);
    return f;
}

// Nothing for an asset without rules. The name and asset are taken from the rules, and the rarity
// score is turned into its band.
std::optional<HeldWeapon> PickedWeapon(const std::string& id, const std::string& asset, std::int32_t rarityScore,
                                       const MatchRules& rules) {
    const WeaponRules* w = rules.Weapon(asset);
    if (!w) return std::nullopt;
    return HeldWeapon{id, w->name, w->asset, "", RarityBand(rarityScore), w};
}

RoomArray CharacterRecord(const Fighter& f, int creatorActor) {
    // Sized to the full layout first, because the values below are written by slot number and not
    // in order.
    RoomArray r(Slot::Count);  // every slot nothing; the ones nobody reads stay so
    auto set = [&r](std::size_t slot, RoomValue v) { r[slot] = std::move(v); };
    set(Slot::UserId, RoomValue{f.userId});
    set(Slot::CharacterAsset, RoomValue{f.characterAsset});
    // A player's template key names its skin series ("SX" for the default art); a bot's key has its own form.
    set(Slot::CharacterSkin, RoomValue{f.bot ? f.characterSkin : (f.characterSkin.empty() ? "SX" : f.characterSkin)});
    set(Slot::Health, RoomValue{f.vitals.health});
    set(Slot::MaxHealth, RoomValue{f.vitals.maxHealth});
    set(Slot::Shield, RoomValue{std::max(0.0f, f.vitals.shield)});
    set(Slot::MaxShield, RoomValue{f.vitals.maxShield});
    set(Slot::Speed, RoomValue{f.speed});
    for (std::size_t s = 0; s < Slot::WeaponSlots; ++s) {
        const HeldWeapon& w = f.slots[s];
        // Stands in for an empty slot or a weapon without rules, so its slots are still written,
        // with default values. It must live as long as the reference below.
        WeaponRules none;
        const WeaponRules& data = w.rules ? *w.rules : none;
        set(Slot::Weapon(s, Slot::WeaponAsset), RoomValue{w.asset});
        set(Slot::Weapon(s, Slot::WeaponId), RoomValue{w.id});
        set(Slot::Weapon(s, Slot::Ammo), RoomValue{data.ammo});
        set(Slot::Weapon(s, Slot::FireRate), RoomValue{data.fireRate});
        const Vector3Rule* recoil[2] = {&data.recoilMin, &data.recoilMax};
        for (std::size_t k = 0; k < 2; ++k) {
            // Each recoil vector takes three slots in a row, x, y and z, starting at this one. The
            // layout must keep them adjacent.
            std::size_t first = Slot::Weapon(s, k == 0 ? Slot::RecoilMin : Slot::RecoilMax);
            set(first, RoomValue{recoil[k]->x});
            set(first + 1, RoomValue{recoil[k]->y});
            set(first + 2, RoomValue{recoil[k]->z});
        }
        set(Slot::Weapon(s, Slot::RecoilAccumulative), RoomValue{data.recoilAccumulative});
        set(Slot::RarityId + s, RoomValue{w.rarityId});
        set(Slot::Accuracy + s, RoomValue{static_cast<float>(data.accuracy)});  // a float in the record
        set(Slot::WeaponName + s, RoomValue{w.name});
        set(Slot::ClipSize + s, RoomValue{data.clipSize});
        set(Slot::WeaponSkin + s, RoomValue{w.skin});
        set(Slot::DefinitionId + s, RoomValue{w.DefinitionId()});
    }
    set(Slot::IsBot, RoomValue{f.bot});
    set(Slot::Nickname, RoomValue{f.nickname});
    set(Slot::Team, RoomValue{f.team});
    set(Slot::Level, RoomValue{f.level});
    set(Slot::Scale, RoomValue{f.scale});
    set(Slot::ActorNumber, RoomValue{creatorActor});
    set(Slot::CharacterAssetObject, RoomValue{AssetObject(f.characterAsset)});
    set(Slot::HashedUserId, RoomValue{f.hashedId});
    set(Slot::Verified, RoomValue{f.verified});
    set(Slot::RankedCategory, RoomValue{f.rankedCategory});
    set(Slot::FormattedHealth, RoomValue{FormatVital(f.vitals.health)});
    set(Slot::FormattedShield, RoomValue{FormatVital(f.vitals.shield)});
    return r;
}

// Seventeen values, told apart by position alone, so adding or moving one changes the meaning of
// those after it. The rarity goes out twice: as the text the caller passes and as the weapon's own
// rarity id.
RoomArray EquippedPayload(const Fighter& f, const HeldWeapon& w, const std::string& rarityText) {
    WeaponRules none;
    const WeaponRules& data = w.rules ? *w.rules : none;
    return {RoomValue{f.userId},
            RoomValue{w.asset},
            RoomValue{rarityText},
            RoomValue{w.id},
            RoomValue{data.ammo},
            RoomValue{data.fireRate},
            RoomValue{data.recoilMin.x},
            RoomValue{data.recoilMin.y},
            RoomValue{data.recoilMin.z},
            RoomValue{data.recoilMax.x},
            RoomValue{data.recoilMax.y},
            RoomValue{data.recoilMax.z},
            RoomValue{data.recoilAccumulative},
            RoomValue{w.rarityId},
            RoomValue{data.accuracy},  // an int here, as the equip event's own table has it
            RoomValue{w.name},
            RoomValue{data.clipSize}};
}

}  // namespace localbackend::rooms::match
