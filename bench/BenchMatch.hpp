#pragma once
// What the benchmarks that play a match on the room server share: the rules of the bench's room and a
// platform that gives every player the starter loadout.
#include <memory>
#include <optional>
#include <string>

#include "localbackend/rooms/match/MatchLogic.hpp"
#include "localbackend/rooms/match/MatchPlatform.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"

namespace benchmatch {

namespace match = localbackend::rooms::match;

// The default rules with the bench's room (deathmatch): `places` places, an hour of play, nobody dies, a
// quick start after the given waits, no reloads.
inline std::shared_ptr<match::MatchRules> Rules(int mode, int places, double waitForPlayers, double startCountdown) {
    auto rules = std::make_shared<match::MatchRules>(match::MatchRules::Default());
    for (match::ModeRules& m : rules->modes)
        if (m.modeId == mode) {
            m.places = places;
            m.matchSeconds = 3600;
            m.killLimit = 0;
        }
    for (match::CharacterRules& c : rules->characters) {
        c.health = 1e9f;
        c.shield = 0;
    }
    rules->timing.waitForPlayers = waitForPlayers;
    rules->timing.startCountdown = startCountdown;
    rules->fire.reloadSeconds = 0;  // the shooters never pause to reload: every hit finds its clip full
    return rules;
}

// Every player gets the starter loadout with the given hero; nothing is reported anywhere.
class Platform final : public match::MatchPlatform {
public:
    explicit Platform(std::string heroAsset = "00") : m_HeroAsset(std::move(heroAsset)) {}
    std::optional<match::MatchEntrant> Entrant(const std::string& userId) override {
        match::MatchEntrant e;
        e.nickname = userId;
        e.character = {userId + "-c", "VOLTA", m_HeroAsset, "", 0};
        e.weapons = {match::EntrantHero{userId + "-p", "NOVA", "00", "", 0},
                     match::EntrantHero{userId + "-s", "RUSTY", "13", "", 0},
                     match::EntrantHero{userId + "-x", "AEGIS", "07", "", 0}};
        return e;
    }
    void MatchStarted(const std::string&) override {}
    void LeftBeforeStart(const std::string&, const std::string&) override {}
    void MatchFinished(const match::MatchReport&) override {}

private:
    std::string m_HeroAsset;
};

}  // namespace benchmatch
