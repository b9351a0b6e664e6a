#include "localbackend/routes/StatefulRoutes.hpp"

#include "localbackend/LocalBackend.hpp"
#include "localbackend/routes/MatchRoutes.hpp"
#include "localbackend/routes/RouteFamilies.hpp"

namespace localbackend {

void AddStatefulRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    AddAuthRoutes(table, state);        // /auth/...
    AddProfileRoutes(table, state);     // /profile/...: the profile, another player's card, the account changes
    AddHeroRoutes(table, state);        // /heroes/...: the heroes, the loadout, skins, seen, energy
    AddInventoryRoutes(table, state);   // /inventory, /inventory/consume
    AddRegionRoutes(table, state);      // /regions (no envelope)
    AddBattlePassRoutes(table, state);  // /battle-pass/...: prize tables, purchases, claims
    AddLeaderboardRoutes(table, state); // /leaderboard/cups/..., /leaderboard/leaderboard/...
    AddSupportRoutes(table, state);     // /submit.php (the support form handler)
    AddEventRoutes(table, state);       // /register-event
    AddMatchRoutes(table, state);       // /match/...: queues, private rooms, results, claims
    AddStaticRoutes(table);             // /static/flags/..., /static/avatars/...
    AddRewardRoutes(table, state);      // /profile/ reward tracks, roulette, onboarding
    AddSocialRoutes(table, state);      // /social/...: links, creator support
    AddQuestRoutes(table, state);       // /quests/...
    AddRankedRoutes(table, state);      // /rankeds...
    AddShopRoutes(table, state);        // /shop/...
    AddBoxRoutes(table, state);         // /box/open
    AddTeamRoutes(table, state);        // /team/...: the player's team, invitations, the shared match
    AddFriendRoutes(table, state);      // /friend/...: requests, friends, chat
    AddClanRoutes(table, state);        // /clan/...: the clan list, founding, entering, leaving, members
}

std::shared_ptr<GameState> InstallStatefulMode(LocalBackend& backend, std::shared_ptr<GameState> state) {
    if (!state) {
        StatefulOptions options;
        options.dataFolder = backend.Options().dataFolder;
        if (!backend.Options().record) options.maxRecordedEvents = 0;
        state = std::make_shared<GameState>(options);
    }
    backend.EditRoutes([&state](RouteTable& table) { AddStatefulRoutes(table, state); });
    backend.SetWebSocketAutoAnswer(ChannelAnswer(state));
    backend.SetWebSocketHandlers("/", ChannelHandlers(state));
    // The routes push through this backend's connections.
    state->Pushes().SetSender([&backend](ConnectionId id, const std::string& text) {
        return backend.SendText(id, text);
    });
    // The channel's address is the backend's host and port alone: upgrades on any other path get the 404.
    backend.AcceptWebSocketsOn({"/"});
    return state;
}

}  // namespace localbackend
