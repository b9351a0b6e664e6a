// "/profile/" reward tracks, roulette and onboarding: the level rewards, the trophy road and the game-mode unlock
// rewards with their claims, the wheel with its ticket and advert spins, and the onboarding step.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "profile/ProfileRewardHttpResponse.hpp"

namespace localbackend {

namespace {

template <typename T>
const T& RequireProfile(const std::optional<T>& value) {
    if (!value) throw NotFound("the account has no profile");
    return *value;
}

// The items of a claim answer {"rewards": [...]}.
Response ClaimAnswer(const Grants& grants, const std::string& subject) {
    Require(grants.refusal, subject);
    zk::ClaimRewardHttpResponseData data;
    data.rewards = grants.items;
    return RecordResponse(data, "claimed");
}

Response SpinAnswer(const Spin& spin) {
    Require(spin.refusal);
    return RecordResponse(spin.data, "spun");
}

}  // namespace

void AddRewardRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    // data {rewards: [{level, reward}], track: [{userId, level}]}: a level in the track is claimed.
    table.Add("GET", "/profile/level-rewards", Guarded([state](const Request& request) {
                  return RecordResponse(RequireProfile(state->LevelRewards(RequireSession(request, *state))));
              }));

    table.Add("POST", "/profile/level-rewards", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const int level = RequireNonNegativeField(request, "level");
                  return ClaimAnswer(state->ClaimLevelReward(user, level), "level " + std::to_string(level));
              }));

    // data {rewards: [{id, trophiesNeeded, tracked, reward}], track}: `tracked` is claimed.
    table.Add("GET", "/profile/trophy-road-rewards", Guarded([state](const Request& request) {
                  return RecordResponse(RequireProfile(state->TrophyRoad(RequireSession(request, *state))));
              }));

    // data {rewards: [item...], heros: [hero...]} (the backend's spelling).
    table.Add("POST", "/profile/trophy-road-rewards", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& rewardId = RequireText(request, "rewardId");
                  Grants grants = state->ClaimTrophyRoadReward(user, rewardId);
                  Require(grants.refusal, "trophy-road step \"" + rewardId + "\"");
                  return RecordResponse(zk::ClaimTrophyRoadRewardHttpResponseData{grants.items, grants.heroes},
                                        "claimed");
              }));

    table.Add("GET", "/profile/unlock-mode-rewards", Guarded([state](const Request& request) {
                  return RecordResponse(RequireProfile(state->UnlockModeRewards(RequireSession(request, *state))));
              }));

    table.Add("POST", "/profile/unlock-mode-rewards", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const int modeId = RequireNonNegativeField(request, "modeId");
                  return ClaimAnswer(state->ClaimUnlockModeReward(user, modeId),
                                     "the reward of mode " + std::to_string(modeId));
              }));

    // data {step {_id, userId, step}}: the step as a decimal text.
    table.Add("GET", "/profile/on-boarding", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::int32_t step = RequireProfile(state->OnBoardingStep(user));
                  zk::OnBoardingStepHttpResponseData data;
                  data.step = zk::OnBoardingStepHttpResponseDataStep{"onboarding-" + user, user, std::to_string(step)};
                  return RecordResponse(data);
              }));

    table.Add("POST", "/profile/on-boarding", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  Require(state->SetOnBoardingStep(user, RequireIntField(request, "step")));
                  return EmptyResponse("step saved");
              }));

    // The wheel: data {normal, hot, ultra}.
    table.Add("GET", "/profile/roulette-rewards", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  return RecordResponse(state->Wheel());
              }));

    // A ticket spin: data {picked, normal, hot, ultra, item, hero}.
    table.Add("POST", "/profile/roulette-rewards", Guarded([state](const Request& request) {
                  return SpinAnswer(state->SpinWithTicket(RequireSession(request, *state)));
              }));

    table.Add("GET", "/profile/roulette-ad-signature", Guarded([state](const Request& request) {
                  return RecordResponse(RequireProfile(state->IssueAdSignature(RequireSession(request, *state))));
              }));

    // An advert spin: the pair issued to this player, accepted once.
    table.Add("POST", "/profile/roulette-ad-verify", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  return SpinAnswer(state->SpinWithAdvert(user, RequireText(request, "hash"),
                                                          RequireText(request, "signature")));
              }));
}

}  // namespace localbackend
