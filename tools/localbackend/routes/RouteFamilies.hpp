#pragma once
// One function per path family of the stateful mode, each in its own file; StatefulRoutes.cpp lists them.
// Internal to routes/.
#include <memory>

#include "localbackend/RouteTable.hpp"
#include "localbackend/WebSocketRecords.hpp"
#include "localbackend/state/GameState.hpp"

namespace localbackend {

void AddAuthRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);        // AuthRoutes.cpp
void AddProfileRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);     // ProfileRoutes.cpp
void AddHeroRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);        // HeroRoutes.cpp
void AddInventoryRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);   // InventoryRoutes.cpp
void AddRegionRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);      // RegionRoutes.cpp
void AddBattlePassRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);  // BattlePassRoutes.cpp
void AddLeaderboardRoutes(RouteTable& table, const std::shared_ptr<GameState>& state); // LeaderboardRoutes.cpp
void AddSupportRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);     // SupportRoutes.cpp
void AddEventRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);       // EventRoutes.cpp
void AddStaticRoutes(RouteTable& table);                                               // StaticRoutes.cpp
void AddRewardRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);      // RewardRoutes.cpp
void AddSocialRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);      // SocialRoutes.cpp
void AddQuestRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);       // QuestRoutes.cpp
void AddRankedRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);      // RankedRoutes.cpp
void AddShopRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);        // ShopRoutes.cpp
void AddBoxRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);         // BoxRoutes.cpp
void AddTeamRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);        // TeamRoutes.cpp
void AddFriendRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);      // FriendRoutes.cpp
void AddClanRoutes(RouteTable& table, const std::shared_ptr<GameState>& state);        // ClanRoutes.cpp

// The WebSocket channel's answers ("/connect"); ChannelAnswer.cpp.
WebSocketAutoAnswer ChannelAnswer(std::shared_ptr<GameState> state);
// The channel's hooks: a "/connect" that passes binds the connection to its user (state->Pushes()), whose
// friends hear it come online and, once its last connection closes, go offline; "/invite-team" invites the
// friend named in its body to the connection's user's team.
WebSocketHandlers ChannelHandlers(const std::shared_ptr<GameState>& state);

}  // namespace localbackend
