#pragma once
// The designer-set game-mode catalogue's records: categories of modes, each mode with its maps and unlock
// rules. Records are shared by reference: the picker stores the chosen ones process-wide and the match
// scenes read their ids, names and maps after the lobby scene (and its rule components) is gone.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.hpp"

namespace zk {

class ChangeModeMiddleware;
class EnableChangeModeMiddleware;

struct MapItemData {
    std::string m_MapAssetName;  // the map's scene name
    std::string m_MapName;       // display name
    std::string m_MapImage;      // sprite id
};

// Whether every unlock rule answers true, and the message of the last one that does not.
struct UnlockState {
    bool m_Unlocked = true;
    std::string m_Message;
};

struct GameModeUnlockData {
    std::vector<engine::Ref<ChangeModeMiddleware>> m_UnlocksMiddlewares;

    // Every rule evaluated in list order without stopping; locked when any fails, with the message of the
    // last failing rule. An empty list unlocks. A rule that is gone is skipped with an error line.
    [[nodiscard]] UnlockState Evaluate() const;
    // Every rule answers true.
    [[nodiscard]] bool IsUnlocked() const { return Evaluate().m_Unlocked; }
};

struct GameModeData {
    // Sent to matchmaking and the room; -1 means search all modes of the category, 10 is the practice room.
    std::int32_t m_ModeId = 0;
    std::string m_GameModeName;         // mode button label and pop-up title
    std::string m_GameModeDescription;  // pop-up description
    std::string m_ShortGameModeName;    // label of the lobby play button
    std::string m_Background;           // sprite ids from here on
    std::string m_SplashArt;
    std::string m_LockedBackground;  // no rule or widget reads it
    std::vector<MapItemData> m_MapItemDatas;
    bool m_Enabled = true;            // false: cannot be pressed, shows a "soon" badge
    bool m_Showed = true;             // false: built but hidden
    bool m_CanPlayWithTeams = false;  // true: stays offered while the player is in a team
    bool m_Locked = true;             // no rule reads it: locking comes from the unlock rules only
    GameModeUnlockData m_GameModeUnlockData;

    // New lists on every call: the maps' scene names, and their display names, in order.
    [[nodiscard]] std::vector<std::string> GameModeMaps() const;
    [[nodiscard]] std::vector<std::string> GameModeMapsName() const;
};

using GameModeDataPtr = std::shared_ptr<GameModeData>;

inline constexpr std::int32_t kSearchAllModeId = -1;
inline constexpr std::int32_t kPracticeRoomModeId = 10;
// The match start refuses this category unless all four loadout heroes are NFT heroes.
inline constexpr std::int32_t kCryptoCategoryId = 1;

struct CategoryModeData {
    std::int32_t m_Id = 0;              // key of the picker's button cache
    std::string m_CategoryName;         // button label and the button object's name
    std::string m_CategoryDescription;  // shown by the category information pop-up
    bool m_Enabled = true;              // a disabled category is never offered
    std::string m_Background;           // sprite ids
    std::string m_Icon;
    engine::Ref<ChangeModeMiddleware> m_Middleware;                        // entry rule, optional
    engine::Ref<EnableChangeModeMiddleware> m_EnableChangeModeMiddleware;  // visibility rule, optional
    GameModeDataPtr m_AllGameModeData;  // the search-all entry (mode id -1); offered only when named
    std::vector<GameModeDataPtr> m_GameModeDatas;

    // Enabled, and either no visibility rule or its CanPlay() is true.
    [[nodiscard]] bool IsOffered() const;
    // The entry rule's message when it has one and it fails now; none when the category may be entered.
    [[nodiscard]] std::optional<std::string> EntryRefusal() const;
    // The search-all entry exists and has a name.
    [[nodiscard]] bool OffersSearchAll() const {
        return m_AllGameModeData && !m_AllGameModeData->m_GameModeName.empty();
    }
};

using CategoryModeDataPtr = std::shared_ptr<CategoryModeData>;

}  // namespace zk
