/*
 * Builds match room requests and answers questions about the owned heroes from values that other
 * code leaves in SharedData under fixed keys. Each call fetches the stored value anew and keeps no
 * copy in this class, so a result follows whatever is stored at that moment. When a value is
 * missing, the room builder without arguments and the sorting lookup throw SessionDataMissing,
 * while the others carry on with a false or empty answer. The mode setting needs no stored value:
 * it depends on the static gameMode and stageMode alone.
 */
#include "framework/GameDataManager.hpp"

#include <algorithm>

#include "engine/Log.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/HeroesCollection.hpp"
#include "profile/Profile.hpp"

namespace zk {

namespace {

// Weapons and components are both non-characters and differ only in IsComplement, so a hero fits
// exactly one of the three types.
bool FitsGrid(const Zentrik::Hero& hero, GridType gridType) {
    switch (gridType) {
        case GridType::CHARACTERS:
            return hero.IsCharacter();
        case GridType::WEAPONS:
            return !hero.IsCharacter() && !hero.IsComplement();
        case GridType::COMPONENTS:
            return !hero.IsCharacter() && hero.IsComplement();
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer;
    // that grid takes every hero.
    return true;
}

}  // namespace

std::shared_ptr<::zk::RoomSettings> GameDataManager::RoomSettings() {
    auto mode = SharedData<GameModeData>::Instance().GetStored(SharedDataKeys::GameModeData);
    if (!mode) throw SessionDataMissing("[game-data] no game mode is stored under \"game_mode_data\"");
    return RoomSettings(mode->m_ModeId);
}

std::shared_ptr<::zk::RoomSettings> GameDataManager::RoomSettings(std::int32_t m_GameModeId) {
    auto settings = std::make_shared<::zk::RoomSettings>();
    settings->m_MaxPlayers = 99;
    settings->m_GameModeId = m_GameModeId;
    auto profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    if (profile && profile->IsNew()) settings->m_First = true;
    return settings;
}

GameModeSetting GameDataManager::GetGameModeSettingByGameMode() {
    // In the team modes the player count covers both sides, so ThreeVSThree gives 6 and FiveVSFive
    // gives 10.
    switch (gameMode) {
        case GameMode::OneVSOne:
            return {"1V1", 2, 300.0f, GameMode::OneVSOne, stageMode};
        case GameMode::TwoVSTwo:
            return {"2V2", 4, 420.0f, GameMode::TwoVSTwo, stageMode};
        case GameMode::ThreeVSThree:
            return {"3V3", 6, 600.0f, GameMode::ThreeVSThree, stageMode};
        case GameMode::FiveVSFive:
            return {"5V5", 10, 900.0f, GameMode::FiveVSFive, stageMode};
        case GameMode::Survival:
            return {"Survival", 6, 300.0f, GameMode::Survival, stageMode};
        case GameMode::MiniRoyale:
            return {"MiniRoyale", 30, 900.0f, GameMode::MiniRoyale, stageMode};
        case GameMode::Deathmatch:
            return {"Deathmach", 12, 600.0f, GameMode::Deathmatch, stageMode};
    }
    return {"1V1", 2, 300.0f, GameMode::OneVSOne, stageMode};
}

// The sort changes the shared list itself, so a later GroupByRarities sees the new order within
// its bands.
std::vector<Zentrik::HeroPtr>& GameDataManager::ByRarityHeroes() {
    auto heroes = SharedData<Zentrik::HeroesCollection>::Instance().GetStored(SharedDataKeys::Heroes);
    if (!heroes) throw SessionDataMissing("[game-data] no owned heroes are stored under \"heroes\"");
    std::vector<Zentrik::HeroPtr>& list = heroes->Heroes();
    // A none entry sorts last rather than being read.
    std::stable_sort(list.begin(), list.end(), [](const Zentrik::HeroPtr& a, const Zentrik::HeroPtr& b) {
        // Two empty entries compare as false both ways and so count as equal, which keeps the
        // strict ordering std::stable_sort requires. Levels 3, none, 1 come out as 1, 3, none.
        if (!a || !b) return a && !b;
        return a->TrainingLevel() < b->TrainingLevel();
    });
    return list;  // the stored collection owns it and outlives this call
}

bool GameDataManager::HasNFT() {
    auto heroes = SharedData<Zentrik::HeroesCollection>::Instance().GetStored(SharedDataKeys::Heroes);
    if (!heroes) return false;
    const auto& list = heroes->Heroes();
    return std::any_of(list.begin(), list.end(), [](const Zentrik::HeroPtr& hero) { return hero && hero->IsNFT(); });
}

std::map<std::int32_t, std::vector<Zentrik::HeroPtr>> GameDataManager::GroupByRarities(GridType gridType) {
    std::map<std::int32_t, std::vector<Zentrik::HeroPtr>> groups;
    auto heroes = SharedData<Zentrik::HeroesCollection>::Instance().GetStored(SharedDataKeys::Heroes);
    if (!heroes) return groups;
    for (const Zentrik::HeroPtr& hero : heroes->Heroes()) {
        if (!hero) continue;
        // The try sits inside the loop so that one malformed hero costs only its own entry. A
        // throw from RarityId comes before the map is indexed, so it leaves no empty band behind.
        try {
            if (FitsGrid(*hero, gridType)) groups[hero->RarityId()].push_back(hero);
        } catch (const Zentrik::MalformedHeroRecord& malformed) {
            engine::Log::Error(std::string(malformed.what()) + "; hero \"" + hero->Id() + "\" left out of the grid");
        }
    }
    return groups;
}

}  // namespace zk
