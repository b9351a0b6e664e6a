// The reward tracks (level, trophy road, game-mode unlock), the roulette and the onboarding step end to end
// against the local backend: what each use case sends, what its records hold of the answer, refusals and
// malformed answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonRecord.hpp"
#include "profile/ProfileRepository.hpp"
#include "shop/RewardTrackUseCases.hpp"
#include "support/BackendFixture.hpp"

namespace {

using namespace zk::Zentrik;

// Runs the reward use cases against a local backend and compares three views of each call: the
// request that was recorded, the record handed back, and the state the backend stores. SetUp
// builds a scene holding a request component and a repository, then signs in a guest whose id keys
// every state lookup. Tests put a use case into that scene with Make, run it with Await, and read
// the outcome. Request checks with OnlyRequest come straight after the call they concern, with
// ClearRequests in between when earlier traffic was recorded. The malformed cases script the
// backend's answer instead of using its stored data.
class ProfileRewardTest : public testsupport::BackendFixture {
protected:
    // The base fixture goes first because the scene is loaded through it. The repository gets its
    // request component by hand here, so this has to happen before a use case calls it.
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        auto& api = scene->CreateGameObject("API").AddComponent<zk::APIRequest>();
        repository = &scene->CreateGameObject("Repository").AddComponent<zk::APIProfileRepository>();
        repository->_request = &api;
        user = SignInGuest();
    }

    // Each call adds a new GameObject, so one test can run the same use case several times on
    // separate components. It needs the repository from SetUp; the returned reference is to a
    // component held by the scene.
    template <typename UseCase>
    UseCase& Make() {
        auto& useCase = scene->CreateGameObject("UseCase").AddComponent<UseCase>();
        useCase.m_Repository = repository;
        return useCase;
    }

    // Reads the balance the backend stores, not a client record, so a difference shows what a
    // claim really changed.
    double Gems() const { return state->Profile(user)->profile.wallet.balances.gems; }

    // Edits the stored profile directly and sends no request. ASSERT_TRUE leaves only this helper
    // when it fails: the calling test is marked failed but carries on.
    void SetProfile(std::int32_t level, std::int32_t cups) {
        ASSERT_TRUE(state->EditProfile(user, [&](zk::ProfileHttpResponseData& data) {
            data.profile.level = level;
            data.profile.cups.total = cups;
        }));
    }

    // Plain pointers into engine objects, null until SetUp has run and not to be deleted here.
    engine::Scene* scene = nullptr;
    zk::APIProfileRepository* repository = nullptr;
    std::string user;
};

// The player is at level 2, so the reward of level 1 can be claimed while levels 5 and 99 lie
// above what was reached.
TEST_F(ProfileRewardTest, LevelRewardsAreClaimedOnceAndOnlyWhenReached) {
    SetProfile(2, 0);
    std::shared_ptr<LevelRewardCollection> rewards = Await(Make<LevelRewardsFinder>().Execute());
    OnlyRequest("GET", "/profile/level-rewards");
    ASSERT_EQ(rewards->Rewards().size(), 10u);
    EXPECT_EQ(rewards->Rewards()[0]->Level(), 1);
    EXPECT_FALSE(rewards->Rewards()[0]->Claimed());
    EXPECT_EQ(rewards->Rewards()[0]->Reward()->ItemId(), 1);
    EXPECT_FLOAT_EQ(rewards->Rewards()[0]->Reward()->ItemAmount(), 50.0f);
    EXPECT_EQ(rewards->Rewards()[0]->Reward()->ItemIndex(), -1);  // a track's item has no inventory index
    EXPECT_EQ(rewards->Rewards()[3]->Reward()->Attributes()->asset, "3");

    // Drops the finder's GET so that the claim's POST is the one request left to check.
    backend.ClearRequests();
    // Taken before the claim so the test need not know a guest's starting balance. The first
    // reward is item 1 with amount 50, hence the expected rise of 50.
    const double gems = Gems();
    std::vector<InventoryItemPtr> granted = Await(Make<LevelRewardClaimer>().Execute(1));
    const localbackend::Request claim = OnlyRequest("POST", "/profile/level-rewards");
    // Form values travel as text, so level 1 arrives as the string "1".
    EXPECT_EQ(claim.form.at("level"), "1");
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(granted[0]->ItemId(), 1);
    EXPECT_DOUBLE_EQ(Gems(), gems + 50);

    // The second claim of the level, and one above the player's level, are refused and change nothing.
    EXPECT_THROW(Await(Make<LevelRewardClaimer>().Execute(1)), zk::HttpException);
    EXPECT_THROW(Await(Make<LevelRewardClaimer>().Execute(5)), zk::HttpException);
    EXPECT_THROW(Await(Make<LevelRewardClaimer>().Execute(99)), zk::HttpException);
    // Still one grant of 50 after three refused claims; a second grant that slipped through would
    // show as 100.
    EXPECT_DOUBLE_EQ(Gems(), gems + 50);
    // The list is loaded again so that the claimed flag comes from the backend's state after the
    // claim.
    EXPECT_TRUE(Await(Make<LevelRewardsFinder>().Execute())->Rewards()[0]->Claimed());
}

// With 350 cups the step at 300 trophies, road-3, is within reach and road-5 is not. The road
// gives a hero on one step and an item on another, which covers both shapes of the answer.
TEST_F(ProfileRewardTest, TrophyRoadStepsGiveHeroesAndItemsAndAnEmptyListIsAbsent) {
    SetProfile(1, 350);
    std::shared_ptr<TrophyRoadRewardCollection> road = Await(Make<TrophyRoadRewardFinder>().Execute());
    OnlyRequest("GET", "/profile/trophy-road-rewards");
    ASSERT_EQ(road->Rewards().size(), 6u);
    EXPECT_EQ(road->Rewards()[3]->RewardId(), "road-3");
    EXPECT_EQ(road->Rewards()[3]->Trophies(), 300);
    EXPECT_EQ(road->Unclaimeds().size(), 6u);

    backend.ClearRequests();
    // Counted before the claim, because the grant is checked as one more hero than the player
    // already had.
    const std::size_t heroes = state->Heroes(user)->size();
    std::shared_ptr<TrophyRoadClaimedReward> hero = Await(Make<TrophyRoadRewardClaimer>().Execute("road-3"));
    EXPECT_EQ(OnlyRequest("POST", "/profile/trophy-road-rewards").form.at("rewardId"), "road-3");
    ASSERT_TRUE(hero->Hero().has_value());
    ASSERT_EQ(hero->Hero()->size(), 1u);
    EXPECT_EQ(state->Heroes(user)->size(), heroes + 1);
    // Looks up the stored hero by the id in the answer, which ties the hero shown to the player to
    // the one that was saved.
    EXPECT_EQ(state->HeroOf(user, (*hero->Hero())[0]->Id())->name, (*hero->Hero())[0]->Name());

    std::shared_ptr<TrophyRoadClaimedReward> gems = Await(Make<TrophyRoadRewardClaimer>().Execute("road-0"));
    // A grant without heroes is an optional with no value, not a list of size zero, so callers
    // have to test has_value() before reading it.
    EXPECT_FALSE(gems->Hero().has_value());
    ASSERT_TRUE(gems->Item().has_value());
    EXPECT_EQ((*gems->Item())[0]->ItemId(), 1);

    EXPECT_THROW(Await(Make<TrophyRoadRewardClaimer>().Execute("road-3")), zk::HttpException);     // claimed
    EXPECT_THROW(Await(Make<TrophyRoadRewardClaimer>().Execute("road-5")), zk::HttpException);     // not reached
    EXPECT_THROW(Await(Make<TrophyRoadRewardClaimer>().Execute("road/../x")), zk::HttpException);  // unknown
    // Six steps less road-3 and road-0 leaves four. The three refused claims must not have marked
    // another step as claimed.
    EXPECT_EQ(Await(Make<TrophyRoadRewardFinder>().Execute())->Unclaimeds().size(), 4u);
}

// 600 cups lie between the 500 that mode 4 asks for and the 800 of mode 6, so one claim passes and
// the other is refused.
TEST_F(ProfileRewardTest, UnlockModeRewardsFollowTheTrophiesAndTheTrack) {
    SetProfile(1, 600);
    std::shared_ptr<UnlockModeRewardCollection> modes = Await(Make<UnlockModeRewardsFinder>().Execute());
    OnlyRequest("GET", "/profile/unlock-mode-rewards");
    ASSERT_EQ(modes->Rewards().size(), 3u);
    // Stops the test on a null result, since the next lines dereference the reward. OfModeId gives
    // null for a mode without a reward, as 99 shows.
    ASSERT_TRUE(modes->OfModeId(4));
    EXPECT_EQ(modes->OfModeId(4)->Trophies(), 500);
    EXPECT_FALSE(modes->OfModeId(4)->Claimed());
    EXPECT_EQ(modes->OfModeId(99), nullptr);

    std::vector<InventoryItemPtr> box = Await(Make<UnlockModeRewardsClaimer>().Execute(4));
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]->ItemId(), 8);
    EXPECT_GE(box[0]->ItemIndex(), 0);  // stored in the inventory under that index
    // A named copy keeps begin() and end() below in one container that outlives the search.
    const auto inventory = state->Inventory(user)->items;
    // Index and id must match on the same entry; either alone could be met by some other stored
    // item.
    EXPECT_TRUE(std::any_of(inventory.begin(), inventory.end(),
                            [&](const auto& item) { return item.index == box[0]->ItemIndex() && item.id == 8; }));
    EXPECT_TRUE(Await(Make<UnlockModeRewardsFinder>().Execute())->OfModeId(4)->Claimed());
    EXPECT_THROW(Await(Make<UnlockModeRewardsClaimer>().Execute(4)), zk::HttpException);
    EXPECT_THROW(Await(Make<UnlockModeRewardsClaimer>().Execute(6)), zk::HttpException);  // 800 trophies
}

// Follows two ways to pay for a spin: a ticket, then a signature pair fetched beforehand. Each
// pays once, and a pair works for the player it was issued to.
TEST_F(ProfileRewardTest, TheRouletteSpendsATicketAndAnAdvertSignatureOnce) {
    std::shared_ptr<RouletteRewardCollection> wheel = Await(Make<RouletteRewardFinder>().Execute());
    OnlyRequest("GET", "/profile/roulette-rewards");
    ASSERT_EQ(wheel->Rewards().size(), 8u);
    EXPECT_EQ(wheel->Rewards().front()->Rank(), "ultra");  // ultra, then hot, then normal
    EXPECT_EQ(wheel->Rewards().back()->Rank(), "normal");

    backend.ClearRequests();
    // The rest of the test rests on a guest starting with exactly one ticket: the first spin takes
    // it to 0 and the second is refused.
    ASSERT_EQ(state->Profile(user)->profile.rouletteTickets, 1);
    std::shared_ptr<RouletteClaimedRewardCollection> spin = Await(Make<RouletteRewardClaimer>().Execute());
    const localbackend::Request sent = OnlyRequest("POST", "/profile/roulette-rewards");
    EXPECT_TRUE(sent.form.empty());
    ASSERT_TRUE(spin->Picked());
    // The prize depends on which slot was picked, so either kind is accepted here.
    EXPECT_TRUE(spin->Hero() || spin->Item());
    EXPECT_EQ(state->Profile(user)->profile.rouletteTickets, 0);
    EXPECT_THROW(Await(Make<RouletteRewardClaimer>().Execute()), zk::HttpException);  // no ticket left

    backend.ClearRequests();
    std::shared_ptr<RouletteAdSignatureInfo> info = Await(Make<RouletteAdSignatureFinder>().Execute());
    OnlyRequest("GET", "/profile/roulette-ad-signature");
    EXPECT_FALSE(info->Signature().empty());
    EXPECT_FALSE(info->Hash().empty());
    backend.ClearRequests();
    // Tickets are at 0 by now, so a spin that succeeds here was paid for by the pair and not by a
    // ticket.
    std::shared_ptr<RouletteClaimedRewardCollection> advert = Await(Make<RouletteAdClaimer>().Execute(info));
    const localbackend::Request verify = OnlyRequest("POST", "/profile/roulette-ad-verify");
    ASSERT_EQ(verify.form.size(), 2u);
    EXPECT_EQ(verify.form.at("hash"), info->Hash());
    EXPECT_EQ(verify.form.at("signature"), info->Signature());
    // The order of the fields is checked on the raw body, hash before signature. A field that is
    // not found gives npos, the largest value, so a missing signature would pass the comparison;
    // the form lookups above rule that out.
    EXPECT_NE(verify.body.find("hash="), std::string::npos);
    EXPECT_LT(verify.body.find("hash="), verify.body.find("signature="));
    ASSERT_TRUE(advert->Picked());
    EXPECT_THROW(Await(Make<RouletteAdClaimer>().Execute(info)), zk::HttpException);  // spent
    auto forged = std::make_shared<RouletteAdSignatureInfo>("forged", "forged");
    EXPECT_THROW(Await(Make<RouletteAdClaimer>().Execute(forged)), zk::HttpException);
    // A pair issued to another player is not this player's to spend.
    localbackend::SignInResult other = state->SignUpGuest();
    // Issued through the backend's state for the second player, while the claim below is still
    // sent by the guest from SetUp.
    auto theirs = state->IssueAdSignature(other.tokens.userId);
    ASSERT_TRUE(theirs);
    // Written as try and catch because the status code is checked too, which EXPECT_THROW alone
    // does not offer.
    try {
        Await(Make<RouletteAdClaimer>().Execute(
            std::make_shared<RouletteAdSignatureInfo>(theirs->signature, theirs->hash)));
        ADD_FAILURE() << "spent another player's pair";
    } catch (const zk::HttpException& refused) {
        EXPECT_EQ(refused.StatusCode(), 403);
    }
    // The refused attempt must not use up the pair: its owner can still spin with it. Note the
    // order, hash first here but signature first in RouletteAdSignatureInfo.
    EXPECT_TRUE(state->SpinWithAdvert(other.tokens.userId, theirs->hash, theirs->signature));
}

TEST_F(ProfileRewardTest, ASpinIsAHeroOnlyWhenItsHeroHasAnId) {
    // Starts from the backend's real wheel so that the slot lists read correctly and only the
    // picked, item and hero fields decide the outcome.
    nlohmann::json wheel = engine::json::WriteRecord(state->Wheel());
    nlohmann::json item = wheel["normal"][0]["reward"];
    wheel["picked"] = wheel["normal"][0];
    wheel["item"] = item;
    // Builds the object {"id": null}: a hero that is present but has no id, which must read as no
    // hero at all.
    wheel["hero"] = {{"id", nullptr}};
    backend.Script("POST", "/profile/roulette-rewards", {200, nlohmann::json{{"data", wheel}}.dump()});
    std::shared_ptr<RouletteClaimedRewardCollection> spin = Await(Make<RouletteRewardClaimer>().Execute());
    EXPECT_FALSE(spin->Hero());
    ASSERT_TRUE(spin->Item());
    EXPECT_EQ(spin->Item()->ItemId(), item["id"].get<int>());

    // No hero and no item: the prize is missing.
    wheel.erase("item");
    backend.Script("POST", "/profile/roulette-rewards", {200, nlohmann::json{{"data", wheel}}.dump()});
    EXPECT_THROW(Await(Make<RouletteRewardClaimer>().Execute()), zk::MalformedAnswer);
}

// Calls the repository directly. The scripted step "9x" must fail as a whole and not be read as 9,
// and the refused -1 must leave the stored 99 in place.
TEST_F(ProfileRewardTest, TheOnboardingStepIsReadAsADecimalAndStored) {
    std::shared_ptr<zk::OnBoardingCurrentStep> step = Await(repository->CurrentOnBoardingStep());
    OnlyRequest("GET", "/profile/on-boarding");
    EXPECT_EQ(step->CurrentStep(), 0);
    Await(repository->UpdateCurrentOnBoardingStep(99));
    EXPECT_EQ(state->OnBoardingStep(user), 99);
    EXPECT_EQ(Await(repository->CurrentOnBoardingStep())->CurrentStep(), 99);
    EXPECT_THROW(Await(repository->UpdateCurrentOnBoardingStep(-1)), zk::HttpException);
    EXPECT_EQ(state->OnBoardingStep(user), 99);

    backend.Script("GET", "/profile/on-boarding", {200, R"({"data":{"step":{"_id":"1","userId":"u","step":"9x"}}})"});
    EXPECT_THROW(Await(repository->CurrentOnBoardingStep()), zk::MalformedAnswer);
}

// Bad answers fail the use case with the conversion's error; nothing crashes.
struct BadAnswer {
    // Becomes the last part of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts in names.
    const char* name;
    const char* method;
    // Used twice: to script the answer and to choose which load FailsTheLoad runs.
    const char* path;
    const char* body;
};

// Each body is sent with status 200, so a failure comes from reading the answer and not from the
// HTTP status. A row with a new path also needs a branch in FailsTheLoad, or no load runs and the
// row fails.
const BadAnswer kBadAnswers[] = {
    {"LevelsWithoutData", "GET", "/profile/level-rewards", R"({"statusCode":200})"},
    {"LevelsWithoutRewards", "GET", "/profile/level-rewards", R"({"data":{"track":[]}})"},
    {"LevelWithoutItem", "GET", "/profile/level-rewards", R"({"data":{"rewards":[{"level":1}],"track":[]}})"},
    {"LevelAsText", "GET", "/profile/level-rewards", R"({"data":{"rewards":[{"level":"1","reward":{}}]}})"},
    {"RoadTruncated", "GET", "/profile/trophy-road-rewards", R"({"data":{"rewards":[{"id":"r","trophiesNe)"},
    {"RoadStepWithoutItem", "GET", "/profile/trophy-road-rewards", R"({"data":{"rewards":[{"id":"r"}]}})"},
    {"ModesNotAnObject", "GET", "/profile/unlock-mode-rewards", R"([1,2,3])"},
    {"WheelSlotWithoutItem", "GET", "/profile/roulette-rewards", R"({"data":{"normal":[{"id":"x"}]}})"},
    {"SignatureWithoutData", "GET", "/profile/roulette-ad-signature", R"({"statusCode":200})"},
    {"OnBoardingWithoutStep", "GET", "/profile/on-boarding", R"({"data":{}})"},
};

// WithParamInterface adds the parameter to a fixture that already exists, so each row gets the
// same scene, repository and guest.
class BadRewardAnswer : public ProfileRewardTest, public testing::WithParamInterface<BadAnswer> {};

TEST_P(BadRewardAnswer, FailsTheLoad) {
    backend.Script(GetParam().method, GetParam().path, {200, GetParam().body});
    const std::string path = GetParam().path;
    auto run = [&]() -> void {
        if (path == "/profile/level-rewards") Await(Make<LevelRewardsFinder>().Execute());
        if (path == "/profile/trophy-road-rewards") Await(Make<TrophyRoadRewardFinder>().Execute());
        if (path == "/profile/unlock-mode-rewards") Await(Make<UnlockModeRewardsFinder>().Execute());
        if (path == "/profile/roulette-rewards") Await(Make<RouletteRewardFinder>().Execute());
        if (path == "/profile/roulette-ad-signature") Await(Make<RouletteAdSignatureFinder>().Execute());
        if (path == "/profile/on-boarding") Await(repository->CurrentOnBoardingStep());
    };
    // Either error type counts as a proper failure, which is why both handlers are empty. An
    // exception of another type escapes and fails the test.
    try {
        run();
        ADD_FAILURE() << "the load succeeded";
    } catch (const zk::MalformedAnswer&) {
    } catch (const engine::json::JsonReadError&) {
    }
}

// Names each case after its row, for example
// Rewards/BadRewardAnswer.FailsTheLoad/LevelsWithoutData, instead of a bare number.
INSTANTIATE_TEST_SUITE_P(Rewards, BadRewardAnswer, testing::ValuesIn(kBadAnswers),
                         [](const testing::TestParamInfo<BadAnswer>& param) { return std::string(param.param.name); });

// A claim answered with an error, or with an answer that does not read, fails with what went wrong instead of
// giving an empty grant. (The backend's own refusals, which change nothing stored, are checked above.)
TEST_F(ProfileRewardTest, AClaimWhoseAnswerIsRefusedOrUnreadableFails) {
    // At level 3 the claim of level 1 is a valid one, so the errors below stem from the scripted
    // answers.
    SetProfile(3, 0);
    // The item's id is text where a number is expected, so the answer is sound JSON that still
    // fails to read.
    backend.Script("POST", "/profile/level-rewards", {200, R"({"data":{"rewards":[{"id":"one"}]}})"});
    EXPECT_THROW(Await(Make<LevelRewardClaimer>().Execute(1)), engine::json::JsonReadError);
    // Removes the first script so that the next claim meets the 500 and not the unreadable answer.
    backend.ClearScripts();
    backend.Script("POST", "/profile/level-rewards", {500, R"({"statusCode":500,"message":"down"})"});
    try {
        Await(Make<LevelRewardClaimer>().Execute(1));
        ADD_FAILURE() << "a refused claim gave a grant";
    } catch (const zk::HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 500);
        // The exception carries the message field of the error body. EXPECT_STREQ compares the
        // characters, not the two pointers.
        EXPECT_STREQ(e.what(), "down");
    }
}

TEST_F(ProfileRewardTest, UseCasesWithoutARepositoryFail) {
    // Added without Make, so m_Repository stays unset. The call must fail before a request goes
    // out.
    auto& finder = scene->CreateGameObject("Loose").AddComponent<LevelRewardsFinder>();
    EXPECT_THROW(Await(finder.Execute()), zk::UnsetReference);
    EXPECT_TRUE(GameRequests().empty());
}

}  // namespace
