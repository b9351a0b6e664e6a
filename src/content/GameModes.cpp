#include "content/GameModes.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.hpp"
#include "heroes/ChangeModeMiddleware.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/GameModesDataContainer.hpp"

namespace content {

namespace {

using zk::CategoryModeData;
using zk::GameModeData;
using zk::MapItemData;

const MapItemData kCargo{"Cargo", "Cargo", "maps/cargo"};
const MapItemData kFoundry{"Foundry", "Foundry", "maps/foundry"};
const MapItemData kHarbor{"Harbor", "Harbor", "maps/harbor"};
const MapItemData kDunes{"Dunes", "Dunes", "maps/dunes"};
const MapItemData kPractice{"Cargo-Practice", "Practice yard", "maps/cargo_practice"};

struct ModeEntry {
    int id;
    const char* name;
    const char* shortName;
    const char* description;
    const char* art;  // sprite id stem
    std::vector<MapItemData> maps;
    bool canPlayWithTeams = false;
    bool enabled = true;
};

std::shared_ptr<GameModeData> Mode(const ModeEntry& entry) {
    auto mode = std::make_shared<GameModeData>();
    mode->m_ModeId = entry.id;
    mode->m_GameModeName = entry.name;
    mode->m_ShortGameModeName = entry.shortName;
    mode->m_GameModeDescription = entry.description;
    const std::string art = entry.art;
    mode->m_Background = "modes/" + art + "_bg";
    mode->m_SplashArt = "modes/" + art + "_splash";
    mode->m_LockedBackground = "modes/" + art + "_locked";
    mode->m_MapItemDatas = entry.maps;
    mode->m_CanPlayWithTeams = entry.canPlayWithTeams;
    mode->m_Enabled = entry.enabled;
    return mode;
}

std::shared_ptr<GameModeData> SearchAll(const char* name) {
    return Mode({zk::kSearchAllModeId,
                 name,
                 "Any mode",
                 "Queue for every unlocked mode of the category.",
                 "search_all",
                 {},
                 true});
}

template <typename Rule>
Rule& AddRule(engine::GameObject& holder, std::string name) {
    return engine::GameObject::Create(std::move(name), &holder).AddComponent<Rule>();
}

}  // namespace

zk::GameModesDataContainer& AddGameModes(engine::GameObject& holder) {
    auto& container = holder.AddComponent<zk::GameModesDataContainer>();

    auto& trophies150 = AddRule<zk::TrophiesUnlockMiddleware>(holder, "Unlock150Trophies");
    trophies150.m_TrophiesToReach = 150;
    auto& trophies400 = AddRule<zk::TrophiesUnlockMiddleware>(holder, "Unlock400Trophies");
    trophies400.m_TrophiesToReach = 400;
    auto& nft = AddRule<zk::NFTModeMiddleware>(holder, "NftLoadoutRule");
    auto& ranked = AddRule<zk::RankedModeMiddlware>(holder, "LeagueRule");
    auto& cryptoUser = AddRule<zk::CryptoUserModeEnableChangeModeMiddleware>(holder, "CryptoWalletRule");

    auto classic = std::make_shared<CategoryModeData>();
    classic->m_Id = 0;
    classic->m_CategoryName = "Classic";
    classic->m_CategoryDescription = "Deathmatch, team fights and base defense for everyone.";
    classic->m_Background = "categories/classic_bg";
    classic->m_Icon = "categories/classic_icon";
    classic->m_AllGameModeData = SearchAll("Search all");
    classic->m_GameModeDatas = {
        Mode({1, "1 vs 1", "1V1", "Two players, one map, first to the most kills.", "duel", {kCargo, kFoundry}}),
        Mode({2, "3 vs 3", "3V3", "Two teams of three fight for kills.", "team", {kCargo, kHarbor}, true}),
        Mode({7, "Deathmatch", "DM", "Everyone against everyone.", "deathmatch", {kCargo, kFoundry, kHarbor}}),
    };
    auto defense =
        Mode({3, "Base defense", "BASE", "Destroy the other team's base, keep yours.", "base", {kHarbor}, true});
    defense->m_GameModeUnlockData.m_UnlocksMiddlewares = {engine::Ref<zk::ChangeModeMiddleware>(&trophies150)};
    classic->m_GameModeDatas.push_back(defense);
    auto rounds = Mode(
        {4, "5 vs 5 rounds", "5V5", "Round-based team fights; win most rounds.", "rounds", {kFoundry, kDunes}, true});
    rounds->m_GameModeUnlockData.m_UnlocksMiddlewares = {engine::Ref<zk::ChangeModeMiddleware>(&trophies400)};
    classic->m_GameModeDatas.push_back(rounds);
    classic->m_GameModeDatas.push_back(
        Mode({6, "Mini royale", "ROYALE", "The storm closes in; be the last one standing.", "royale", {kDunes}}));

    // The crypto category: shown to crypto wallets only, entered with an all-NFT loadout only.
    auto crypto = std::make_shared<CategoryModeData>();
    crypto->m_Id = zk::kCryptoCategoryId;
    crypto->m_CategoryName = "Crypto";
    crypto->m_CategoryDescription = "Matches for NFT heroes; every hero of the loadout must be an NFT hero.";
    crypto->m_Background = "categories/crypto_bg";
    crypto->m_Icon = "categories/crypto_icon";
    crypto->m_Middleware = engine::Ref<zk::ChangeModeMiddleware>(&nft);
    crypto->m_EnableChangeModeMiddleware = engine::Ref<zk::EnableChangeModeMiddleware>(&cryptoUser);
    crypto->m_AllGameModeData = SearchAll("");  // no search-all button here
    crypto->m_GameModeDatas = {
        Mode({11, "Crypto deathmatch", "C-DM", "Deathmatch with NFT heroes.", "crypto_deathmatch", {kCargo, kHarbor}}),
        Mode({12, "Crypto 3 vs 3", "C-3V3", "Team fights with NFT heroes.", "crypto_team", {kFoundry}, true}),
    };

    auto league = std::make_shared<CategoryModeData>();
    league->m_Id = 2;
    league->m_CategoryName = "Ranked";
    league->m_CategoryDescription = "League matches; join a league first.";
    league->m_Background = "categories/ranked_bg";
    league->m_Icon = "categories/ranked_icon";
    league->m_Middleware = engine::Ref<zk::ChangeModeMiddleware>(&ranked);
    league->m_AllGameModeData = SearchAll("");
    league->m_GameModeDatas = {
        Mode({13,
              "Ranked 3 vs 3",
              "R-3V3",
              "Team fights that count for your league.",
              "ranked_team",
              {kCargo, kHarbor, kFoundry},
              true}),
    };

    auto training = std::make_shared<CategoryModeData>();
    training->m_Id = 3;
    training->m_CategoryName = "Training";
    training->m_CategoryDescription = "Practise against targets.";
    training->m_Background = "categories/training_bg";
    training->m_Icon = "categories/training_icon";
    training->m_AllGameModeData = SearchAll("");
    training->m_GameModeDatas = {
        Mode({zk::kPracticeRoomModeId,
              "Practice",
              "PRACTICE",
              "A room of your own to try your heroes.",
              "practice",
              {kPractice}}),
    };

    container.m_CategoryModeData = {classic, crypto, league, training};
    return container;
}

}  // namespace content
