#pragma once
// Session-wide state that lives for the whole run, mostly for the older screens (their session token,
// credentials, selected hero and weapons, prizes, game mode and stage kind), the builders of the room
// wanted for a match, and lookups over the owned heroes held under "heroes". Everything is class-wide;
// fields start with the values below on first use and are never reset. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backend/MatchPrize.hpp"
#include "heroes/Army.hpp"
#include "heroes/Hero.hpp"
#include "match/RoomSettings.hpp"

namespace zk {

enum class GameMode : std::int32_t {
    OneVSOne = 1,
    TwoVSTwo = 2,
    ThreeVSThree = 3,
    FiveVSFive = 4,
    Survival = 5,
    MiniRoyale = 6,
    Deathmatch = 7,
};

enum class StageMode : std::int32_t {
    FRIENDLY = 0,
    RANKED = 1,
    KV = 2,
    ZEKO = 3,
};

enum class GridType : std::int32_t {
    CHARACTERS = 0,
    WEAPONS = 1,
    COMPONENTS = 2,
};

struct GameModeSetting {
    std::string name;
    std::int32_t playerCount;
    float matchTime;  // seconds
    GameMode gameMode;
    StageMode stageMode;

    GameModeSetting(std::string settingName, std::int32_t players, float seconds, GameMode mode, StageMode stage)
        : name(std::move(settingName)), playerCount(players), matchTime(seconds), gameMode(mode), stageMode(stage) {}
};

// A builder or lookup needs a shared value that the Loading scene stores and it is not there.
class SessionDataMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GameDataManager {
public:
    // Set by the developer login and the older loading path; when set, the REST client sends it as the
    // session cookie in preference to every other source.
    static inline std::optional<std::string> session;
    // Typed into the older sign-in screens; never persisted here.
    static inline std::optional<std::string> email;
    static inline std::optional<std::string> password;
    static inline bool googleAuth = false;
    // The selected loadout's character, and its weapons; written by the Loading scene's loadout step and
    // the older screens, not by later loadout changes.
    static inline Zentrik::HeroPtr heroSelected;
    static inline std::shared_ptr<Army> currentArmy = std::make_shared<Army>();
    // Prizes of the older screens waiting to be shown.
    static inline std::vector<MatchPrize> pooledPrizes;
    static inline GameMode gameMode = GameMode::ThreeVSThree;
    static inline StageMode stageMode = StageMode::FRIENDLY;
    // The game's pause flag: set while a settings dialog holds the match, cleared when it closes.
    static inline bool paused = false;

    // A new room wanted: 99 players, the mode id of the shared "game_mode_data", first match when the
    // shared "profile" is a new account (otherwise, and without a stored profile, false). Throws
    // SessionDataMissing when no game mode is stored.
    static std::shared_ptr<::zk::RoomSettings> RoomSettings();
    // The same with the given game mode id.
    static std::shared_ptr<::zk::RoomSettings> RoomSettings(std::int32_t m_GameModeId);

    // The setting of the current gameMode (any other value: "1V1", 2, 300 s, mode 1), with stageMode.
    static GameModeSetting GetGameModeSettingByGameMode();

    // Sorts the list held under "heroes" in place by ascending training level and returns that very
    // list. Throws SessionDataMissing when no heroes are stored.
    static std::vector<Zentrik::HeroPtr>& ByRarityHeroes();
    // At least one owned hero is an NFT hero (false when none are stored).
    static bool HasNFT();
    // Rarity id -> owned heroes of that band that fit the grid type, ids ascending, each list in stored
    // order. A hero with a malformed code is left out with an error line.
    static std::map<std::int32_t, std::vector<Zentrik::HeroPtr>> GroupByRarities(GridType gridType);
};

}  // namespace zk
