#pragma once
// The match rules of the room server's logic: every number, delay and formula it uses, in one table a
// designer can change (docs/match-rules.md says the same in words). MatchRules::Default() is the table the
// local backend plays by; tests and benchmarks copy it and change what they need.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace localbackend::rooms::match {

enum class MatchKind : std::uint8_t {
    FreeForAll,   // every character its own team; the most kills wins
    TeamKills,    // two teams; the team with more kills wins
    BaseDefense,  // two teams with a base each; the team whose base stands (or has more health) wins
    Rounds,       // two teams; a round is won by the last team standing, the match by roundsToWin rounds
    Royale,       // every character its own team, no respawn, a storm; the last one standing wins
};

// One game mode of the catalogue (src/content/GameModes.cpp), by its mode id ("gm_id").
struct ModeRules {
    std::int32_t modeId = 0;
    const char* name = "";
    MatchKind kind = MatchKind::FreeForAll;
    std::int32_t gameMode = 0;      // the room property "gm" the characters read (a GameMode value)
    int places = 0;                 // characters in a match; bots fill what players leave free
    int matchSeconds = 0;           // play time; a round's time in the round modes
    int roundsToWin = 0;            // round modes
    int killLimit = 0;              // kills that end the match early; 0 = none
    bool respawn = true;            // false: the dead wait for the next round (or the end)
    bool bots = true;               // free places are filled with bots
    bool storm = false;             // StormStarted on the storm schedule
    bool drops = true;              // DropsSpawned on the drop schedule
    bool hazards = false;           // the map hurts characters by itself (the storm): reports without an attacker count

    [[nodiscard]] bool Teams() const { return kind == MatchKind::TeamKills || kind == MatchKind::BaseDefense || kind == MatchKind::Rounds; }
};

// A hero character's match values, by its two-digit asset code.
struct CharacterRules {
    const char* asset = "";
    float health = 0;
    float shield = 0;
    float speed = 0;
    float scale = 1;
};

struct Vector3Rule {
    float x = 0;
    float y = 0;
    float z = 0;
};

// A weapon's match values, by its two-digit asset code. The weapon data the clients build their weapon
// from (ammo to accuracy) travel in the character record and in PlayerEquipped.
struct WeaponRules {
    const char* asset = "";
    const char* name = "";    // the name of a weapon picked up (a loadout weapon keeps its hero's name)
    float damage = 0;         // a hit's damage off the critical point
    float critical = 1;       // the factor of a hit on the critical point (multiplier 0.8)
    std::int32_t ammo = 0;
    std::int32_t clipSize = 0;
    float fireRate = 0;       // seconds between shots
    Vector3Rule recoilMin;
    Vector3Rule recoilMax;
    float recoilAccumulative = 0;
    std::int32_t accuracy = 0;  // the spread of a shot, degrees from the aim; sent as an int
    std::int32_t hitsPerShot = 1;  // hits one shot may land (an explosion's victims, a shotgun's pellets)
};

// Seconds, unless a name says otherwise.
struct TimingRules {
    double waitForPlayers = 10;     // after the first arrival: then bots fill the free places
    double passTimeout = 15;        // longest wait for every player's waiting-map PlayerOperative before StartMatch
    double readyTimeout = 30;       // longest wait for every PlayerReady before AllPlayersReady
    double operativeTimeout = 30;   // longest wait for every PlayerOperative before AllPlayersOperative
    double startCountdown = 6;      // AllPlayersOperative to play: the master client's countdown lets the characters play at 6 s
    int respawnCountdown = 5;       // RespawnPlayerCountdown from this down to 0; then a respawn is granted
    int endingCountdown = 10;       // MatchEnding from this down to 0 before the clock runs out, then MatchEnded
    int decidedCountdown = 5;       // the same once a match is decided early (kill limit, base, rounds, last standing)
    int abandonCountdown = 10;      // the same when fewer than two teams have characters in the match
    double closeRoom = 2;           // MatchEnded to CloseRoom
    double roundRestart = 4;        // RoundEnded to RestartRound
    double roundOperative = 1;      // RestartRound to the next AllPlayersOperative
    double stormStart = 60;         // play time of the first StormStarted
    double stormInterval = 30;      // and of each later one (a shrink)
    double dropsFirst = 0;          // play time of the first DropsSpawned
    double dropsInterval = 45;
    double scoreFlush = 1;          // damage-only score changes are sent at most this often
    double keepLeftPlayer = 60;     // a player who left keeps its character's state this long for a rejoin
    double environmentHitInterval = 0.5;  // one report without an attacker per victim in this time
    double olderHealInterval = 0.9;       // one older heal (HealPlayerEvent) per character in this time
    double olderStormTick = 1;      // damage to characters the older storm reports outside
    double queueRoom = 60;          // a queued match's room waits this long for its first player
    // How long a debuff (DebuffPlayerEvent) stays in the victim's "debuffStatus" unless cleared (index 0) or
    // replaced, by index: 1 poison, 2 burn (a fire zone's life), 3 freeze, 4 blind, 5 vignette, 6 bleed.
    std::array<double, 7> debuffSeconds{0, 3, 11, 3, 3, 3, 3};
    // An ultimatum (UltimatumPlayer true) ends by itself after this: its 3 s and the network's delay.
    double ultimatumSeconds = 3.5;
};

// How fast a weapon may land hits: its fire rate, its clip and a reload, with what weapon ultimates and the
// network add. A hit beyond them is refused.
struct FireRules {
    float rateAllowance = 2;   // the fastest a weapon ultimate makes a weapon fire, times its fire rate
    float burstShots = 3;      // shots the network may deliver at once after a delay
    float clipAllowance = 3;   // the largest clip a weapon ultimate gives, times the clip size
    double reloadSeconds = 1;  // a pause this long without a hit of the weapon refills its clip
};

// Texts of the Feedback event (108) the server sends everyone; {a} is the attacker's nickname, {v} the
// victim's, {p} a player's.
struct FeedbackRules {
    std::string kill = "{a} eliminated {v}";
    std::string worldKill = "{v} was eliminated";
    std::string left = "{p} left the match";
    std::string back = "{p} is back";
};

struct AmountRules {
    float environmentDamage = 5;    // a report without an attacker (storm, collision), times its reducer
    float olderStormDamage = 5;     // each olderStormTick outside the older storm
    float pickupHealth = 50;        // HealPlayer: health and shield added, each up to its maximum
    float pickupShield = 25;
    float maxOlderHeal = 50;        // the most one HealPlayerEvent may add
    float maxUltimateDamage = 300;  // the most one older DamageEvent may do
    // The buffs an ultimate states for its own character, bounded by what the ultimates grant: the most extra
    // damage any of them adds to each hit (the hero's 30; the weapons' at most 20), and the largest damage
    // reduction (the knight's 70 percent).
    float maxExtraDamage = 30;
    float maxDamageReduction = 70;
    float maxMultiplier = 0.8f;     // a hit's multiplier lies in [0, this], in single precision
    float criticalMultiplier = 0.6f;  // a hit with at least this multiplier counts as a critical
    float baseHealth = 10000;         // each base of base defense; the clients' Base.m_Health starts at it
};

// An inventory item a claim grants.
struct Prize {
    std::int32_t itemId = 0;
    float amount = 0;
    const char* name = "";  // the item's name in the inventory
};

struct PrizeRules {
    std::vector<Prize> winner{{7, 1, "box_hero"}, {28, 2, "energy_ticket"}};  // position 0
    std::vector<Prize> others{{28, 1, "energy_ticket"}};                     // any other, a tie (-1) included
};

// What bots are made of.
struct BotRules {
    std::vector<const char*> characters{"00", "01", "02", "03", "04", "05"};  // asset codes, in turn
    std::array<const char*, 3> weapons{"17", "13", "07"};                     // primary, secondary, complement
    std::vector<const char*> nicknames{"Rook", "Vex", "Moss", "Quinn", "Jett", "Sola", "Brix", "Nyx", "Kade"};
    std::int32_t level = 1;
};

struct MatchRules {
    std::vector<ModeRules> modes;
    std::int32_t fallbackModeId = 7;  // for a room whose "gm_id" is missing or unknown
    bool equipFromDrops = true;       // a weapon pick-up needs a live weapon drop holding it (MatchDrops.hpp)
    std::vector<CharacterRules> characters;
    CharacterRules defaultCharacter{"", 120, 40, 0.3f, 1};  // an asset the table lacks
    std::vector<WeaponRules> weapons;
    TimingRules timing;
    AmountRules amounts;
    FireRules fire;
    FeedbackRules feedback;
    PrizeRules prizes;
    BotRules bots;

    static const MatchRules& Default();

    [[nodiscard]] const ModeRules& Mode(std::int32_t modeId) const;  // the fallback mode for an unknown id
    [[nodiscard]] bool HasMode(std::int32_t modeId) const;
    [[nodiscard]] const CharacterRules& Character(std::string_view asset) const;
    [[nodiscard]] const WeaponRules* Weapon(std::string_view asset) const;  // nullptr for an unknown asset
    [[nodiscard]] const std::vector<Prize>& PrizesFor(std::int32_t position) const;
};

// ---- formulas

// The damage of a hit: the weapon's damage, raised towards its critical factor as the multiplier goes to its
// maximum, plus the attacker's extra damage, times the reducer, less the victim's reduction (percent).
float HitDamage(const WeaponRules& weapon, float multiplier, float reducer, float extraDamage, float reductionPercent,
                float maxMultiplier);

// A character's health and shield, changed as the clients change their copy of the record: a positive
// shield takes a whole hit alone (and may go below 0); otherwise health takes it, down to 0, and the shield
// becomes 0.
struct Vitals {
    float health = 0;
    float maxHealth = 0;
    float shield = 0;
    float maxShield = 0;

    void Damage(float amount);
    // Adds up to the maximums; gives what was added.
    std::array<float, 2> Heal(float health, float shieldAmount);
    [[nodiscard]] bool Alive() const { return health > 0; }
};

// The texts the clients show as they are: health and shield as whole numbers rounded up (0 at or below 0),
// a damage as a rounded whole number with "!" after a critical, kills, deaths and damage as whole numbers,
// the clock as "mm:ss".
std::string FormatVital(float value);
std::string FormatDamage(float amount, bool critical);
std::string FormatCount(float value);
std::string FormatClock(int seconds);

// Band 0-5 of a four-digit rarity score, as the heroes' rarity names are given.
std::int32_t RarityBand(std::int32_t score);

// The 32-bit id the events name a character by: FNV-1a of the user id, made positive and not 0.
std::int32_t HashUserId(std::string_view userId);

}  // namespace localbackend::rooms::match
