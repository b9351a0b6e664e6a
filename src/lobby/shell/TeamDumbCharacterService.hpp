#pragma once
// The display figures of the other members of the player's team, beside the player's own in the lobby: slot i
// shows the i-th member (the local player left out) in that member's loadout at place i, and every slot without
// a member shows its invite button. Rebuilt from the observer's team at scene start, on every membership push
// and on "/user-changed" (a member changed equipment).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/WebsocketCallbacks.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/HeroesArmy.hpp"
#include "social/Team.hpp"
#include "social/teams/TeamPanel.hpp"

namespace zk {

class TeamDumbCharacterService : public TeamCallbacks, public TeamReceiver {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;          // designer-set
    engine::Ref<engine::Transform> m_Parent;                       // the figures become its children
    std::vector<engine::Ref<engine::Transform>> m_Positions;       // the place of slot i
    std::vector<engine::Ref<engine::GameObject>> m_InviteButtons;  // the invite button of slot i
    std::vector<engine::Ref<engine::GameObject>> m_Pool;           // the figures of the last refresh

    // Refreshes from the backend's current team (a failed read is no team).
    void Execute();
    // Refreshes from this team, without a request.
    void SetTeam(TeamPtr m_CurrentTeam) override;
    // One figure of the loadout at the place, under m_Parent; none when its template does not load.
    engine::Task<engine::GameObject*> InitializeCharacter(std::shared_ptr<Zentrik::HeroesArmy> m_CurrentArmy,
                                                          engine::Ref<engine::Transform> m_Position);

    void OnEnterTeam(const std::string&, const std::string&) override { Execute(); }
    void OnPlayerEnterTeam(const std::string&) override { Execute(); }
    void OnExitTeam(const std::string&) override { Execute(); }
    void OnPlayerExitTeam(const std::string&) override { Execute(); }
    void OnUserChangeEquipment() override { Execute(); }

    // No refresh is under way.
    [[nodiscard]] bool Settled() const { return m_Running == 0; }

private:
    // Refreshes overlap (one accepted invitation brings two pushes): each one started makes the earlier ones
    // stop at their next step, so the last one alone fills the slots.
    static engine::FireAndForget Refresh(engine::Ref<TeamDumbCharacterService> self, bool ask, TeamPtr team);
    void Clear();
    // The local player, left out of the slots: the room service's user id, else the signed-in profile's.
    [[nodiscard]] static std::string LocalUserId();
    std::uint64_t m_Refreshes = 0;
    int m_Running = 0;
};

}  // namespace zk
