/*
 * Fills the match board's rows from two sources: a character's layer being set brings the player a
 * row, and room events then change its numbers and status. A column lends out one of its pre-made
 * rows, and the board files that row by player id and by team, so later events reach it through
 * the team lookup. Events for a player who has not been filed yet are dropped, so the layer event
 * has to come first. Status changes are only requested on a row and become visible in its next
 * frame step, while numbers are written at once. Avatars arrive later through a coroutine that
 * checks whether the row still belongs to the same player.
 */
#include "match/hud/board/PlayerBoard.hpp"

#include <algorithm>
#include <exception>
#include <memory>

#include "characters/hub/CharacterManager.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/Task.hpp"
#include "engine/device/Platform.hpp"
#include "engine/input/Cursor.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/Params.hpp"
#include "lobby/shell/RankedWidgets.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/ServerToClientEvents.hpp"
#include "profile/screen/ImageFetcher.hpp"

namespace zk {

namespace {

void SetImageOn(const engine::Ref<engine::Image>& image, bool on) {
    if (engine::Image* i = image.Get()) i->SetEnabled(on);
}

void SetTextOf(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.Get()) t->SetText(std::move(value));
}

// The avatar of the row's player once it has downloaded; dropped when the row was lent to someone else since.
engine::FireAndForget ShowAvatar(engine::Ref<PlayerBoardItemController> row, engine::Ref<engine::Image> avatar,
                                 std::string userId, std::int32_t hashedUserId) {
    std::shared_ptr<engine::Sprite> sprite;
    try {
        // The coroutine takes its arguments by value, as it outlives the call that started it and
        // references to the caller's objects could dangle after the wait.
        engine::Task<std::shared_ptr<engine::Sprite>> fetch = ImageFetcher::FetchByUserId(userId);
        sprite = co_await std::move(fetch);
    } catch (const std::exception&) {
        co_return;  // the fetcher has said why; the row keeps no avatar
    }
    // Everything may have changed during the wait: the row or image may be gone, or the row
    // released (its id is then 0) or lent to another player, whose avatar must not be overwritten.
    if (!row || !avatar || row->HashedUserId() != hashedUserId || !sprite) co_return;
    avatar->SetSpriteId(sprite->id);
}

}  // namespace

const char* PlayerBoardItemStatusName(PlayerBoardItemStatus status) {
    switch (status) {
        case PlayerBoardItemStatus::MATE:
            return "MATE";
        case PlayerBoardItemStatus::ENEMY:
            return "ENEMY";
        case PlayerBoardItemStatus::DEATH:
            return "DEATH";
        case PlayerBoardItemStatus::NEUTRAL:
            return "NEUTRAL";
    }
    // Reached only by a value outside the four enumerators, such as one cast from a number.
    return "?";
}

// ---- PlayerBoardItemController

void PlayerBoardItemController::Awake() {
    SetImageOn(m_DeathOverlayImage, false);
    SetImageOn(m_DeathIconImage, false);
    ShowStatus(m_PlayerBoardItemStatus);
    // This is the only place that sets the initial status, which InitiaStatus later returns to. A
    // MATE row marked DEATH before its first activation keeps MATE here, so a respawn shows MATE.
    m_InitialPlayerBoardItemStatus = m_CurrentPlayerBoardItemStatus == PlayerBoardItemStatus::DEATH
                                         ? m_StatusBeforeDeath
                                         : m_CurrentPlayerBoardItemStatus;
}

// Only records the wish; Update changes the flag and death marks. The status before death is saved
// on the step into DEATH alone, since a second DEATH in a row would otherwise save DEATH itself.
void PlayerBoardItemController::SetStatus(PlayerBoardItemStatus status) {
    if (status == PlayerBoardItemStatus::DEATH && m_PlayerBoardItemStatus != PlayerBoardItemStatus::DEATH)
        m_StatusBeforeDeath = m_PlayerBoardItemStatus;
    m_PlayerBoardItemStatus = status;
}

void PlayerBoardItemController::Start() {
    SetTextOf(m_Kills, std::to_string(m_CurrentKills));
    SetTextOf(m_Deaths, std::to_string(m_CurrentDeaths));
    SetTextOf(m_Damage, std::to_string(m_CurrentDamage));
}

void PlayerBoardItemController::OnEnable() {
    // Catches up for a row that was lent while inactive, when Configure skipped the fetch. Rows
    // without a record have nobody to ask for.
    if (m_Character) FetchAvatar();
}

void PlayerBoardItemController::FetchAvatar() {
    // Bots have no account, so no avatar; a player's is asked for once per lending of the row.
    if (m_Character->IsBot() || m_AvatarRequest == static_cast<std::uint64_t>(m_Character->HashedUserId()) + 1) return;
    // Stored as the id plus 1, so that 0 can stand for no request yet: id 41 is kept as 42, and id
    // 0 as 1. It is set before the download starts, so enabling the row again meanwhile asks no
    // second time; a failed download is not repeated until Configure resets it.
    m_AvatarRequest = static_cast<std::uint64_t>(m_Character->HashedUserId()) + 1;
    ShowAvatar(engine::Ref<PlayerBoardItemController>(this), m_PlayerAvatar, m_Character->UserId(),
               m_Character->HashedUserId());
}

void PlayerBoardItemController::ShowStatus(PlayerBoardItemStatus status) {
    m_CurrentPlayerBoardItemStatus = status;
    m_CurrentPlayerBoardItemFlagStatusSetting = {};
    for (const PlayerBoardItemFlagStatusSetting& setting : m_PlayerBoardItemFlagStatusSettings)
        if (setting.m_Status == status) {
            // The first setting for a status wins; later duplicates in the designer's list are
            // ignored.
            m_CurrentPlayerBoardItemFlagStatusSetting = setting;
            break;
        }
    // A status without its setting shows no flag rather than the previous one.
    if (engine::Image* flag = m_FlagImage.Get()) flag->SetSpriteId(m_CurrentPlayerBoardItemFlagStatusSetting.m_Flag);
}

void PlayerBoardItemController::Update() {
    // Compares the wanted status with the shown one, so the settings are searched only on a
    // change. Of several SetStatus calls between two frames only the last is shown.
    if (m_PlayerBoardItemStatus != m_CurrentPlayerBoardItemStatus) ShowStatus(m_PlayerBoardItemStatus);
    const bool dead = m_CurrentPlayerBoardItemStatus == PlayerBoardItemStatus::DEATH;
    SetImageOn(m_DeathIconImage, dead);
    SetImageOn(m_DeathOverlayImage, dead);
}

void PlayerBoardItemController::Configure(const CharacterPtr& record) {
    m_Character = record;
    // Forgets the earlier request together with the picture cleared below; without this, a row
    // lent again to the same player would count the avatar as already asked for and stay empty.
    m_AvatarRequest = 0;
    if (engine::Image* avatar = m_PlayerAvatar.Get()) avatar->SetSpriteId({});
    SetTextOf(m_Nickname, record ? record->Nickname() : std::string());
    SetTextOf(m_PlayerLevel, std::to_string(record ? record->Level() : 0));
    if (engine::GameObject* verified = m_Verified.Get()) verified->SetActive(record && record->Verified());
    if (PlayerBadgeController* badge = m_PlayerBadgeController.Get())
        badge->Initialize(std::make_shared<NativeTypeControllerParams<RankedCategory>>(
            record ? record->RankedCategory() : RankedCategory::DEFAULT));
    // Counters and texts are reset together. SetNumber compares against the counters alone, so a
    // stale text beside a counter of 0 would survive a first score of 0.
    m_CurrentKills = m_CurrentDeaths = m_CurrentDamage = 0;
    SetTextOf(m_Kills, "0");
    SetTextOf(m_Deaths, "0");
    SetTextOf(m_Damage, "0");
    if (engine::CanvasGroup* group = m_CanvasGroup.Get()) group->SetAlpha(1);
    m_Available = false;
    GetGameObject().GetTransform().SetLocalScale(engine::Vector3::One());
    // An inactive row waits for OnEnable to fetch. m_Character and the cleared request must be in
    // place by now, as FetchAvatar reads both.
    if (record && IsActiveAndEnabled()) FetchAvatar();
}

// Makes the row lendable and drops the record, which also turns away an avatar still downloading
// for the old player. The texts stay until the next Configure, and moving the row back to the pool
// is left to the column.
void PlayerBoardItemController::Release() {
    m_Available = true;
    m_Character.reset();
}

namespace {

bool SetNumber(std::int32_t& shown, const engine::Ref<engine::Text>& text, std::int32_t value,
               const std::string& valueText) {
    // The number decides, not the text: with 3 on display, another 3 is ignored even if its text
    // differs. The result tells the caller whether anything changed.
    if (value == shown) return false;
    shown = value;
    SetTextOf(text, valueText);
    return true;
}

}  // namespace

bool PlayerBoardItemController::SetKills(std::int32_t value, const std::string& text) {
    // The board re-sorts the team only when this returns true.
    return SetNumber(m_CurrentKills, m_Kills, value, text);
}

bool PlayerBoardItemController::SetDeaths(std::int32_t value, const std::string& text) {
    return SetNumber(m_CurrentDeaths, m_Deaths, value, text);
}

bool PlayerBoardItemController::SetDamage(std::int32_t value, const std::string& text) {
    return SetNumber(m_CurrentDamage, m_Damage, value, text);
}

// ---- PlayerBoardListItemController

engine::GameObject* PlayerBoardListItemController::AddNewPlayer(CharacterManager& hub) {
    engine::GameObject* container = m_Container.Get();
    if (!container || !m_ItemTemplate || !hub.Character()) return nullptr;
    const std::int32_t id = hub.Character()->HashedUserId();
    // The layer of one character can be set more than once. The player then keeps the same row
    // with its numbers, as Configure is not run again.
    if (PlayerBoardItemController* lent = RowOf(id)) return &lent->GetGameObject();
    PlayerBoardItemController* row = nullptr;
    for (const engine::Ref<PlayerBoardItemController>& pooled : m_ListIteamControllerPool)
        if (pooled && pooled->m_Available) {
            row = pooled.Get();
            break;
        }
    // Every pre-made row is in use; no new one is created.
    if (!row) return nullptr;
    row->GetGameObject().GetTransform().SetParent(&container->GetTransform(), false);
    row->Configure(hub.Character());
    // Remembers the loan, so that RowOf and RemovePlayer find the row by player id.
    m_ItemControllerPoolDictonary[id] = row;
    return &row->GetGameObject();
}

void PlayerBoardListItemController::RemovePlayer(std::int32_t hashedUserId) {
    const auto found = m_ItemControllerPoolDictonary.find(hashedUserId);
    if (found == m_ItemControllerPoolDictonary.end()) return;
    if (PlayerBoardItemController* row = found->second.Get()) {
        row->Release();
        // Without a pool object the row is still released and can be lent again, but it stays
        // under its present parent.
        if (engine::GameObject* pool = m_PlayerBoardPoolItemTransform.Get())
            row->GetGameObject().GetTransform().SetParent(&pool->GetTransform(), false);
    }
    // Erased last, since the steps above still use the entry. It goes even if the row object no
    // longer exists.
    m_ItemControllerPoolDictonary.erase(found);
}

PlayerBoardItemController* PlayerBoardListItemController::RowOf(std::int32_t hashedUserId) const {
    // Looks up with find, as indexing would insert an empty entry for an unknown player.
    const auto found = m_ItemControllerPoolDictonary.find(hashedUserId);
    return found == m_ItemControllerPoolDictonary.end() ? nullptr : found->second.Get();
}

// ---- PlayerBoardController

void PlayerBoardController::Awake() {
    if (engine::GameObject* a = m_TeamA.Get()) a->SetActive(true);
    // The second column is used only in team matches outside battle royale; otherwise everyone is
    // listed in the first.
    if (engine::GameObject* b = m_TeamB.Get()) b->SetActive(m_Teams && !m_BattleRoyale);
    m_LayerToken = engine::EventBus::Register("OnCharacterSetLayer", this, &PlayerBoardController::OnCharacterSetLayer);
    m_LeavedToken = engine::EventBus::Register("OnPlayerLeaved", this, &PlayerBoardController::OnPlayerLeaved);
    m_LeftToken = engine::EventBus::Register("OnLeftedRoom", this, &PlayerBoardController::OnLeftedRoom);
}

void PlayerBoardController::OnDestroy() {
    // Stops listening before the rows go, so that no bus event can reach a board being taken down.
    engine::EventBus::Unregister(m_LayerToken);
    engine::EventBus::Unregister(m_LeavedToken);
    engine::EventBus::Unregister(m_LeftToken);
    m_LayerToken = m_LeavedToken = m_LeftToken = 0;
    CleanBoard();
}

// The rows of players who left stay with their last values.
void PlayerBoardController::OnPlayerLeaved(const std::string& /*userId*/) {}
void PlayerBoardController::OnLeftedRoom() {}

void PlayerBoardController::Show() {
    if (engine::GameObject* board = m_PlayerBoard.Get()) board->SetActive(true);
    // Frees the mouse only when the panel really came up; without a panel object the cursor is
    // left alone.
    if (IsShown() && !engine::Platform::IsMobilePlatform()) {
        engine::Cursor::SetLockState(engine::CursorLockMode::None);
        engine::Cursor::SetVisible(true);
    }
}

void PlayerBoardController::Hide() {
    if (engine::GameObject* board = m_PlayerBoard.Get()) board->SetActive(false);
    // A missing panel counts as hidden, so the cursor is locked in that case too.
    if (!IsShown() && !engine::Platform::IsMobilePlatform()) {
        engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
        engine::Cursor::SetVisible(false);
    }
}

bool PlayerBoardController::IsShown() const {
    const engine::GameObject* board = m_PlayerBoard.Get();
    return board && board->ActiveSelf();
}

void PlayerBoardController::OnCharacterSetLayer(engine::GameObject* character, int layer) {
    CharacterManager* hub = character ? character->GetComponent<CharacterManager>() : nullptr;
    if (!hub || !hub->Character()) return;
    engine::rooms::RoomClient& client = m_Client ? *m_Client : engine::rooms::RoomClient::Default();
    // Each client's copies are set from that client's side; this board shows its own client's.
    if (const auto* view = character->GetComponent<engine::rooms::NetworkView>(); view && &view->Client() != &client)
        return;
    const CharacterPtr record = hub->Character();
    // In battle royale the board lists the local player only.
    if (m_BattleRoyale && record->UserId() != client.UserId()) return;
    const bool enemy = layer == engine::kit::CharacterLayerManager::EnemyLayer;
    // An enemy goes to the second column only in team matches. Without teams, friend and foe share
    // the first, and the ENEMY status set below tells them apart.
    PlayerBoardListItemController* column =
        enemy && m_Teams ? m_ListIteamControllerTeamB.Get() : m_ListIteamControllerTeamA.Get();
    if (!column) return;
    engine::GameObject* rowObject = column->AddNewPlayer(*hub);
    const std::int32_t id = record->HashedUserId();
    m_PlayerBoardListItemControllerUser.try_emplace(id, column);
    if (!rowObject) return;
    PlayerBoardItemController* row = rowObject->GetComponent<PlayerBoardItemController>();
    if (!row) return;
    if (!m_Teams && enemy) row->SetStatus(PlayerBoardItemStatus::ENEMY);
    // A repeated layer event ends here, so a player is filed once, under the team held at the
    // first event.
    if (IsOnBoard(id)) return;
    m_PlayersHashMode[record->Team()].try_emplace(id, row);
    std::vector<engine::Ref<PlayerBoardItemController>>& list = m_PlayersList[record->Team()];
    // The list is the display order, so a row may appear in it once only, also when it was lent
    // before to another player of the team.
    if (std::find(list.begin(), list.end(), engine::Ref<PlayerBoardItemController>(row)) == list.end())
        list.emplace_back(row);
    // Entered last: IsOnBoard answers yes only once the team map and the list hold the row.
    m_Board[id] = rowObject;
}

PlayerBoardItemController* PlayerBoardController::TeamRow(const CharacterManager& hub) const {
    // The board is asked first, because the team maps keep their entries after CleanBoard. The
    // search then uses the player's current team, so a player filed under another one yields
    // nullptr.
    if (!hub.Character() || !IsOnBoard(hub.Character()->HashedUserId())) return nullptr;
    const auto team = m_PlayersHashMode.find(hub.Character()->Team());
    if (team == m_PlayersHashMode.end()) return nullptr;
    const auto row = team->second.find(hub.Character()->HashedUserId());
    return row == team->second.end() ? nullptr : row->second.Get();
}

void PlayerBoardController::OnPlayerPropertyChanged2(CharacterManager& hub, std::int32_t kills, std::int32_t deaths,
                                                     std::int32_t damage, const std::string& killsText,
                                                     const std::string& deathsText, const std::string& damageText) {
    PlayerBoardItemController* row = TeamRow(hub);
    if (!row) return;
    // Deaths and damage come before kills, because unchanged kills return early and would leave
    // the other two unwritten.
    row->SetDeaths(deaths, deathsText);
    row->SetDamage(damage, damageText);
    if (!row->SetKills(kills, killsText)) return;
    std::vector<engine::Ref<PlayerBoardItemController>>& list = m_PlayersList[hub.Character()->Team()];
    // Most kills first. The sort is stable, so players with equal kills keep their order and do
    // not swap places: kills of 3, 5, 5 become 5, 5, 3 with the two fives as they were. A row that
    // no longer exists counts as 0.
    std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) {
        return (x ? x->CurrentKills() : 0) > (y ? y->CurrentKills() : 0);
    });
    // Carries the list order over to the screen: the leader gets sibling index 0, the next 1, and
    // so on.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]) list[i]->GetGameObject().GetTransform().SetSiblingIndex(static_cast<int>(i));
}

void PlayerBoardController::OnPlayerDied(CharacterManager& victim) {
    // The numbers are left alone here; the death count comes with the score event.
    if (PlayerBoardItemController* row = TeamRow(victim)) row->SetStatus(PlayerBoardItemStatus::DEATH);
}

void PlayerBoardController::OnPlayerRespawn(CharacterManager& hub) {
    // Goes back to the status kept at the row's creation, which is never DEATH unless the row was
    // set up that way.
    if (PlayerBoardItemController* row = TeamRow(hub)) row->InitiaStatus();
}

void PlayerBoardController::CleanBoard() {
    for (auto& [id, row] : m_Board)
        if (engine::GameObject* object = row.Get()) engine::Destroy(object);
    // Only this map is emptied. Rows skips entries in the team lists whose row has gone.
    m_Board.clear();
}

std::vector<PlayerBoardItemController*> PlayerBoardController::Rows(std::int32_t team) const {
    std::vector<PlayerBoardItemController*> rows;
    const auto found = m_PlayersList.find(team);
    if (found == m_PlayersList.end()) return rows;
    for (const auto& row : found->second)
        if (row) rows.push_back(row.Get());
    return rows;
}

PlayerBoardItemController* PlayerBoardController::RowOf(std::int32_t hashedUserId) const {
    const auto found = m_Board.find(hashedUserId);
    // Goes through the row object, so a player whose row was destroyed gives nullptr like an
    // unknown one.
    return found != m_Board.end() && found->second ? found->second->GetComponent<PlayerBoardItemController>() : nullptr;
}

// ---- NetworkPlayerBoardController

void NetworkPlayerBoardController::Awake() {
    // Each registration needs its twin with the same code and method in OnDestroy, or the handler
    // would be called on a destroyed object.
    NetworkEventHandler::Register(PlayerScoreChanged::EvCode,
                                  {this, &NetworkPlayerBoardController::OnPlayerScoreChanged});
    NetworkEventHandler::Register(PlayerDied::EvCode, {this, &NetworkPlayerBoardController::OnPlayerDied});
    NetworkEventHandler::Register(RespawnPlayer::EvCode, {this, &NetworkPlayerBoardController::OnRespawnPlayer});
}

void NetworkPlayerBoardController::OnDestroy() {
    NetworkEventHandler::Unregister(PlayerScoreChanged::EvCode,
                                    {this, &NetworkPlayerBoardController::OnPlayerScoreChanged});
    NetworkEventHandler::Unregister(PlayerDied::EvCode, {this, &NetworkPlayerBoardController::OnPlayerDied});
    NetworkEventHandler::Unregister(RespawnPlayer::EvCode, {this, &NetworkPlayerBoardController::OnRespawnPlayer});
}

namespace {

CharacterManager* ByHash(std::int32_t id, const char* event) {
    const auto found = NetworkSpawner::PlayerHashPool.find(id);
    // A player whose object is already gone is treated like an unknown one, with a warning and
    // nullptr.
    if (found != NetworkSpawner::PlayerHashPool.end() && found->second) return found->second.Get();
    engine::Log::Warning(std::string("[match] board: ") + event + " for player " + std::to_string(id) +
                         ", who is not in the match; ignored");
    return nullptr;
}

}  // namespace

void NetworkPlayerBoardController::OnPlayerScoreChanged(const engine::rooms::RoomArray& payload) {
    const auto score = PlayerScoreChanged::Read(payload);
    PlayerBoardController* board = m_PlayerBoardController.Get();
    // A payload that cannot be read, or a missing board, drops the event without a log line.
    if (!score || !board) return;
    if (CharacterManager* hub = ByHash(score->m_HashedUserId, "a score"))
        board->OnPlayerPropertyChanged2(*hub, score->m_Kills, score->m_Deaths, score->m_Damage, score->m_KillsText,
                                        score->m_DeathsText, score->m_DamageText);
}

void NetworkPlayerBoardController::OnPlayerDied(const engine::rooms::RoomArray& payload) {
    const auto died = PlayerDied::Read(payload);
    PlayerBoardController* board = m_PlayerBoardController.Get();
    if (!died || !board) return;
    // A death names its victim by user id, unlike scores and respawns, which carry the hashed id,
    // so the other registry is searched.
    const auto found = NetworkSpawner::PlayerPool.find(died->m_VictimUserId);
    if (found == NetworkSpawner::PlayerPool.end() || !found->second) {
        engine::Log::Warning("[match] board: a death of \"" + died->m_VictimUserId +
                             "\", who is not in the match; ignored");
        return;
    }
    board->OnPlayerDied(*found->second);
}

void NetworkPlayerBoardController::OnRespawnPlayer(const engine::rooms::RoomArray& payload) {
    const auto respawn = RespawnPlayer::Read(payload);
    PlayerBoardController* board = m_PlayerBoardController.Get();
    if (!respawn || !board) return;
    if (CharacterManager* hub = ByHash(respawn->m_HashedUserId, "a respawn")) board->OnPlayerRespawn(*hub);
}

}  // namespace zk
