/*
 * Fills the lobby's team places with character figures, one after another, in a coroutine that may
 * wait for the backend and for each template. Execute asks the backend for the team and SetTeam
 * brings one along; both end in Refresh, which clears the old figures and then builds each member
 * through InitializeCharacter. A newer refresh or the end of the component can come during a wait,
 * so the state is tested again after each co_await. The counter m_Refreshes tells the runs apart,
 * and m_Running backs Settled.
 */
#include "lobby/shell/TeamDumbCharacterService.hpp"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/Log.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "match/flow/RoomController.hpp"
#include "profile/Profile.hpp"
#include "social/SocialSupport.hpp"
#include "social/TeamServices.hpp"

namespace zk {

namespace {
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}
}  // namespace

void TeamDumbCharacterService::Execute() { Refresh(engine::Ref<TeamDumbCharacterService>(this), true, nullptr); }

void TeamDumbCharacterService::SetTeam(TeamPtr m_CurrentTeam) {
    Refresh(engine::Ref<TeamDumbCharacterService>(this), false, std::move(m_CurrentTeam));
}

// Puts the lobby back to its empty state: each invite button shown, no figures. Refresh relies on
// this, since it only hides the buttons of slots it fills.
void TeamDumbCharacterService::Clear() {
    for (const engine::Ref<engine::GameObject>& button : m_InviteButtons) SetActive(button, true);
    for (const engine::Ref<engine::GameObject>& figure : m_Pool)
        if (figure) engine::Destroy(figure.Get());
    m_Pool.clear();
}

// Static, with self passed by value, so the coroutine frame holds a reference it can test after
// the component is gone. The team is used only when ask is false; otherwise the finder's answer
// replaces it.
engine::FireAndForget TeamDumbCharacterService::Refresh(engine::Ref<TeamDumbCharacterService> self, bool ask,
                                                        TeamPtr team) {
    // The number of this run. If run 4 is waiting when run 5 starts, m_Refreshes is 5, current()
    // is false for run 4 and it stops after its wait.
    const std::uint64_t refresh = ++self->m_Refreshes;
    auto current = [&self, refresh] { return self && self->m_Refreshes == refresh; };
    // Counts this refresh as running until its frame ends, whichever way it ends.
    struct Running {
        engine::Ref<TeamDumbCharacterService> service;
        explicit Running(engine::Ref<TeamDumbCharacterService> s) : service(std::move(s)) { ++service->m_Running; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running() {
            // The component may have been destroyed while the coroutine waited, and then there is
            // no counter left to lower.
            if (service) --service->m_Running;
        }
    } running(self);
    // Runs before the first wait, so old figures are not left standing while the team or the
    // templates load.
    self->Clear();
    if (ask) {
        auto* finder = social::UseCaseOf<CurrentTeamFinder>(self->m_DependencyInjector, "[lobby]", "the team figures");
        if (!finder) co_return;
        engine::Task<TeamPtr> pending = finder->Execute();
        TeamPtr read = co_await pending;
        if (!current()) co_return;
        team = std::move(read);
    }
    if (IsNoTeam(team)) co_return;
    const std::string me = LocalUserId();
    std::size_t slot = 0;
    for (const TeamPlayer& member : team->Players()) {
        // The local player takes no slot: for members A, the local player and B, A gets slot 0 and
        // B slot 1.
        if (member.Id() == me) continue;
        if (slot >= self->m_Positions.size()) {
            engine::Log::Error("[lobby] the team has more members than the lobby has places; the rest are not shown");
            co_return;
        }
        // The button goes before the load starts, so the place is empty while the figure loads. A
        // slot without a button passes an empty reference, which SetActive ignores.
        SetActive(self->m_InviteButtons.size() > slot ? self->m_InviteButtons[slot] : engine::Ref<engine::GameObject>(),
                  false);
        auto army = std::make_shared<Zentrik::HeroesArmy>(member.Character(), member.Primary(), member.Secondary(),
                                                          member.Complement());
        engine::Task<engine::GameObject*> building = self->InitializeCharacter(army, self->m_Positions[slot]);
        engine::GameObject* figure = co_await building;
        if (!current()) {
            // This figure never reached m_Pool, so the newer run's Clear could not find it; it has
            // to be destroyed here.
            if (figure) engine::Destroy(figure);
            co_return;
        }
        if (!figure) {
            // The slots from here on keep their invite buttons.
            SetActive(
                self->m_InviteButtons.size() > slot ? self->m_InviteButtons[slot] : engine::Ref<engine::GameObject>(),
                true);
            co_return;
        }
        self->m_Pool.emplace_back(figure);
        ++slot;
    }
}

// The room's id comes first; the stored profile serves while the room has none. With neither, the
// result is empty.
std::string TeamDumbCharacterService::LocalUserId() {
    const std::string& room = RoomController::Client().UserId();
    if (!room.empty()) return room;
    const auto profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    return profile ? profile->UserId() : std::string();
}

engine::Task<engine::GameObject*> TeamDumbCharacterService::InitializeCharacter(
    std::shared_ptr<Zentrik::HeroesArmy> m_CurrentArmy, engine::Ref<engine::Transform> m_Position) {
    if (!m_CurrentArmy || !m_CurrentArmy->Character()) {
        engine::Log::Error("[lobby] a team member without a character has no figure");
        co_return nullptr;
    }
    // Taken before the wait, because this may no longer be valid when the template arrives.
    engine::Ref<TeamDumbCharacterService> self(this);
    AddressablesCache::TemplatePtr figure;
    // Declared outside the try block so the error line can name it; it is still empty if
    // TemplateKey itself throws.
    std::string key;
    try {
        key = DumbCharacterController::TemplateKey(*m_CurrentArmy->Character());
        AddressablesCache* cache = AddressablesCache::Instance();
        if (!cache) throw std::runtime_error("no template cache");
        auto load = cache->LoadTask(key);
        AddressablesCache::TemplatePtr loaded = co_await load;
        figure = std::move(loaded);
    } catch (const std::exception& failure) {
        engine::Log::Error("[lobby] a team member's figure '" + key + "' is not shown: " + failure.what());
        co_return nullptr;
    }
    // Nothing has been instantiated yet, so giving up here leaves nothing to destroy.
    if (!self || !figure) co_return nullptr;
    engine::InstantiateOptions options;
    if (m_Position) {
        options.position = m_Position->Position();
        options.rotation = m_Position->Rotation();
    }
    if (self->m_Parent) options.parent = &self->m_Parent->GetGameObject();
    engine::GameObject* copy = figure->Instantiate(options);
    if (!copy) co_return nullptr;
    // A copy without the controller is logged but still returned, so it takes its slot without a
    // loadout applied.
    if (auto* dumb = copy->GetComponent<DumbCharacterController>())
        dumb->Initialize(m_CurrentArmy);
    else
        engine::Log::Error("[lobby] the figure '" + key + "' carries no DumbCharacterController");
    co_return copy;
}

}  // namespace zk
