#pragma once
// The post-game scene's podium and cards, from the backend's records of the match kept in
// PostGameService::RoomId:
//   GetMatchResultsService     the players of one team as display models at the podium's anchors, each with
//                              its card; the two paging buttons step through the match's teams
//   PostGamePlayerInfoController (+ PostGamePlayerNicknameController): one podium card
//   MatchPlayerInfoService     a tapped card opens "MatchPlayer" for that card's player
//   ConfigureMVPDumbCharacterService + MatchMVPController: the best player's model and card
//   ConfigureMatchPlayerDumbCharacterService + MatchPlayerController: the one-player scene's model and card
//   PostGameTeamsRecorder      on a map: the teams of the match's characters, kept when the match ends, since
//                              the characters are gone by the time the post-game scene is built
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SceneLoader.hpp"
#include "heroes/HeroArmySlotController.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "match/MatchEntities.hpp"

namespace zk {

class PostGameTeamsRecorder : public engine::Behaviour {
public:
    // User id to team of the characters of the last match that ended.
    static inline std::map<std::string, std::int32_t> LastTeams;

    // The live registry's teams, else those kept at the last match's end.
    [[nodiscard]] static std::map<std::string, std::int32_t> Teams();

protected:
    // Creation: a new match forgets the last one's teams and listens for MatchEnded (107).
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    void OnMatchEnded(const engine::rooms::RoomArray& payload);
};

class PostGamePlayerNicknameController : public PlayerNicknameController {
public:
    using Controller::Initialize;
    // A MatchPlayer: its nickname (the verified mark is left as it is).
    void Initialize(const ParamsPtr& params) override;
};

class PostGamePlayerInfoController : public Controller {
public:
    engine::Ref<PostGamePlayerNicknameController> m_NicknameController;
    engine::Ref<engine::Text> m_KillsCounter;
    engine::Ref<engine::Text> m_DamageCounter;
    // The player last shown.
    MatchPlayerPtr m_MatchPlayer;

    using Controller::Initialize;
    // A MatchPlayer: nickname, kills and damage, and the card shown.
    void Initialize(const ParamsPtr& params) override;
};

class MatchMVPController : public Controller {
public:
    engine::Ref<engine::Text> m_Nickname;
    engine::Ref<engine::Text> m_Kills;
    engine::Ref<engine::Text> m_Damage;
    engine::Ref<engine::Text> m_Criticals;
    engine::Ref<HeroArmySlotController> m_PrimarySlotController;
    engine::Ref<HeroArmySlotController> m_SecondarySlotController;
    engine::Ref<HeroArmySlotController> m_ComplementSlotController;

    using Controller::Initialize;
    // A MatchPlayer: its counts and its three weapons, and the card shown.
    void Initialize(const ParamsPtr& params) override;
};

class MatchPlayerController : public MatchMVPController {};

// Places the display model of a player's character at an anchor: layer 8, scale 20, the army shown.
// Nothing (an error line) when the army names no character or its template does not load; the copy or nullptr.
engine::Task<engine::GameObject*> PlaceDisplayModel(MatchPlayerPtr player, engine::Ref<engine::Transform> anchor,
                                                    engine::Ref<engine::GameObject> parent);

class GetMatchResultsService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<engine::Transform> m_MainPosition;
    engine::Ref<PostGamePlayerInfoController> m_MainPostGamePlayerInfoController;
    std::vector<engine::Ref<engine::Transform>> m_Positions;
    std::vector<engine::Ref<PostGamePlayerInfoController>> m_PostGamePlayerInfoControllers;
    engine::Ref<engine::GameObject> m_Parent;
    engine::Ref<engine::GameObject> m_Loading;
    // Shows the text "Team <n>" of the team shown, when set.
    engine::Ref<engine::Text> m_TeamLabel;
    bool m_Debug = false;
    std::string m_DebugMatchId;
    std::string m_DebugUserId;
    std::int32_t m_DebugTeam = 0;
    std::int32_t m_DebugTeamCount = 0;

    engine::Task<std::shared_ptr<MatchResult>> GetResults(std::string matchId, std::int32_t team);
    // Starts placing the players (nobody awaits it).
    void LoadTeam(std::vector<MatchPlayerPtr> players, std::string userId);
    void NextTeam();
    void PreviousTeam();
    [[nodiscard]] std::int32_t GetTeamCount() const;
    [[nodiscard]] std::int32_t GetCurrentTeam() const { return m_Team; }
    [[nodiscard]] const std::string& GetCurrentUserId() const { return m_UserId; }
    [[nodiscard]] std::string GetCurrentMatchId() const;
    static void DestroyPool(const engine::Ref<engine::GameObject>& model);

    // The models placed (those of the team shown once its placement has finished), and whether it has.
    [[nodiscard]] const std::vector<engine::Ref<engine::GameObject>>& Pool() const { return m_Pool; }
    [[nodiscard]] bool Placed() const { return m_Placed; }

protected:
    // Creation: the first load, of the local player's team.
    void Awake() override;

private:
    static engine::FireAndForget FirstLoad(engine::Ref<GetMatchResultsService> self);
    static engine::FireAndForget Page(engine::Ref<GetMatchResultsService> self, int step);
    static engine::FireAndForget Place(engine::Ref<GetMatchResultsService> self, std::vector<MatchPlayerPtr> players,
                                       std::string userId, std::uint64_t placement);
    // The players of a result that the match had: one naming no user, or (with the match's teams known) a
    // user who did not play it, is left out with a log line.
    static std::vector<MatchPlayerPtr> KnownPlayers(const std::shared_ptr<MatchResult>& result);
    void ShowTeam();

    std::string m_UserId;
    std::string m_MatchId;
    std::int32_t m_Team = 0;
    std::int32_t m_TeamCount = 0;
    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    std::uint64_t m_Placement = 0;
    bool m_Placed = false;
};

class MatchPlayerInfoService : public Service {
public:
    engine::Ref<SceneLoader> m_SceneLoader;
    // Opens "MatchPlayer" for the card's player, at once.
    void Check(PostGamePlayerInfoController& card);
};

// What the best player's and the one player's services share: where the match's record comes from and where
// its model stands. Before the first update the service fetches the record, fills the card and places the
// model.
class PlayerModelService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    std::string m_MatchId;  // debug only: else PostGameService::RoomId
    bool m_Debug = false;
    engine::Ref<engine::GameObject> m_Parent;
    engine::Ref<engine::Transform> m_Position;

protected:
    void Start() override;
    // The record to show (nothing: nothing is shown), and its card.
    virtual engine::Task<MatchPlayerPtr> Fetch() = 0;
    [[nodiscard]] virtual MatchMVPController* Card() const = 0;

private:
    static engine::FireAndForget Run(engine::Ref<PlayerModelService> self);
};

class ConfigureMVPDumbCharacterService : public PlayerModelService {
public:
    engine::Ref<MatchMVPController> m_MatchMVPController;

protected:
    engine::Task<MatchPlayerPtr> Fetch() override;
    [[nodiscard]] MatchMVPController* Card() const override { return m_MatchMVPController.Get(); }
};

class ConfigureMatchPlayerDumbCharacterService : public PlayerModelService {
public:
    // The player "MatchPlayer" shows; set before the scene change.
    static inline std::string UserId;

    engine::Ref<MatchPlayerController> m_MatchPlayerController;

protected:
    engine::Task<MatchPlayerPtr> Fetch() override;
    [[nodiscard]] MatchMVPController* Card() const override { return m_MatchPlayerController.Get(); }
};

}  // namespace zk
