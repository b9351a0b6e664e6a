/*
 * Holds the numbers a match is played by and the arithmetic done with them. One table of modes,
 * characters and weapons is built on first use and then shared read-only; the lookups search it by
 * mode id or asset code and, except for weapons, answer an unknown key with a fallback entry. The
 * remaining functions turn hits and heals into health and shield, numbers into the text the
 * clients show, and user ids into event ids. None of them keeps state between calls beyond the
 * table and the Vitals it is called on.
 */
#include "localbackend/rooms/match/MatchRules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace localbackend::rooms::match {

namespace {

// Fills only modes, characters and weapons; timing, amounts, fire, feedback, prizes and bots keep
// the initial values given in the header. The rows are positional, so reordering a struct's fields
// there changes what every row means. A value left off the end of a row takes the field's default:
// no hazards for a mode, one hit per shot for a weapon.
MatchRules MakeDefault() {
    MatchRules r;
    using K = MatchKind;
    // id, name, kind, gm, places, match seconds, rounds to win, kill limit, respawn, bots, storm, drops, hazards
    r.modes = {
        {1, "1 vs 1", K::TeamKills, 1, 2, 180, 0, 0, true, true, false, true},
        {2, "3 vs 3", K::TeamKills, 3, 6, 300, 0, 0, true, true, false, true},
        {3, "Base defense", K::BaseDefense, 3, 6, 300, 0, 0, true, true, false, true},
        {4, "5 vs 5 rounds", K::Rounds, 4, 10, 90, 2, 0, false, true, false, false},
        {6, "Mini royale", K::Royale, 6, 8, 300, 0, 0, false, true, true, true, true},
        {7, "Deathmatch", K::FreeForAll, 7, 4, 300, 0, 20, true, true, false, true},
        {10, "Practice", K::FreeForAll, 7, 4, 600, 0, 0, true, true, false, true},
        {11, "Crypto deathmatch", K::FreeForAll, 7, 4, 300, 0, 20, true, true, false, true},
        {12, "Crypto 3 vs 3", K::TeamKills, 3, 6, 300, 0, 0, true, true, false, true},
        {13, "Ranked 3 vs 3", K::TeamKills, 3, 6, 300, 0, 0, true, true, false, true},
    };
    // asset, health, shield, speed, scale
    r.characters = {
        {"00", 100, 50, 0.32f, 1},  {"01", 150, 25, 0.26f, 1.1f}, {"02", 110, 50, 0.30f, 1},
        {"03", 130, 40, 0.28f, 1},  {"04", 100, 60, 0.31f, 1},    {"05", 90, 50, 0.34f, 0.95f},
        {"06", 120, 40, 0.30f, 1},  {"07", 140, 30, 0.27f, 1.05f}, {"08", 160, 20, 0.25f, 1.1f},
        {"09", 100, 50, 0.31f, 1},  {"10", 120, 40, 0.30f, 1},    {"11", 110, 45, 0.30f, 1},
        {"12", 125, 35, 0.29f, 1},  {"13", 150, 30, 0.26f, 1.1f}, {"14", 95, 55, 0.33f, 0.95f},
        {"15", 170, 20, 0.24f, 1.2f}, {"16", 115, 45, 0.30f, 1},  {"17", 105, 50, 0.32f, 1},
        {"18", 100, 40, 0.35f, 0.95f}, {"19", 110, 50, 0.30f, 1}, {"20", 130, 40, 0.28f, 1},
    };
    // asset, name, damage, critical, ammo, clip, seconds between shots, recoil min, recoil max, accumulation,
    // accuracy (the spread of a shot, in degrees from the aim), hits a shot
    r.weapons = {
        {"00", "AssaultRifle", 12, 1.8f, 30, 30, 0.1f, {0.2f, 0.4f, 0}, {0.6f, 1.2f, 0}, 0.05f, 2},
        {"01", "Bazookah", 60, 1.2f, 2, 1, 1.5f, {0.5f, 1.5f, 0}, {1, 3, 0}, 0.3f, 1, 8},
        {"02", "ChemicalGun", 8, 1.2f, 60, 60, 0.08f, {0.1f, 0.2f, 0}, {0.3f, 0.5f, 0}, 0.02f, 3},
        {"03", "CrossBow", 45, 2.2f, 8, 1, 1.1f, {0.3f, 0.8f, 0}, {0.6f, 1.5f, 0}, 0.1f, 1},
        {"04", "ElectricGun", 10, 1.4f, 40, 40, 0.1f, {0.1f, 0.3f, 0}, {0.4f, 0.8f, 0}, 0.04f, 2},
        {"05", "FlameThrower", 6, 1.0f, 100, 100, 0.05f, {0.05f, 0.1f, 0}, {0.2f, 0.3f, 0}, 0.01f, 4},
        {"06", "GravityGun", 20, 1.5f, 10, 10, 0.6f, {0.2f, 0.5f, 0}, {0.5f, 1, 0}, 0.1f, 2},
        {"07", "Grenade", 50, 1.0f, 3, 1, 1.0f, {0, 0, 0}, {0, 0, 0}, 0, 0, 8},
        {"08", "HMG", 14, 1.6f, 80, 80, 0.09f, {0.3f, 0.5f, 0}, {0.8f, 1.4f, 0}, 0.06f, 3},
        {"09", "HuntingRifle", 40, 2.2f, 10, 5, 0.9f, {0.4f, 1, 0}, {0.8f, 2, 0}, 0.15f, 1},
        {"10", "IceGun", 9, 1.3f, 50, 50, 0.1f, {0.1f, 0.2f, 0}, {0.3f, 0.6f, 0}, 0.03f, 2},
        {"11", "Knife", 35, 1.5f, 0, 0, 0.5f, {0, 0, 0}, {0, 0, 0}, 0, 0},
        {"12", "MiniGun", 7, 1.4f, 200, 200, 0.04f, {0.2f, 0.3f, 0}, {0.6f, 0.9f, 0}, 0.03f, 4},
        {"13", "Pistol", 15, 2.0f, 12, 12, 0.25f, {0.2f, 0.6f, 0}, {0.5f, 1.2f, 0}, 0.08f, 2},
        {"14", "RailGun", 55, 2.0f, 6, 3, 1.3f, {0.3f, 1, 0}, {0.6f, 2, 0}, 0.2f, 0},
        {"15", "SawGun", 18, 1.3f, 20, 20, 0.35f, {0.2f, 0.4f, 0}, {0.4f, 0.9f, 0}, 0.05f, 3},
        {"16", "ShotGun", 40, 1.4f, 8, 8, 0.8f, {0.5f, 1.2f, 0}, {1, 2.4f, 0}, 0.2f, 6, 16},
        {"17", "SMG", 9, 1.6f, 40, 40, 0.07f, {0.2f, 0.3f, 0}, {0.5f, 0.8f, 0}, 0.04f, 3},
        {"18", "SmokeGrenade", 5, 1.0f, 3, 1, 1.0f, {0, 0, 0}, {0, 0, 0}, 0, 0, 8},
        {"19", "SniperRifle", 70, 2.5f, 5, 5, 1.4f, {0.5f, 1.5f, 0}, {1, 3, 0}, 0.3f, 0},
        {"20", "TommyGun", 11, 1.7f, 50, 50, 0.09f, {0.2f, 0.4f, 0}, {0.6f, 1.1f, 0}, 0.05f, 3},
        {"21", "Revolver", 30, 2.0f, 6, 6, 0.5f, {0.3f, 0.8f, 0}, {0.7f, 1.6f, 0}, 0.12f, 1},
        {"22", "Kar94", 65, 2.4f, 5, 5, 1.2f, {0.4f, 1.2f, 0}, {0.9f, 2.6f, 0}, 0.25f, 0},
    };
    return r;
}

}  // namespace

// Built once, on the first call, which C++ makes safe when several threads arrive together. The
// reference stays valid until the program ends, and a caller that wants other numbers copies the
// table.
const MatchRules& MatchRules::Default() {
    static const MatchRules rules = MakeDefault();
    return rules;
}

bool MatchRules::HasMode(std::int32_t modeId) const {
    return std::any_of(modes.begin(), modes.end(), [modeId](const ModeRules& m) { return m.modeId == modeId; });
}

// Tries the id asked for, then fallbackModeId, then the first row, so the list must hold at least
// one mode. With the default table an unknown id 5 gives mode 7, the deathmatch. The reference
// points into the modes vector and is lost if that vector changes.
const ModeRules& MatchRules::Mode(std::int32_t modeId) const {
    for (const ModeRules& m : modes)
        if (m.modeId == modeId) return m;
    for (const ModeRules& m : modes)
        if (m.modeId == fallbackModeId) return m;
    return modes.front();
}

const CharacterRules& MatchRules::Character(std::string_view asset) const {
    for (const CharacterRules& c : characters)
        if (asset == c.asset) return c;
    return defaultCharacter;
}

const WeaponRules* MatchRules::Weapon(std::string_view asset) const {
    for (const WeaponRules& w : weapons)
        if (asset == w.asset) return &w;
    return nullptr;
}

// Exactly 0 wins; a position of 1 and a tie's -1 both get the others' list.
const std::vector<Prize>& MatchRules::PrizesFor(std::int32_t position) const {
    return position == 0 ? prizes.winner : prizes.others;
}

float HitDamage(const WeaponRules& weapon, float multiplier, float reducer, float extraDamage, float reductionPercent,
                float maxMultiplier) {
    // A maximum of 0 or less would make the division meaningless, so such a hit counts as off the
    // critical point.
    float towardsCritical = maxMultiplier > 0 ? std::clamp(multiplier / maxMultiplier, 0.0f, 1.0f) : 0.0f;
    // The assault rifle (damage 12, critical 1.8) with multiplier 0.4 of 0.8 is halfway: 12 * (1 +
    // 0.5 * 0.8) = 16.8. Extra damage of 10 is added after the critical factor and is not raised
    // by it, giving 26.8; with reducer 1 and a reduction of 50 percent, 13.4 remains.
    float raw = weapon.damage * (1 + towardsCritical * (weapon.critical - 1)) + extraDamage;
    return raw * reducer * (1 - std::clamp(reductionPercent, 0.0f, 100.0f) / 100);
}

void Vitals::Damage(float amount) {
    // A shield of 10 hit for 60 becomes -50 and health loses nothing. The next hit finds no
    // positive shield, comes off health and sets the shield back to 0.
    if (shield > 0) {
        shield -= amount;
        return;
    }
    health = std::max(0.0f, health - amount);
    shield = 0;
}

std::array<float, 2> Vitals::Heal(float healthAmount, float shieldAmount) {
    // The inner max turns a negative amount into 0, which also keeps clamp's upper bound from
    // falling below its lower one. At 80 of 100 health, a heal of 50 adds 20. A shield below 0 is
    // made up first: -10 healed by 25 becomes 15.
    float addedHealth = std::clamp(maxHealth - health, 0.0f, std::max(0.0f, healthAmount));
    float addedShield = std::clamp(maxShield - shield, 0.0f, std::max(0.0f, shieldAmount));
    health += addedHealth;
    shield += addedShield;
    return {addedHealth, addedShield};
}

std::string FormatVital(float value) {
    // Rounding up keeps a living character from showing 0: 0.2 health reads "1".
    return value <= 0 ? "0" : std::to_string(static_cast<long long>(std::ceil(value)));
}

std::string FormatDamage(float amount, bool critical) {
    return std::to_string(static_cast<long long>(std::lround(amount))) + (critical ? "!" : "");
}

std::string FormatCount(float value) { return std::to_string(static_cast<long long>(std::lround(value))); }

std::string FormatClock(int seconds) {
    // A clock that has run past its end shows "00:00" instead of a minus sign; 125 seconds gives
    // "02:05".
    seconds = std::max(0, seconds);
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::int32_t RarityBand(std::int32_t score) {
    // The bands have uneven widths, and each upper bound belongs to its own band: 4993 is band 0,
    // 4994 band 1, 9984 band 4 and 9985 band 5. Anything above 9999 falls back to band 0.
    if (score < 4994) return 0;
    if (score <= 8139) return 1;
    if (score <= 9611) return 2;
    if (score <= 9953) return 3;
    if (score <= 9984) return 4;
    if (score <= 9999) return 5;
    return 0;
}

std::int32_t HashUserId(std::string_view userId) {
    std::uint32_t h = 2166136261u;
    for (char c : userId) {
        // The cast keeps bytes above 127 from being sign-extended, which would give another id
        // where char is signed. The multiplication wraps at 32 bits, as FNV-1a expects of unsigned
        // arithmetic.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    // Clearing the top bit keeps the id positive as a signed number, and the one remaining special
    // value, 0, is moved to 1. Different user ids can still share an id.
    auto id = static_cast<std::int32_t>(h & 0x7fffffffu);
    return id == 0 ? 1 : id;
}

}  // namespace localbackend::rooms::match
