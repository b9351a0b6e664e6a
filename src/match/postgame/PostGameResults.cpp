/*
 * Shows the results of the match team by team, with character models on a podium, and the pages
 * for the best player and for one chosen player. PostGameTeamsRecorder keeps who played in which
 * team once the live registry is empty; GetMatchResultsService uses that to choose the first team,
 * count the teams and filter the backend's players. Each page of results goes through LoadTeam to
 * Place, which replaces the models one by one. Place and PlayerModelService both build models with
 * PlaceDisplayModel. Ids pass between scenes in static fields, so they must be set before the next
 * scene reads them.
 */
#include "match/postgame/PostGameResults.hpp"

#include <exception>
#include <set>
#include <utility>

#include "characters/hub/CharacterManager.hpp"
#include "characters/records/Character.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "heroes/HeroesArmy.hpp"
#include "match/MatchRepository.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/postgame/PostGameClaim.hpp"
#include "profile/Profile.hpp"

namespace zk {

namespace {

constexpr int kDisplayLayer = 8;
constexpr float kDisplayScale = 20;
constexpr const char* kMatchPlayerScene = "MatchPlayer";

// What the scene's live character registry says: user id to team.
std::map<std::string, std::int32_t> LiveTeams() {
    // The teams are copied out by value, so the result stays valid after the spawner's pool is
    // emptied. Entries without a manager or a character are left out, as they have no team to
    // read.
    std::map<std::string, std::int32_t> teams;
    for (const auto& [userId, manager] : NetworkSpawner::PlayerPool)
        if (manager && manager->Character()) teams[userId] = manager->Character()->Team();
    return teams;
}

std::string SignedInUserId() {
    ProfilePtr profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    // Without a stored profile the id is empty. FirstLoad then normally finds no own team and
    // starts at team 0, and Place puts the first player of the list in the main position.
    return profile ? profile->UserId() : std::string();
}

template <typename T>
T* Use(const engine::Ref<DependencyInjector>& injector, const char* what) {
    T* found = injector ? injector->Get<T>() : nullptr;
    // Throws instead of returning null, so callers can use the result without a test of their own.
    if (!found) throw std::logic_error(std::string("[postgame] the scene's injector has no ") + what);
    return found;
}

}  // namespace

// ---- PostGameTeamsRecorder

std::map<std::string, std::int32_t> PostGameTeamsRecorder::Teams() {
    std::map<std::string, std::int32_t> live = LiveTeams();
    // The live registry wins while it has characters; the copy taken at the match's end serves
    // once they are gone.
    return live.empty() ? LastTeams : live;
}

void PostGameTeamsRecorder::Awake() {
    // LastTeams is static and still holds the previous match, whose players would otherwise pass
    // for this one's.
    LastTeams.clear();
    NetworkEventHandler::Register(MatchEnded::EvCode, RoomEventCallback(this, &PostGameTeamsRecorder::OnMatchEnded));
}

void PostGameTeamsRecorder::OnDestroy() {
    // The callback holds a pointer to this recorder, so it must be taken out before the recorder
    // goes. It is built from the same object and method as in Awake so that it names the same
    // registration.
    NetworkEventHandler::Unregister(MatchEnded::EvCode, RoomEventCallback(this, &PostGameTeamsRecorder::OnMatchEnded));
}

// Takes the copy as the match ends, while the characters can still be in the registry.
void PostGameTeamsRecorder::OnMatchEnded(const engine::rooms::RoomArray&) { LastTeams = LiveTeams(); }

// ---- cards

void PostGamePlayerNicknameController::Initialize(const ParamsPtr& params) {
    auto player = std::dynamic_pointer_cast<MatchPlayer>(params);
    if (player && m_Nickname) m_Nickname->SetText(player->Nickname());
}

void PostGamePlayerInfoController::Initialize(const ParamsPtr& params) {
    auto player = std::dynamic_pointer_cast<MatchPlayer>(params);
    if (!player) return;
    // Kept for MatchPlayerInfoService::Check, which reads the user id from the card when it is
    // opened. A card that was never given a player stays null here and opens nothing.
    m_MatchPlayer = player;
    if (m_NicknameController) m_NicknameController->Initialize(player);
    if (m_KillsCounter) m_KillsCounter->SetText(std::to_string(player->Kills()));
    if (m_DamageCounter) m_DamageCounter->SetText(std::to_string(player->Damage()));
    Activate();
}

void MatchMVPController::Initialize(const ParamsPtr& params) {
    auto player = std::dynamic_pointer_cast<MatchPlayer>(params);
    if (!player) return;
    if (m_Nickname) m_Nickname->SetText(player->Nickname());
    if (m_Kills) m_Kills->SetText(std::to_string(player->Kills()));
    if (m_Damage) m_Damage->SetText(std::to_string(player->Damage()));
    if (m_Criticals) m_Criticals->SetText(std::to_string(player->Criticals()));
    // The slots are filled one by one: an army without a secondary hero, for example, leaves that
    // slot as it was and still fills the others.
    if (const std::shared_ptr<Zentrik::HeroesArmy>& army = player->Army()) {
        if (m_PrimarySlotController && army->Primary()) m_PrimarySlotController->Initialize(army->Primary());
        if (m_SecondarySlotController && army->Secondary()) m_SecondarySlotController->Initialize(army->Secondary());
        if (m_ComplementSlotController && army->Complement())
            m_ComplementSlotController->Initialize(army->Complement());
    }
    Activate();
}

// ---- display models

engine::Task<engine::GameObject*> PlaceDisplayModel(MatchPlayerPtr player, engine::Ref<engine::Transform> anchor,
                                                    engine::Ref<engine::GameObject> parent) {
    // The army is held by this coroutine because it is needed again after the load, when the copy
    // is initialized. A null player gives a null army, hence an empty key and no model.
    const std::shared_ptr<Zentrik::HeroesArmy> army = player ? player->Army() : nullptr;
    std::string key;
    try {
        // Building the key can throw on a character that does not read. The exception stops here,
        // so one bad player costs only its own model and not the rest of the podium.
        if (army && army->Character()) key = DumbCharacterController::TemplateKey(*army->Character());
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[postgame] a player's character does not read: ") + e.what());
    }
    AddressablesCache* cache = AddressablesCache::Instance();
    if (key.empty() || !cache) {
        if (!cache) engine::Log::Error("[postgame] no template cache for the display models");
        co_return nullptr;
    }
    engine::Task<AddressablesCache::TemplatePtr> load = cache->LoadTask(key);
    AddressablesCache::TemplatePtr figure = co_await load;
    // The anchor is tested after the load because its scene may have been left meanwhile. A null
    // result tells the caller that there is nothing to keep or destroy.
    if (!figure || !anchor) co_return nullptr;
    engine::InstantiateOptions options;
    options.position = anchor->Position();
    options.rotation = anchor->Rotation();
    if (parent) options.parent = parent.Get();
    engine::GameObject* copy = figure->Instantiate(options);
    if (!copy) co_return nullptr;
    // The layer is set on the whole hierarchy, and before Initialize; parts that Initialize may
    // add are not covered by this call.
    copy->SetLayerRecursively(kDisplayLayer);
    copy->GetTransform().SetLocalScale({kDisplayScale, kDisplayScale, kDisplayScale});
    if (auto* dumb = copy->GetComponent<DumbCharacterController>()) dumb->Initialize(army);
    co_return copy;
}

// ---- GetMatchResultsService

std::string GetMatchResultsService::GetCurrentMatchId() const {
    return m_Debug ? m_DebugMatchId : PostGameService::RoomId;
}

std::int32_t GetMatchResultsService::GetTeamCount() const {
    if (m_Debug) return m_DebugTeamCount;
    // The set counts distinct teams, not players: a and b in team 0 with c in team 1 give 2. The
    // result is 0 when no teams are known.
    std::set<std::int32_t> teams;
    for (const auto& [userId, team] : PostGameTeamsRecorder::Teams()) teams.insert(team);
    return static_cast<std::int32_t>(teams.size());
}

engine::Task<std::shared_ptr<MatchResult>> GetMatchResultsService::GetResults(std::string matchId, std::int32_t team) {
    MatchResultFinder* finder = Use<MatchResultFinder>(m_DependencyInjector, "MatchResultFinder");
    return finder->Execute(std::move(matchId), team);
}

std::vector<MatchPlayerPtr> GetMatchResultsService::KnownPlayers(const std::shared_ptr<MatchResult>& result) {
    std::vector<MatchPlayerPtr> players;
    if (!result) return players;
    // With the match's characters known, a name the match never had is the backend's fault, not a player.
    const std::map<std::string, std::int32_t> teams = PostGameTeamsRecorder::Teams();
    for (const MatchPlayerPtr& player : result->Players()) {
        if (!player || player->UserId().empty()) {
            engine::Log::Error("[postgame] the match's results name a player without a user id; left out");
            continue;
        }
        // The filter applies only when teams are known. With an empty map nobody can be checked,
        // so each player with a user id is kept.
        if (!teams.empty() && !teams.count(player->UserId())) {
            engine::Log::Error("[postgame] the match's results name " + player->UserId() +
                               ", who did not play it; left out");
            continue;
        }
        players.push_back(player);
    }
    return players;
}

void GetMatchResultsService::Awake() { FirstLoad(engine::Ref<GetMatchResultsService>(this)); }

void GetMatchResultsService::ShowTeam() {
    // Teams count from 0 inside and from 1 on the label: m_Team 0 reads "Team 1".
    if (m_TeamLabel) m_TeamLabel->SetText("Team " + std::to_string(m_Team + 1));
}

engine::FireAndForget GetMatchResultsService::FirstLoad(engine::Ref<GetMatchResultsService> self) {
    // The match id, user id, team and team count are settled before the first wait, because
    // NextTeam and PreviousTeam work from these fields.
    self->m_MatchId = self->GetCurrentMatchId();
    self->m_UserId = self->m_Debug ? self->m_DebugUserId : SignedInUserId();
    if (self->m_Debug) {
        self->m_Team = self->m_DebugTeam;
    } else {
        const std::map<std::string, std::int32_t> teams = PostGameTeamsRecorder::Teams();
        const auto own = teams.find(self->m_UserId);
        // A user not found among the teams starts at team 0.
        self->m_Team = own != teams.end() ? own->second : 0;
    }
    self->m_TeamCount = self->GetTeamCount();
    // Returns before the loading sign is switched on, so it is not left showing.
    if (self->m_MatchId.empty()) {
        engine::Log::Warning("[postgame] no match id: no results to show");
        co_return;
    }
    if (self->m_Loading) self->m_Loading->SetActive(true);
    self->ShowTeam();
    engine::Task<std::shared_ptr<MatchResult>> fetch = self->GetResults(self->m_MatchId, self->m_Team);
    std::shared_ptr<MatchResult> result = co_await fetch;
    // The scene may have been left during the fetch; nothing of self may be used before this test.
    if (!self) co_return;
    if (self->m_Loading) self->m_Loading->SetActive(false);
    self->LoadTeam(KnownPlayers(result), self->m_UserId);
}

void GetMatchResultsService::NextTeam() { Page(engine::Ref<GetMatchResultsService>(this), 1); }
void GetMatchResultsService::PreviousTeam() { Page(engine::Ref<GetMatchResultsService>(this), -1); }

engine::FireAndForget GetMatchResultsService::Page(engine::Ref<GetMatchResultsService> self, int step) {
    if (step > 0) {
        // Forward wraps past the last team: with 3 teams, 1 goes to 2 and 2 goes to 0.
        self->m_Team = self->m_Team + 1 > self->m_TeamCount - 1 ? 0 : self->m_Team + 1;
    } else {
        // Back wraps below zero: with 3 teams, 0 goes to 2 and 2 goes to 1.
        self->m_Team = self->m_Team - 1 < 0 ? self->GetTeamCount() - 1 : self->m_Team - 1;
    }
    if (self->m_Loading) self->m_Loading->SetActive(true);
    // The label changes before the fetch, so the new team's number is already there while its
    // players load.
    self->ShowTeam();
    engine::Task<std::shared_ptr<MatchResult>> fetch = self->GetResults(self->m_MatchId, self->m_Team);
    std::shared_ptr<MatchResult> result = co_await fetch;
    if (!self) co_return;
    // A null result is treated like an empty team. There is one more fetch and no loop, so a
    // second empty answer is shown as an empty podium.
    if (!result || result->Players().empty()) {
        // An empty team: forward wraps to the first team, back to the last.
        self->m_Team = step > 0 ? 0 : self->GetTeamCount() - 1;
        self->ShowTeam();
        engine::Task<std::shared_ptr<MatchResult>> again = self->GetResults(self->m_MatchId, self->m_Team);
        std::shared_ptr<MatchResult> other = co_await again;
        if (!self) co_return;
        result = std::move(other);
    }
    if (self->m_Loading) self->m_Loading->SetActive(false);
    self->LoadTeam(KnownPlayers(result), self->m_UserId);
}

void GetMatchResultsService::DestroyPool(const engine::Ref<engine::GameObject>& model) {
    if (model) engine::Destroy(model.Get());
}

void GetMatchResultsService::LoadTeam(std::vector<MatchPlayerPtr> players, std::string userId) {
    // Each call takes a new number, which makes the Place still running for the previous team
    // stale at its next check.
    Place(engine::Ref<GetMatchResultsService>(this), std::move(players), std::move(userId), ++m_Placement);
}

engine::FireAndForget GetMatchResultsService::Place(engine::Ref<GetMatchResultsService> self,
                                                    std::vector<MatchPlayerPtr> players, std::string userId,
                                                    std::uint64_t placement) {
    // Models that an earlier placement already put in the pool are removed here. One it is still
    // loading is not in the pool yet, so that placement destroys it itself when it finds itself
    // stale.
    for (const engine::Ref<engine::GameObject>& model : self->m_Pool) DestroyPool(model);
    self->m_Pool.clear();
    self->m_Placed = false;
    if (players.empty()) {
        // With no players there is nothing to load, so the placement counts as done at once, with
        // an empty podium.
        self->m_Placed = true;
        co_return;
    }
    // The signed-in user gets the main position, and the first player stands in when the user is
    // not in this team. From A, B, C with user B, B is the main player and A and C take side
    // places 0 and 1.
    auto main = players.begin();
    for (auto it = players.begin(); it != players.end(); ++it)
        if ((*it)->UserId() == userId) {
            main = it;
            break;
        }
    // Copied before the erase, which removes the element and invalidates the iterator.
    MatchPlayerPtr mainPlayer = *main;
    players.erase(main);
    // A newer placement (a team switch) takes over: this one places nothing more.
    auto stale = [&] { return !self || self->m_Placement != placement; };
    if (!self->m_MainPosition) {
        ServerEventDispatcher::Send("main_position_null", "Main position is null", userId);
    } else {
        engine::Task<engine::GameObject*> place = PlaceDisplayModel(mainPlayer, self->m_MainPosition, self->m_Parent);
        engine::GameObject* model = co_await place;
        if (stale()) {
            // The model finished loading for a placement that no longer counts. It is in no pool,
            // so nothing else would remove it.
            if (model) engine::Destroy(model);
            co_return;
        }
        // The card is filled even when no model could be made, so a missing figure does not hide
        // the player's numbers.
        if (self->m_MainPostGamePlayerInfoController) self->m_MainPostGamePlayerInfoController->Initialize(mainPlayer);
        if (model) self->m_Pool.emplace_back(model);
    }
    for (std::size_t i = 0; i < players.size(); ++i) {
        // Place i, model i and card i belong together. The first missing place ends the loop: with
        // 4 side players and 3 places, i stops at 3 and one player is reported as left over.
        if (i >= self->m_Positions.size() || !self->m_Positions[i]) {
            if (i < players.size())
                engine::Log::Info("[postgame] " + std::to_string(players.size() - i) +
                                  " player(s) of the team have no place on the podium");
            break;
        }
        // Models load one at a time, so the podium fills in order and a team switch stops the work
        // after the current load.
        engine::Task<engine::GameObject*> place = PlaceDisplayModel(players[i], self->m_Positions[i], self->m_Parent);
        engine::GameObject* model = co_await place;
        if (stale()) {
            if (model) engine::Destroy(model);
            co_return;
        }
        if (i < self->m_PostGamePlayerInfoControllers.size() && self->m_PostGamePlayerInfoControllers[i])
            self->m_PostGamePlayerInfoControllers[i]->Initialize(players[i]);
        if (model) self->m_Pool.emplace_back(model);
    }
    // Set only by a placement that ran to its end; a stale one returns earlier and leaves the flag
    // to its successor.
    self->m_Placed = true;
}

// ---- MatchPlayerInfoService

void MatchPlayerInfoService::Check(PostGamePlayerInfoController& card) {
    if (!card.m_MatchPlayer) return;  // an empty card opens nothing
    // The id must be stored before the scene is loaded, since the player page reads this static
    // field in Fetch.
    ConfigureMatchPlayerDumbCharacterService::UserId = card.m_MatchPlayer->UserId();
    if (m_SceneLoader) m_SceneLoader->LoadAddressable(kMatchPlayerScene, false);
}

// ---- best player and one player

void PlayerModelService::Start() { Run(engine::Ref<PlayerModelService>(this)); }

engine::FireAndForget PlayerModelService::Run(engine::Ref<PlayerModelService> self) {
    // In debug the match id set on the object is kept; otherwise it is that of the last match left
    // through PostGameService.
    if (!self->m_Debug) self->m_MatchId = PostGameService::RoomId;
    if (self->m_MatchId.empty()) co_return;
    engine::Task<MatchPlayerPtr> fetch = self->Fetch();
    MatchPlayerPtr player = co_await fetch;
    if (!self || !player) co_return;
    // The card is optional, and it is filled before the model loads so that the text does not wait
    // for the figure.
    if (MatchMVPController* card = self->Card()) card->Initialize(player);
    engine::Task<engine::GameObject*> place = PlaceDisplayModel(player, self->m_Position, self->m_Parent);
    engine::GameObject* model = co_await place;
    // If the service went away while the figure loaded, the copy has no owner left and is
    // destroyed here.
    if (!self && model) engine::Destroy(model);
}

engine::Task<MatchPlayerPtr> ConfigureMVPDumbCharacterService::Fetch() {
    return Use<MatchMVPFinder>(m_DependencyInjector, "MatchMVPFinder")->Execute(m_MatchId);
}

engine::Task<MatchPlayerPtr> ConfigureMatchPlayerDumbCharacterService::Fetch() {
    // No card was opened, so a finished task with a null player is returned and Run stops without
    // asking the backend.
    if (UserId.empty()) return engine::Task<MatchPlayerPtr>::FromResult(nullptr);
    return Use<MatchPlayerFinder>(m_DependencyInjector, "MatchPlayerFinder")->Execute(m_MatchId, UserId);
}

}  // namespace zk
