#pragma once
// The keys of SharedData<T>, declared once. A key names one value of one type; the same text under two
// types names two unrelated values. Each value is written and cleared by the code that owns it.
#include <string>

namespace zk::SharedDataKeys {

inline constexpr const char* Profile = "profile";                               // the own profile
inline constexpr const char* UserId = "user_id";                                // string
inline constexpr const char* Heroes = "heroes";                                 // owned heroes
inline constexpr const char* Army = "army";                                     // selected loadout
inline constexpr const char* GameModeData = "game_mode_data";                   // chosen game mode
inline constexpr const char* FallbackGameModeData = "fallback_game_mode_data";  // game mode
inline constexpr const char* CategoryModeData = "category_mode_data";           // chosen mode category
inline constexpr const char* SearchAll = "search_all";                          // bool
inline constexpr const char* AvailableModeIds = "available_mode_ids";           // array of int
inline constexpr const char* PooledPrizes = "pooled_prizes";                    // inventory items to show
inline constexpr const char* Authentication = "authentication";                 // last e-mail sign-in record
inline constexpr const char* Clan = "clan";                                     // the player's clan
inline constexpr const char* BattlePassInfoPrefix = "battle_pass_info_";        // + season number

// "battle_pass_info_" followed by the season number: cached battle-pass information.
inline std::string BattlePassInfo(int season) { return BattlePassInfoPrefix + std::to_string(season); }

}  // namespace zk::SharedDataKeys
