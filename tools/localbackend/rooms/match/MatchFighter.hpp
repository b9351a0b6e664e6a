#pragma once
// A character of a match as the server's logic keeps it (a player's or a bot's), and the payloads built from
// it: the 75-slot character record (InstantiatePlayerEvent, PlayerReceived) and the weapon of PlayerEquipped.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/rooms/RoomValue.hpp"
#include "localbackend/rooms/match/MatchPlatform.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"

namespace localbackend::rooms::match {

using TimePoint = std::chrono::steady_clock::time_point;

// A weapon a character holds.
struct HeldWeapon {
    std::string id = "-1";  // "-1": an empty slot
    std::string name;
    std::string asset = "-1";
    std::string skin;
    std::int32_t rarityId = 0;
    const WeaponRules* rules = nullptr;  // nullptr for an empty slot or an asset the table lacks

    [[nodiscard]] std::int32_t DefinitionId() const;  // the asset read as a decimal integer; -1 when it is not one
};

// What the server has counted of one weapon's hits since its character (re)spawned.
struct Magazine {
    bool started = false;
    double shots = 0;   // hits the fire rate allows now
    double rounds = 0;  // hits left in the clip
    TimePoint refilled{};
    TimePoint lastHit{};
};

struct Fighter {
    std::string userId;
    std::int32_t hashedId = 0;
    bool bot = false;
    int actor = 0;  // the player's actor while it is in the room; 0 for a bot and while away
    std::int32_t team = 0;
    std::string nickname;
    std::int32_t level = 1;
    bool verified = false;
    std::int32_t rankedCategory = -1;
    std::string characterAsset;  // two digits
    std::string characterSkin;   // "" for the default art
    float speed = 0;
    float scale = 1;
    Vitals vitals;
    std::array<HeldWeapon, 3> loadout;  // as the match began; a respawn brings it back
    std::array<HeldWeapon, 3> slots;    // now
    std::vector<HeldWeapon> held;       // what it may hit with: the loadout and the pick-ups since it respawned
    int picks = 0;

    // In the match.
    bool alive = true;
    bool respawnGranted = false;  // the respawn countdown has run out
    int respawnLeft = 0;          // seconds of the countdown still to send
    TimePoint eliminatedAt{};
    float reductionPercent = 0;   // DamageReductionPlayer
    float extraDamage = 0;        // ExtraDamageEvent
    bool ultimate = false;        // UltimatumPlayer: health does not go below 1 while it lasts
    int ultimateGeneration = 0;   // a newer ultimatum (or its end) stops the older one's expiry
    std::int32_t debuff = 0;      // the "debuffStatus" written for the player
    int debuffGeneration = 0;
    std::map<std::string, Magazine> magazines;  // by weapon id
    bool outsideOlderStorm = false;
    std::optional<TimePoint> lastEnvironmentHit;
    std::optional<TimePoint> lastOlderHeal;

    // Score.
    std::int32_t kills = 0;
    std::int32_t deaths = 0;
    float damage = 0;
    std::int32_t criticals = 0;
    bool scoreDirty = false;

    // Arrival (players): each step once.
    bool loaded = false;            // PlayerLoad
    bool waitingOperative = false;  // PlayerOperative on the waiting map
    bool ready = false;             // PlayerReady
    bool operative = false;         // PlayerOperative on the map
    bool away = false;              // left the room; kept for keepLeftPlayer
    bool gone = false;              // left for good; only its score stays

    [[nodiscard]] bool Present() const { return !away && !gone; }
    [[nodiscard]] bool InPlay() const { return Present() && alive; }
    [[nodiscard]] const HeldWeapon* Holding(const std::string& weaponId) const;  // nullptr when it does not
    // Back to the loadout, full health (the shield as it is, as the clients' records do on a respawn).
    void Respawn();
};

// A player's character from its loadout, or a bot's from the bot rules.
Fighter PlayerFighter(const std::string& userId, const MatchEntrant& entrant, const MatchRules& rules);
Fighter BotFighter(const std::string& userId, int index, const MatchRules& rules);
// A picked-up weapon of the table; nullopt for an asset the table lacks.
std::optional<HeldWeapon> PickedWeapon(const std::string& id, const std::string& asset, std::int32_t rarityScore,
                                       const MatchRules& rules);

// The 75-slot record; creatorActor goes into slot 61.
engine::rooms::RoomArray CharacterRecord(const Fighter& f, int creatorActor);
// PlayerEquipped (113): the weapon a character now holds; rarityText is the PlayerEquippedCTS's.
engine::rooms::RoomArray EquippedPayload(const Fighter& f, const HeldWeapon& w, const std::string& rarityText);

}  // namespace localbackend::rooms::match
