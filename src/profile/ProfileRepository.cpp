/*
 * Turns calls about the player's profile, rankings, rewards and prize wheel into single REST
 * requests, and their answers into domain records. An operation builds its path or form, takes the
 * client through Request(), awaits the answer, then hands it to a static conversion or builds the
 * result in place. Reading operations refuse a null answer before touching it, while commands that
 * return nothing only await completion. The reward, roulette and onboarding conversions go through
 * the helpers of the unnamed namespace, which name the missing part in the exception. As the
 * conversions are static, they can run after the await without the component.
 */
#include "profile/ProfileRepository.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "backend/APIResponse.hpp"
#include "backend/HttpException.hpp"
#include "backend/RegionResponse.hpp"
#include "backend/RepositorySupport.hpp"
#include "framework/ServerEventDispatcher.hpp"

namespace zk {

// The operations below use nothing of the component past their first await: it may be destroyed while the
// request runs.

APIRequest& APIProfileRepository::Request() const {
    // The text labels the reference for RequireReference. Operations call this before their first
    // await, because the reference it returns belongs to the scene and must not be used after a
    // suspension.
    return RequireReference(_request, "APIProfileRepository._request");
}

ProfilePtr APIProfileRepository::ProfileFromResponse(const std::shared_ptr<ProfileHttpResponse>& response) {
    // Checked here and not in Profile(), so that a direct caller of this static conversion gets
    // the same exception for a null pointer as the operation does.
    if (!response) throw MalformedAnswer("[profile] GET /profile/full: the answer is empty");
    return zk::Profile::FromResponse(response->data);
}

std::shared_ptr<ProfileAvatarCollection> APIProfileRepository::AvatarsFromResponse(
    const std::shared_ptr<ProfileAvatarListHttpResponse>& response) {
    if (!response) throw MalformedAnswer("[profile] GET /profile/avatars/: the answer is empty");
    // Order and duplicates of the answer are kept, and an empty list gives an empty collection,
    // not a failure; only a null answer throws.
    std::vector<std::shared_ptr<ProfileAvatar>> avatars;
    avatars.reserve(response->data.avatars.size());
    for (const ProfileAvatarHttpResponseProfile& avatar : response->data.avatars)
        avatars.push_back(std::make_shared<ProfileAvatar>(avatar.image, avatar.id));
    return std::make_shared<ProfileAvatarCollection>(std::move(avatars));
}

engine::Task<ProfilePtr> APIProfileRepository::Profile() {
    // The client is used only in this statement. After the await the coroutine touches its own
    // locals and a static function, so nothing reads `this` once the request is running.
    engine::Task<std::shared_ptr<ProfileHttpResponse>> answer = Request().Get<ProfileHttpResponse>("/profile/full");
    std::shared_ptr<ProfileHttpResponse> response = co_await answer;
    co_return ProfileFromResponse(response);
}

// The id is taken by value because a coroutine keeps its parameters in its frame: a reference to a
// caller's temporary could be dead on resumption.
engine::Task<std::shared_ptr<PlayerProfile>> APIProfileRepository::GetPlayerProfile(std::string m_UserId) {
    // Encoding keeps the id inside one path segment: "a/b" becomes "a%2Fb" and does not add a
    // level to the path. The path is kept in a local because the error message after the await
    // needs it again.
    const std::string path = "/profile/player/" + EncodeSegment(m_UserId);
    engine::Task<std::shared_ptr<PlayerHttpResponse>> answer = Request().Get<PlayerHttpResponse>(path);
    std::shared_ptr<PlayerHttpResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[profile] GET " + path + ": the answer is empty");
    co_return PlayerProfile::FromResponse(*response);
}

engine::Task<std::shared_ptr<zk::Leaderboard>> APIProfileRepository::Leaderboard(int m_Page) {
    // The page goes out unchanged, so 0 asks for "/leaderboard/cups/0". GetLeaderboardV2 shifts
    // its page by one; the two must not be given a shared path helper without keeping that
    // difference.
    const std::string path = "/leaderboard/cups/" + std::to_string(m_Page);
    engine::Task<std::shared_ptr<TrophyLeaderboardHttpResponse>> answer =
        Request().Get<TrophyLeaderboardHttpResponse>(path);
    std::shared_ptr<TrophyLeaderboardHttpResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[profile] GET " + path + ": the answer is empty");
    // Players stay in the order of the answer. Rows go through FromLeaderboardRow, not the
    // FromResponse that the own profile uses, and the caller's own position travels beside the
    // list, so it does not depend on being on this page.
    std::vector<ProfilePtr> players;
    players.reserve(response->data.players.size());
    for (const ProfileHttpResponseProfile& row : response->data.players)
        players.push_back(zk::Profile::FromLeaderboardRow(row));
    co_return std::make_shared<zk::Leaderboard>(response->data.myPosition, std::move(players));
}

// Callers count pages from 0: page 0 with a type numbered 2 asks for
// "/leaderboard/leaderboard/1/2". The page is widened before the addition because 2147483647 + 1
// would overflow an int, which is undefined behaviour; as long long it gives 2147483648.
engine::Task<std::shared_ptr<LeaderboardV2>> APIProfileRepository::GetLeaderboardV2(int m_Page, LeaderboardType m_Type) {
    // The backend counts pages from 1.
    const std::string path = "/leaderboard/leaderboard/" + std::to_string(static_cast<long long>(m_Page) + 1) + "/" +
                             std::to_string(static_cast<std::int32_t>(m_Type));
    engine::Task<std::shared_ptr<LeaderboardHttpResponse>> answer = Request().Get<LeaderboardHttpResponse>(path);
    std::shared_ptr<LeaderboardHttpResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[profile] GET " + path + ": the answer is empty");
    co_return LeaderboardV2::FromResponse(*response);
}

engine::Task<std::shared_ptr<RegionCollection>> APIProfileRepository::Regions() {
    engine::Task<std::shared_ptr<RegionResponse>> answer = Request().Get<RegionResponse>("/regions");
    std::shared_ptr<RegionResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[profile] GET /regions: the answer is empty");
    // The list is read straight from the answer, without the `data` level of the other reads. An
    // empty list of flags gives an empty collection.
    std::vector<std::shared_ptr<Region>> regions;
    regions.reserve(response->flags.size());
    for (const Flag& flag : response->flags) regions.push_back(std::make_shared<Region>(flag.flag, flag.ip, flag.key));
    co_return std::make_shared<RegionCollection>(std::move(regions));
}

engine::Task<void> APIProfileRepository::ChangeNickname(std::string m_NewNickname) {
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Put<APIResponse>("/profile/nickname/" + EncodeSegment(m_NewNickname));
    // Awaiting is what passes a failed request on to the caller. The answer itself is dropped, so
    // its content, or a null pointer, makes no difference to the result.
    co_await answer;
}

engine::Task<std::shared_ptr<ProfileAvatarCollection>> APIProfileRepository::Avatars(int m_Page) {
    // The page is sent as given, without the shift of GetLeaderboardV2. The null check is left to
    // AvatarsFromResponse, whose message therefore does not name the page.
    engine::Task<std::shared_ptr<ProfileAvatarListHttpResponse>> answer =
        Request().Get<ProfileAvatarListHttpResponse>("/profile/avatars/" + std::to_string(m_Page));
    std::shared_ptr<ProfileAvatarListHttpResponse> response = co_await answer;
    co_return AvatarsFromResponse(response);
}

engine::Task<void> APIProfileRepository::ChangeAvatar(std::shared_ptr<ProfileAvatar> m_Avatar) {
    // Tested before AvatarId() is read through the pointer. The throw happens inside the
    // coroutine, so it fails the task and no request goes out.
    if (!m_Avatar) throw std::invalid_argument("[profile] ChangeAvatar was given no avatar");
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Put<APIResponse>("/profile/avatars/" + EncodeSegment(m_Avatar->AvatarId()));
    co_await answer;
}

engine::Task<void> APIProfileRepository::ChangeCryptoProgram(bool m_Enabled) {
    engine::WebForm form;
    // The value is spelled out as text with a capital letter; std::to_string on the flag would
    // send "1" or "0" instead.
    form.AddField("enabled", m_Enabled ? "True" : "False");
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Post<APIResponse>("/profile/reward-program", std::move(form));
    co_await answer;
}

engine::Task<void> APIProfileRepository::SaveMessagingToken(std::optional<std::string> m_Token,
                                                            std::optional<std::string> m_LanguageCode) {
    // This counts as success, so a caller cannot tell a skipped call from a sent one. The test is
    // for presence only: an optional that holds a text, whatever the text, passes. It also guards
    // the two dereferences below.
    if (!m_Token || !m_LanguageCode) co_return;
    engine::WebForm form;
    form.AddField("token", *m_Token);
    form.AddField("language", *m_LanguageCode);
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Post<APIResponse>("/profile/messaging-token", std::move(form));
    co_await answer;
}

engine::Task<void> APIProfileRepository::RequestChangeEmail() {
    // The request carries no fields, so the form is built in place as a temporary.
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Post<APIResponse>("/profile/request-change-email", engine::WebForm{});
    co_await answer;
}

engine::Task<void> APIProfileRepository::ForgotPassword(std::optional<std::string> m_Email) {
    if (!m_Email) {
        // The event has to be sent before the throw, which ends the coroutine. The throw then
        // fails the task, unlike SaveMessagingToken, where an absent value completes quietly.
        ServerEventDispatcher::Send("forgot_password_email_null", "Email or forgot password is null");
        throw std::invalid_argument("[profile] ForgotPassword needs an e-mail");
    }
    engine::WebForm form;
    form.AddField("email", *m_Email);
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Post<APIResponse>("/profile/forgot-password", std::move(form));
    co_await answer;
}

}  // namespace zk

// ---- Reward tracks, roulette and onboarding.

namespace zk {

namespace {

using Zentrik::InventoryItem;
using Zentrik::InventoryItemHttpResponse;
using Zentrik::InventoryItemPtr;

// Returns a reference into the optional, not a copy, so the optional must outlive its use; passing
// a temporary and keeping the result would dangle. Calls can be nested to walk down an answer, and
// the exception then names the first level that is absent. An empty list that is present passes.
template <typename T>
const T& Required(const std::optional<T>& value, const std::string& what) {
    if (!value) throw MalformedAnswer("[profile] " + what + " is missing");
    return *value;
}

// GET or POST path as Answer; an empty answer is malformed.
template <typename Answer>
std::shared_ptr<Answer> NonEmpty(std::shared_ptr<Answer> response, const std::string& request) {
    // Ownership passes through: the caller moves its pointer in and must keep or use the returned
    // one, since its own is null afterwards.
    if (!response) throw MalformedAnswer("[profile] " + request + ": the answer is empty");
    return response;
}

// For items already given to the player. Tracks on display use FromTrackItem instead, which labels
// an item without the wire's index and crypto flag, so the two conversions are not
// interchangeable.
std::vector<InventoryItemPtr> GrantedItems(const std::vector<InventoryItemHttpResponse>& items) {
    std::vector<InventoryItemPtr> out;
    out.reserve(items.size());
    for (const InventoryItemHttpResponse& item : items) out.push_back(InventoryItem::FromGrantedItem(item));
    return out;
}

// The items a claim's answer grants: its data.rewards, which must be there.
template <typename ClaimAnswer>
std::vector<InventoryItemPtr> ClaimedItems(std::shared_ptr<ClaimAnswer> response, const std::string& request,
                                           const std::string& claim) {
    // Assigned back to the parameter so that the answer stays alive while the references taken
    // from it below are read. With the claim "level", an absent list reports "data.rewards of the
    // level claim is missing"; an empty list is accepted and grants nothing.
    response = NonEmpty(std::move(response), request);
    return GrantedItems(Required(Required(response->data, "data of the " + claim + " claim").rewards,
                                 "data.rewards of the " + claim + " claim"));
}

// `what` serves only the error text: for slot id "7" the wheel reports "the reward of wheel slot 7
// is missing". A slot without a reward is refused, so a RouletteReward built here has been given a
// converted item.
Zentrik::RouletteRewardPtr Slot(const RouletteRewardHttpResponsePicked& picked, const std::string& what) {
    return std::make_shared<Zentrik::RouletteReward>(
        picked.id, picked.probability, picked.rank,
        InventoryItem::FromGrantedItem(Required(picked.reward, "the reward of " + what)));
}

std::vector<Zentrik::RouletteRewardPtr> Wheel(const RouletteRewardHttpResponseData& data) {
    std::vector<Zentrik::RouletteRewardPtr> wheel;
    // The three lists become one, with room reserved for their sum. With 1 ultra, 2 hot and 5
    // normal slots, index 0 is ultra, 1 and 2 are hot and 3 to 7 are normal. Code that relies on
    // wheel positions depends on this order.
    wheel.reserve(data.ultra.size() + data.hot.size() + data.normal.size());
    // Pointers are listed so that the vectors are not copied into the initializer list. One slot
    // without a reward throws and discards the whole wheel.
    for (const auto* list : {&data.ultra, &data.hot, &data.normal})
        for (const RouletteRewardHttpResponsePicked& slot : *list) wheel.push_back(Slot(slot, "wheel slot " + slot.id));
    return wheel;
}

}  // namespace

std::shared_ptr<Zentrik::LevelRewardCollection> APIProfileRepository::LevelRewardsFromResponse(
    const LevelRewardHttpResponse& response) {
    // A reference into the caller's answer, valid for this call; the rewards built below are
    // separate objects.
    const LevelRewardHttpResponseData& data = Required(response.data, "data of the level rewards");
    std::vector<std::shared_ptr<Zentrik::LevelReward>> rewards;
    for (const LevelRewardHttpResponseItem& item : Required(data.rewards, "data.rewards of the level rewards")) {
        // The answer splits rewards from what was claimed, so the two are joined by level: with
        // track levels 1 and 2, reward 2 is claimed and reward 3 is not. An empty track leaves
        // every reward unclaimed, and track entries without a matching reward are ignored.
        const bool claimed = std::any_of(data.track.begin(), data.track.end(),
                                         [&item](const LevelRewardTrackHttpResponse& t) { return t.level == item.level; });
        // A level without an item throws, so the caller gets the complete track or none of it.
        rewards.push_back(std::make_shared<Zentrik::LevelReward>(
            item.level, claimed,
            InventoryItem::FromTrackItem(Required(item.reward, "the reward of level " + std::to_string(item.level)))));
    }
    return std::make_shared<Zentrik::LevelRewardCollection>(std::move(rewards));
}

std::shared_ptr<Zentrik::TrophyRoadRewardCollection> APIProfileRepository::TrophyRoadRewardsFromResponse(
    const TrophyRoadRewardHttpResponse& response) {
    const TrophyRoadRewardHttpResponseData& data = Required(response.data, "data of the trophy road");
    std::vector<std::shared_ptr<Zentrik::TrophyRoadReward>> rewards;
    // Here the claimed state comes with the step itself, so no search through a separate track is
    // needed as for levels and modes.
    for (const TrophyRoadRewardHttpResponseItem& item : Required(data.rewards, "data.rewards of the trophy road"))
        rewards.push_back(std::make_shared<Zentrik::TrophyRoadReward>(
            item.id, item.trophiesNeeded, item.tracked,
            InventoryItem::FromTrackItem(Required(item.reward, "the reward of trophy-road step " + item.id))));
    return std::make_shared<Zentrik::TrophyRoadRewardCollection>(std::move(rewards));
}

std::shared_ptr<Zentrik::TrophyRoadClaimedReward> APIProfileRepository::TrophyRoadClaimFromResponse(
    const ClaimTrophyRoadRewardHttpResponse& response) {
    const ClaimTrophyRoadRewardHttpResponseData& data = Required(response.data, "data of the trophy-road claim");
    // Absence is kept distinct from an empty list: either optional stays unset when the answer
    // lists nothing of that kind. Neither list is required, so a claim with both empty still
    // succeeds with two unset optionals.
    std::optional<std::vector<Zentrik::HeroPtr>> heroes;
    if (!data.heros.empty()) {
        // Creates the vector before the loop; going through `->` on an unset optional is undefined
        // behaviour.
        heroes.emplace();
        for (const Zentrik::HeroHttpResponse& hero : data.heros) heroes->push_back(Zentrik::Hero::FromResponse(hero));
    }
    std::optional<std::vector<InventoryItemPtr>> items;
    // Assigning the returned vector sets the optional, so no emplace is needed here.
    if (!data.rewards.empty()) items = GrantedItems(data.rewards);
    return std::make_shared<Zentrik::TrophyRoadClaimedReward>(std::move(heroes), std::move(items));
}

std::shared_ptr<Zentrik::UnlockModeRewardCollection> APIProfileRepository::UnlockModeRewardsFromResponse(
    const UnlockModeRewardHttpResponse& response) {
    const UnlockModeRewardHttpResponseData& data = Required(response.data, "data of the unlock-mode rewards");
    std::vector<std::shared_ptr<Zentrik::UnlockModeReward>> rewards;
    for (const UnlockModeRewardHttpResponseItem& item : Required(data.rewards, "data.rewards of the unlock-mode rewards")) {
        // The same join as for levels, by mode id: a mode counts as claimed as soon as one track
        // entry carries its id, and repeated entries change nothing.
        const bool claimed =
            std::any_of(data.track.begin(), data.track.end(),
                        [&item](const UnlockModeRewardTrackHttpResponse& t) { return t.modeId == item.modeId; });
        rewards.push_back(std::make_shared<Zentrik::UnlockModeReward>(
            item.modeId, claimed,
            InventoryItem::FromTrackItem(Required(item.reward, "the reward of mode " + std::to_string(item.modeId))),
            item.trophies));
    }
    return std::make_shared<Zentrik::UnlockModeRewardCollection>(std::move(rewards));
}

std::shared_ptr<Zentrik::RouletteRewardCollection> APIProfileRepository::RouletteWheelFromResponse(
    const RouletteRewardHttpResponse& response) {
    // Only the three slot lists are read. The answer type is shared with the spin, but a picked
    // slot, hero or item in it is neither required nor looked at here.
    return std::make_shared<Zentrik::RouletteRewardCollection>(Wheel(Required(response.data, "data of the roulette")));
}

std::shared_ptr<Zentrik::RouletteClaimedRewardCollection> APIProfileRepository::RouletteSpinFromResponse(
    const RouletteRewardHttpResponse& response) {
    const RouletteRewardHttpResponseData& data = Required(response.data, "data of the roulette spin");
    // The whole wheel is converted again from the spin's own answer, so the result does not depend
    // on an earlier GetRouletteRewards call.
    std::vector<Zentrik::RouletteRewardPtr> wheel = Wheel(data);
    // The picked slot is built as an object of its own. It is not one of the pointers in the
    // wheel, so finding it there takes a comparison of ids, not of pointers.
    Zentrik::RouletteRewardPtr picked = Slot(Required(data.picked, "the picked slot of the spin"), "the picked slot");
    // A hero prize is a hero record with an id (present and not null); anything else means the item.
    if (data.hero && data.hero->is_object() && data.hero->contains("id") && !(*data.hero)["id"].is_null()) {
        // The hero arrives as loose JSON and becomes a typed record only after the checks above,
        // so an object without a usable id does not reach ReadRecord. On this path the item is
        // left null and is not required, even if the answer has one.
        Zentrik::HeroPtr hero =
            Zentrik::Hero::FromResponse(engine::json::ReadRecord<Zentrik::HeroHttpResponse>(*data.hero));
        return std::make_shared<Zentrik::RouletteClaimedRewardCollection>(std::move(wheel), std::move(picked),
                                                                          std::move(hero), nullptr);
    }
    // Reached for a hero such as {} or {"id": null} as well as for none at all. Only now must the
    // item exist; a result therefore comes from exactly one of the two prize branches, with null
    // passed for the other.
    InventoryItemPtr item = InventoryItem::FromGrantedItem(Required(data.item, "the won item of the spin"));
    return std::make_shared<Zentrik::RouletteClaimedRewardCollection>(std::move(wheel), std::move(picked), nullptr,
                                                                      std::move(item));
}

std::shared_ptr<OnBoardingCurrentStep> APIProfileRepository::OnBoardingStepFromResponse(
    const OnBoardingStepHttpResponse& response) {
    // Two levels are unwrapped, the data and then its step, each with its own message.
    const OnBoardingStepHttpResponseDataStep& step =
        Required(Required(response.data, "data of the onboarding step").step, "data.step of the onboarding step");
    // from_chars reports errors by value, ignores the locale and accepts neither leading spaces
    // nor a plus sign. Comparing `last` with `end` rejects trailing text: "12" gives 12, "12a"
    // stops at the "a" and fails, and "99999999999" fails as out of range for 32 bits. "-3" is
    // accepted as a number.
    std::int32_t value = 0;
    const char* begin = step.step.data();
    const char* end = begin + step.step.size();
    auto [last, error] = std::from_chars(begin, end, value);
    if (step.step.empty() || error != std::errc() || last != end)
        throw MalformedAnswer("[profile] the onboarding step \"" + step.step + "\" is not a decimal integer");
    return std::make_shared<OnBoardingCurrentStep>(value);
}

engine::Task<std::shared_ptr<Zentrik::LevelRewardCollection>> APIProfileRepository::LevelRewards() {
    engine::Task<std::shared_ptr<LevelRewardHttpResponse>> answer =
        Request().Get<LevelRewardHttpResponse>("/profile/level-rewards");
    std::shared_ptr<LevelRewardHttpResponse> response = co_await answer;
    // The pointer returned by NonEmpty is a temporary that lives until the end of the full
    // expression, so the answer outlasts the conversion. Keeping a reference to `*NonEmpty(...)`
    // for a later statement would dangle.
    co_return LevelRewardsFromResponse(*NonEmpty(std::move(response), "GET /profile/level-rewards"));
}

engine::Task<std::vector<InventoryItemPtr>> APIProfileRepository::ClaimLevelReward(std::int32_t m_Level) {
    engine::WebForm form;
    // The form takes text, so the number is written in decimal: level 5 is sent as "5".
    form.AddField("level", std::to_string(m_Level));
    engine::Task<std::shared_ptr<ClaimLevelRewardHttpResponse>> answer =
        Request().Post<ClaimLevelRewardHttpResponse>("/profile/level-rewards", std::move(form));
    std::shared_ptr<ClaimLevelRewardHttpResponse> response = co_await answer;
    // The last two arguments only word the exceptions: one for a null answer, the other for a
    // missing `data` or `data.rewards`.
    co_return ClaimedItems(std::move(response), "POST /profile/level-rewards", "level");
}

engine::Task<std::shared_ptr<Zentrik::TrophyRoadRewardCollection>> APIProfileRepository::TrophyRoadRewards() {
    engine::Task<std::shared_ptr<TrophyRoadRewardHttpResponse>> answer =
        Request().Get<TrophyRoadRewardHttpResponse>("/profile/trophy-road-rewards");
    std::shared_ptr<TrophyRoadRewardHttpResponse> response = co_await answer;
    co_return TrophyRoadRewardsFromResponse(*NonEmpty(std::move(response), "GET /profile/trophy-road-rewards"));
}

engine::Task<std::shared_ptr<Zentrik::TrophyRoadClaimedReward>> APIProfileRepository::ClaimTrophyRoadReward(
    std::string m_RewardId) {
    engine::WebForm form;
    // Sent as a form field under this exact key, so the id does not go through EncodeSegment as
    // path values do.
    form.AddField("rewardId", m_RewardId);
    engine::Task<std::shared_ptr<ClaimTrophyRoadRewardHttpResponse>> answer =
        Request().Post<ClaimTrophyRoadRewardHttpResponse>("/profile/trophy-road-rewards", std::move(form));
    std::shared_ptr<ClaimTrophyRoadRewardHttpResponse> response = co_await answer;
    // Claims of this track may grant heroes too, so the answer has its own conversion instead of
    // ClaimedItems, which returns items alone.
    co_return TrophyRoadClaimFromResponse(*NonEmpty(std::move(response), "POST /profile/trophy-road-rewards"));
}

engine::Task<std::shared_ptr<Zentrik::UnlockModeRewardCollection>> APIProfileRepository::UnlockModeRewards() {
    engine::Task<std::shared_ptr<UnlockModeRewardHttpResponse>> answer =
        Request().Get<UnlockModeRewardHttpResponse>("/profile/unlock-mode-rewards");
    std::shared_ptr<UnlockModeRewardHttpResponse> response = co_await answer;
    // The mode rewards are converted while the temporary pointer still owns the answer, and the
    // result shares nothing with the response variable, which has been moved from.
    co_return UnlockModeRewardsFromResponse(*NonEmpty(std::move(response), "GET /profile/unlock-mode-rewards"));
}

engine::Task<std::vector<InventoryItemPtr>> APIProfileRepository::ClaimUnlockModeReward(std::int32_t m_ModeId) {
    engine::WebForm form;
    form.AddField("modeId", std::to_string(m_ModeId));
    engine::Task<std::shared_ptr<ClaimUnlockModeRewardHttpResponse>> answer =
        Request().Post<ClaimUnlockModeRewardHttpResponse>("/profile/unlock-mode-rewards", std::move(form));
    std::shared_ptr<ClaimUnlockModeRewardHttpResponse> response = co_await answer;
    // Shares ClaimedItems with ClaimLevelReward; the answer types differ, but both offer `data`
    // with a `rewards` list, which is all the template needs.
    co_return ClaimedItems(std::move(response), "POST /profile/unlock-mode-rewards", "unlock-mode");
}

engine::Task<std::shared_ptr<OnBoardingCurrentStep>> APIProfileRepository::CurrentOnBoardingStep() {
    engine::Task<std::shared_ptr<OnBoardingStepHttpResponse>> answer =
        Request().Get<OnBoardingStepHttpResponse>("/profile/on-boarding");
    std::shared_ptr<OnBoardingStepHttpResponse> response = co_await answer;
    // Two kinds of refusal meet here: NonEmpty rejects a null answer, and the conversion rejects a
    // step that is absent or not a 32-bit number.
    co_return OnBoardingStepFromResponse(*NonEmpty(std::move(response), "GET /profile/on-boarding"));
}

engine::Task<void> APIProfileRepository::UpdateCurrentOnBoardingStep(std::int32_t m_Step) {
    engine::WebForm form;
    // Writes the form that OnBoardingStepFromResponse reads back: 12 goes out as "12", without
    // padding or sign.
    form.AddField("step", std::to_string(m_Step));
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Post<APIResponse>("/profile/on-boarding", std::move(form));
    co_await answer;
}

engine::Task<std::shared_ptr<Zentrik::RouletteRewardCollection>> APIProfileRepository::GetRouletteRewards() {
    // The path and answer type are those of RouletteRewards; the verb and the conversion set them
    // apart. GET shows the wheel, POST spins it.
    engine::Task<std::shared_ptr<RouletteRewardHttpResponse>> answer =
        Request().Get<RouletteRewardHttpResponse>("/profile/roulette-rewards");
    std::shared_ptr<RouletteRewardHttpResponse> response = co_await answer;
    co_return RouletteWheelFromResponse(*NonEmpty(std::move(response), "GET /profile/roulette-rewards"));
}

engine::Task<std::shared_ptr<Zentrik::RouletteClaimedRewardCollection>> APIProfileRepository::RouletteRewards() {
    // Despite the likeness of its name to GetRouletteRewards, calling this performs a spin, so it
    // must not be used to refresh the display.
    engine::Task<std::shared_ptr<RouletteRewardHttpResponse>> answer =
        Request().Post<RouletteRewardHttpResponse>("/profile/roulette-rewards", engine::WebForm{});
    std::shared_ptr<RouletteRewardHttpResponse> response = co_await answer;
    co_return RouletteSpinFromResponse(*NonEmpty(std::move(response), "POST /profile/roulette-rewards"));
}

engine::Task<std::shared_ptr<Zentrik::RouletteAdSignatureInfo>> APIProfileRepository::GetRouletteAdSignatureInfo() {
    engine::Task<std::shared_ptr<RouletteRewardAdSignatureHttpResponse>> answer =
        Request().Get<RouletteRewardAdSignatureHttpResponse>("/profile/roulette-ad-signature");
    std::shared_ptr<RouletteRewardAdSignatureHttpResponse> response = co_await answer;
    // Assigned back so that the local owns the answer: `data` below refers into it and is used in
    // the following statement, after a temporary would be gone.
    response = NonEmpty(std::move(response), "GET /profile/roulette-ad-signature");
    const RouletteRewardAdSignatureHttpResponseData& data = Required(response->data, "data of the advert signature");
    // The signature comes first here and the hash second, the reverse of the order in which
    // ClaimRouletteAdRewards adds its fields; keep each value matched with its name.
    co_return std::make_shared<Zentrik::RouletteAdSignatureInfo>(data.signature, data.hash);
}

engine::Task<std::shared_ptr<Zentrik::RouletteClaimedRewardCollection>> APIProfileRepository::ClaimRouletteAdRewards(
    std::shared_ptr<Zentrik::RouletteAdSignatureInfo> m_Info) {
    // Checked before Hash() and Signature() are called through the pointer; a null one fails the
    // task without a request.
    if (!m_Info) throw std::invalid_argument("[profile] ClaimRouletteAdRewards was given no signature");
    engine::WebForm form;
    // Both values are copied into the form before the await, so the info object is not read again
    // once the request is under way.
    form.AddField("hash", m_Info->Hash());
    form.AddField("signature", m_Info->Signature());
    engine::Task<std::shared_ptr<RouletteRewardHttpResponse>> answer =
        Request().Post<RouletteRewardHttpResponse>("/profile/roulette-ad-verify", std::move(form));
    std::shared_ptr<RouletteRewardHttpResponse> response = co_await answer;
    // An advert spin is answered like a ticket spin, so both share one conversion and the same
    // rule for choosing between hero and item.
    co_return RouletteSpinFromResponse(*NonEmpty(std::move(response), "POST /profile/roulette-ad-verify"));
}

}  // namespace zk
