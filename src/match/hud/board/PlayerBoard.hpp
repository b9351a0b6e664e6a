#pragma once
// The in-match player board: one row per player (avatar, nickname, level, verified mark, ranked badge, status
// flag, and the kills, deaths and damage the room server counts), hidden until the board button is held.
//
//   PlayerBoardController          the panel and its two columns; adds a row when a character's team layer is
//                                  set on this client ("OnCharacterSetLayer"), keeps each team's rows sorted by
//                                  kills, marks deaths and respawns
//   PlayerBoardListItemController  one column: its pre-made rows, lent to players and parked again
//   PlayerBoardItemController      one row
//   NetworkPlayerBoardController   hands the board the room server's scores (122), deaths (102), respawns (111)
//
// A column adds no row once its pre-made rows are all in use. Rows of players who left stay on the board with
// their last values. Events for players missing from the match registries or from the board change nothing
// (a warning line names the event when the player is not in the registries). Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "characters/records/Character.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace engine::rooms {
class RoomClient;
}

namespace zk {

class CharacterManager;
class PlayerBadgeController;

enum class PlayerBoardItemStatus : std::int32_t { MATE = 0, ENEMY = 1, DEATH = 2, NEUTRAL = 3 };

const char* PlayerBoardItemStatusName(PlayerBoardItemStatus status);

struct PlayerBoardItemFlagStatusSetting {
    std::string m_Flag;  // sprite id
    PlayerBoardItemStatus m_Status = PlayerBoardItemStatus::MATE;
};

class PlayerBoardItemController : public Core {
public:
    // Designer-set.
    engine::Ref<engine::Image> m_FlagImage;
    engine::Ref<engine::Image> m_DeathOverlayImage;
    engine::Ref<engine::Image> m_DeathIconImage;
    engine::Ref<engine::Text> m_Nickname, m_Kills, m_Deaths, m_Damage, m_PlayerLevel;
    engine::Ref<engine::GameObject> m_Verified;
    engine::Ref<PlayerBadgeController> m_PlayerBadgeController;
    engine::Ref<engine::Image> m_PlayerAvatar;
    std::vector<PlayerBoardItemFlagStatusSetting> m_PlayerBoardItemFlagStatusSettings;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;
    // The wanted status (the designer's start value); the row's frame step shows it.
    PlayerBoardItemStatus m_PlayerBoardItemStatus = PlayerBoardItemStatus::MATE;
    bool m_Available = true;

    // Shows the record's nickname, level, mark and badge, and 0 kills, deaths and damage: a row lent again
    // never keeps what it showed for an earlier player.
    void Configure(const CharacterPtr& record);
    // When the value differs from the one on display: keeps it, shows the text (an empty one too), true.
    bool SetKills(std::int32_t value, const std::string& text);
    bool SetDeaths(std::int32_t value, const std::string& text);
    bool SetDamage(std::int32_t value, const std::string& text);
    void SetStatus(PlayerBoardItemStatus status);
    void InitiaStatus() { m_PlayerBoardItemStatus = m_InitialPlayerBoardItemStatus; }
    void Release();

    [[nodiscard]] std::int32_t HashedUserId() const { return m_Character ? m_Character->HashedUserId() : 0; }
    [[nodiscard]] const CharacterPtr& GetCharacter() const { return m_Character; }
    [[nodiscard]] std::int32_t CurrentKills() const { return m_CurrentKills; }
    [[nodiscard]] std::int32_t CurrentDeaths() const { return m_CurrentDeaths; }
    [[nodiscard]] std::int32_t CurrentDamage() const { return m_CurrentDamage; }
    [[nodiscard]] PlayerBoardItemStatus CurrentStatus() const { return m_CurrentPlayerBoardItemStatus; }
    [[nodiscard]] PlayerBoardItemStatus InitialStatus() const { return m_InitialPlayerBoardItemStatus; }

protected:
    // Creation (first activation): death marks off, the wanted status shown and kept as the initial one (the
    // status before the death when the player is dead now).
    void Awake() override;
    // Before the first frame: the numbers on display as text.
    void Start() override;
    // Each enable with a record: fetches the player's avatar.
    void OnEnable() override;
    // Every frame: adopts a new wanted status; the death marks follow DEATH.
    void Update() override;

private:
    void ShowStatus(PlayerBoardItemStatus status);
    void FetchAvatar();

    CharacterPtr m_Character;
    PlayerBoardItemStatus m_CurrentPlayerBoardItemStatus = PlayerBoardItemStatus::MATE;
    PlayerBoardItemStatus m_InitialPlayerBoardItemStatus = PlayerBoardItemStatus::MATE;
    // What the row showed before its player's death: a row first shown while its player is dead starts from it,
    // so that the respawn does not bring the death back.
    PlayerBoardItemStatus m_StatusBeforeDeath = PlayerBoardItemStatus::MATE;
    PlayerBoardItemFlagStatusSetting m_CurrentPlayerBoardItemFlagStatusSetting;
    std::int32_t m_CurrentKills = 0;
    std::int32_t m_CurrentDeaths = 0;
    std::int32_t m_CurrentDamage = 0;
    std::uint64_t m_AvatarRequest = 0;
};

class PlayerBoardListItemController : public Core {
public:
    // Designer-set.
    engine::Ref<engine::GameObject> m_Container;
    engine::Ref<engine::GameObject> m_ItemTemplate;  // only tested for presence
    engine::Ref<engine::GameObject> m_PlayerBoardPoolItemTransform;
    std::vector<engine::Ref<PlayerBoardItemController>> m_ListIteamControllerPool;

    // The player's row object: the one lent to it already, else the first free pre-made row; nothing when the
    // column has no container or template, or no free row.
    engine::GameObject* AddNewPlayer(CharacterManager& hub);
    // Parks the player's row again and forgets it.
    void RemovePlayer(std::int32_t hashedUserId);
    [[nodiscard]] PlayerBoardItemController* RowOf(std::int32_t hashedUserId) const;

private:
    std::map<std::int32_t, engine::Ref<PlayerBoardItemController>> m_ItemControllerPoolDictonary;
};

class PlayerBoardController : public Core {
public:
    // Designer-set.
    engine::Ref<engine::GameObject> m_PlayerBoard;
    engine::Ref<engine::GameObject> m_TeamA, m_TeamB;
    engine::Ref<PlayerBoardListItemController> m_ListIteamControllerTeamA, m_ListIteamControllerTeamB;
    bool m_BattleRoyale = false;
    bool m_Teams = false;
    // The room client whose characters the board shows (the process's own when unset).
    engine::rooms::RoomClient* m_Client = nullptr;

    void Show();
    void Hide();
    [[nodiscard]] bool IsShown() const;

    void OnCharacterSetLayer(engine::GameObject* character, int layer);
    void OnPlayerPropertyChanged2(CharacterManager& hub, std::int32_t kills, std::int32_t deaths, std::int32_t damage,
                                  const std::string& killsText, const std::string& deathsText,
                                  const std::string& damageText);
    void OnPlayerDied(CharacterManager& victim);
    void OnPlayerRespawn(CharacterManager& hub);
    void CleanBoard();

    [[nodiscard]] bool IsOnBoard(std::int32_t hashedUserId) const { return m_Board.count(hashedUserId) != 0; }
    // The rows of a team in display order.
    [[nodiscard]] std::vector<PlayerBoardItemController*> Rows(std::int32_t team) const;
    // The row of a player on the board; nullptr when it has none.
    [[nodiscard]] PlayerBoardItemController* RowOf(std::int32_t hashedUserId) const;

protected:
    // Creation: the columns the board kind uses, and the bus events until destruction.
    void Awake() override;
    // Destruction: stops listening and destroys the rows on the board.
    void OnDestroy() override;

private:
    void OnPlayerLeaved(const std::string& userId);
    void OnLeftedRoom();
    [[nodiscard]] PlayerBoardItemController* TeamRow(const CharacterManager& hub) const;

    std::map<std::int32_t, engine::Ref<engine::GameObject>> m_Board;
    std::map<std::int32_t, engine::Ref<PlayerBoardListItemController>> m_PlayerBoardListItemControllerUser;
    std::map<std::int32_t, std::map<std::int32_t, engine::Ref<PlayerBoardItemController>>> m_PlayersHashMode;
    std::map<std::int32_t, std::vector<engine::Ref<PlayerBoardItemController>>> m_PlayersList;
    engine::EventToken m_LayerToken = 0;
    engine::EventToken m_LeavedToken = 0;
    engine::EventToken m_LeftToken = 0;
};

class NetworkPlayerBoardController : public Core {
public:
    engine::Ref<PlayerBoardController> m_PlayerBoardController;  // designer-set

    void OnPlayerScoreChanged(const engine::rooms::RoomArray& payload);
    void OnPlayerDied(const engine::rooms::RoomArray& payload);
    void OnRespawnPlayer(const engine::rooms::RoomArray& payload);

protected:
    // Creation: registers the three room events until destruction.
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zk
