// "/quests/": the player's quests by category, and the claim of a completed one (400 while it is not).
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "profile/QuestHttpResponse.hpp"

namespace localbackend {

// Registers the quest list and the claim. Both act on the user id taken from the session, so a
// player can list or claim only their own quests.
void AddQuestRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("GET", "/quests/current", Guarded([state](const Request& request) {
                  std::optional<zk::QuestHttpResponseData> quests = state->Quests(RequireSession(request, *state));
                  if (!quests) throw NotFound("the account has no profile");
                  return RecordResponse(*quests);
              }));

    // data {rewards: [{id, amount, isCrypto, index}]}.
    table.Add("POST", "/quests/claim", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& questId = RequireText(request, "questId");
                  Grants grants = state->ClaimQuest(user, questId);
                  // Turns a refusal into the error answer, with the quest id in its subject; it
                  // must run before the items are read as granted.
                  Require(grants.refusal, "quest \"" + questId + "\"");
                  zk::QuestClaimHttpData data;
                  // The list is created even when nothing was granted, so the answer then carries
                  // an empty list, and the -> in the loop needs it to exist.
                  data.rewards.emplace();
                  for (const auto& item : grants.items)
                      data.rewards->push_back({item.id, item.amount, item.isCrypto, item.index});
                  return RecordResponse(data, "claimed");
              }));
}

}  // namespace localbackend
