#pragma once
// The leaderboard tab of "Main": the four type tabs (their own tab group), the header, the paged list of rows
// (medals, value, verified mark, social links, view profile, friend request), the own row and another
// player's card.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"

namespace content {

// The group id of the leaderboard's type tabs; no other tab group of the lobby may use it.
inline constexpr int kLeaderboardTabGroup = 7;

// The use cases are added to the scene's injector, over the scene's REST client on `services`.
void BuildLeaderboardScreen(engine::GameObject& page, engine::GameObject& services, zk::DependencyInjector& injector);

}  // namespace content
