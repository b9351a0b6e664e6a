// The battle pass: the domain records, and the repository end to end against the local backend (the tracks'
// lock and claim flags, the prize-table cache, claims of items and heroes, purchases) with answers that lack
// what a load needs; the demonstration repository.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonReadError.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/ItemNames.hpp"
#include "shop/BattlePassRepository.hpp"
#include "support/BackendFixture.hpp"

namespace {

using namespace zk::Zentrik;

// ---- Domain.

TEST(BattlePassRewardTest, PrizeKindsFollowTheItemIdSets) {
    // Only the id varies between these rewards, so the three kind checks can depend on nothing
    // else.
    auto reward = [](std::int32_t id) {
        return BattlePassReward(id, 1, "", false, false, 1, 1, BattlePassType::GOLD, std::make_shared<Attributes>());
    };
    // The ids are neighbours across each edge: 37 is no hero but 38 is, 43 is but 44 is not, and
    // the same again at 45/46 and 51/52. A limit moved by one fails here.
    for (std::int32_t id : {37, 44, 45, 52}) EXPECT_FALSE(reward(id).IsHero()) << id;
    for (std::int32_t id : {38, 43, 46, 51}) EXPECT_TRUE(reward(id).IsHero()) << id;
    for (std::int32_t id : {11, 13}) EXPECT_FALSE(reward(id).IsSkin()) << id;
    EXPECT_TRUE(reward(12).IsSkin());
    for (std::int32_t id : {29, 30, 31}) EXPECT_TRUE(reward(id).IsMini()) << id;
    for (std::int32_t id : {28, 32}) EXPECT_FALSE(reward(id).IsMini()) << id;
}

TEST(BattlePassRewardTest, AnEmptyStepCarriesFixedValues) {
    // Only the lock flag and the index come from the caller; the values checked below are the same
    // for each empty step.
    EmptyBattlePassReward empty(true, 17);
    EXPECT_EQ(empty.Id(), -1);
    EXPECT_EQ(empty.Amount(), -1);
    EXPECT_EQ(empty.Name(), "Empty");
    EXPECT_FALSE(empty.Claimed());
    EXPECT_TRUE(empty.Locked());
    EXPECT_EQ(empty.Index(), 17);
    EXPECT_EQ(empty.Seasson(), 0);
    EXPECT_EQ(empty.Type(), BattlePassType::FREE);
    // Even an empty step has an attributes object, so code that walks a track can read it without
    // a null check.
    ASSERT_NE(empty.Attributes(), nullptr);
    EXPECT_FALSE(empty.IsSkin() || empty.IsHero() || empty.IsMini());
}

// ---- The repository against the local backend.

bool IsEmptyStep(const BattlePassRewardPtr& reward) {
    // The test goes by the object's type and not by its id of -1. A null pointer casts to null and
    // so counts as not empty.
    return dynamic_cast<const EmptyBattlePassReward*>(reward.get()) != nullptr;
}

class BattlePassRepositoryTest : public testsupport::BackendFixture {
protected:
    // Builds the object graph by hand: the use cases call the repository, and the repository sends
    // through the APIRequest component. The guest signs in last, and its id lets tests change the
    // backend's state directly, past the client.
    void SetUp() override {
        BackendFixture::SetUp();
        engine::Scene& scene = LoadCatalogueScene();
        auto& api = scene.CreateGameObject("API").AddComponent<zk::APIRequest>();
        repository = &scene.CreateGameObject("Repository").AddComponent<APIBattlePassRepository>();
        repository->_request = &api;
        engine::GameObject& cases = scene.CreateGameObject("UseCases");
        finder = &cases.AddComponent<BattlePassFinder>();
        claimer = &cases.AddComponent<BattlePassClaimer>();
        fullClaimer = &cases.AddComponent<BattlePassFullClaimer>();
        purchaser = &cases.AddComponent<BattlePassPurchaser>();
        pointPurchaser = &cases.AddComponent<BattlePassPointPurchaser>();
        loader = &cases.AddComponent<StaticDataNetworkLoader>();
        for (BattlePassUseCase* useCase :
             std::vector<BattlePassUseCase*>{finder, claimer, fullClaimer, purchaser, pointPurchaser})
            useCase->m_BattlePassRepository = repository;
        // The loader is not in the use-case list above and holds the repository in a field of its
        // own, so it is wired separately.
        loader->m_APIBattlePassRepository = repository;
        user = SignInGuest();
    }

    // Gives each game request as method and target, in order, so a test can compare the whole
    // traffic of a load and notice an extra request as well as a lacking one.
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (const localbackend::Request& request : GameRequests())
            out.push_back(request.method + " " + request.target);
        return out;
    }

    // The season-1 info answer with one track's prizes replaced (a JSON array).
    void ScriptPrizes(const std::string& track, const std::string& prizes) {
        // Starting from the backend's own season record keeps the other two tracks valid, so a
        // test sees the effect of the replaced prizes alone.
        nlohmann::json info = engine::json::WriteRecord(*localbackend::BattlePassStore::Season(1));
        info[track]["prizes"] = nlohmann::json::parse(prizes);
        backend.Script("GET", "/battle-pass/info/1", {200, nlohmann::json{{"statusCode", 200}, {"data", info}}.dump()});
    }

    // These point at components created on scene objects; the fixture only borrows them and must
    // not delete them.
    APIBattlePassRepository* repository = nullptr;
    BattlePassFinder* finder = nullptr;
    BattlePassClaimer* claimer = nullptr;
    BattlePassFullClaimer* fullClaimer = nullptr;
    BattlePassPurchaser* purchaser = nullptr;
    BattlePassPointPurchaser* pointPurchaser = nullptr;
    StaticDataNetworkLoader* loader = nullptr;
    std::string user;
};

// Follows one season through load, claim, reload and a refused second claim. The state is prepared
// on the backend before the first load, because the lock flags are worked out from the points and
// purchases that load fetches.
TEST_F(BattlePassRepositoryTest, TheSeasonsTracksFollowPointsPurchasesAndClaims) {
    ASSERT_TRUE(state->SetBattlePassPoints(user, 5));
    ASSERT_EQ(state->BuyBattlePass(user, 1, 1), localbackend::GameRefusal::None);  // GOLD, for the starter gems

    std::vector<BattlePassPtr> tracks = Await(finder->Execute(1));
    ASSERT_EQ(tracks.size(), 3u);
    // The position in the list is also the track type: 0 is FREE, 1 is GOLD and 2 is CRYPTO. Each
    // track has all 150 steps, with empty ones filling the gaps, and position n holds step n + 1.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tracks[i]->Type(), static_cast<BattlePassType>(i));
        EXPECT_EQ(tracks[i]->Seasson(), 1);
        EXPECT_EQ(tracks[i]->Points(), 5);
        ASSERT_EQ(tracks[i]->Rewards().size(), 150u);
        for (std::size_t step = 0; step < 150; ++step)
            EXPECT_EQ(tracks[i]->Rewards()[step]->Index(), static_cast<std::int32_t>(step + 1));
    }
    EXPECT_TRUE(tracks[0]->Purchased());
    EXPECT_TRUE(tracks[1]->Purchased());
    EXPECT_FALSE(tracks[2]->Purchased());
    // With 5 points, step 5 is the last one open: a step is locked only when its number is above
    // the points, not when it equals them.
    const BattlePassRewardPtr fifth = tracks[0]->Rewards()[4];  // FREE step 5: 10 gems
    EXPECT_FALSE(IsEmptyStep(fifth));
    EXPECT_EQ(fifth->Id(), 1);
    EXPECT_EQ(fifth->Amount(), 10);
    EXPECT_EQ(fifth->Name(), "gem");
    EXPECT_FALSE(fifth->Locked());
    EXPECT_TRUE(tracks[0]->Rewards()[9]->Locked());  // step 10 is above the points
    // Step 1 has no prize, yet its lock follows the same rule as a real prize: 5 points open it on
    // a bought track.
    EXPECT_TRUE(IsEmptyStep(tracks[0]->Rewards()[0]));
    EXPECT_FALSE(tracks[0]->Rewards()[0]->Locked());
    // The points alone would open step 1, so this lock can come only from the missing purchase.
    EXPECT_TRUE(tracks[2]->Rewards()[0]->Locked());  // CRYPTO is not bought
    EXPECT_EQ(Paths(), (std::vector<std::string>{"GET /battle-pass/info/1", "GET /battle-pass/purchased/1",
                                                 "GET /profile/full"}));
    ASSERT_TRUE(APIBattlePassRepository::CachedInfo(1));

    std::shared_ptr<BattlePassClaimedReward> claimed = Await(claimer->Execute(fifth));
    ASSERT_TRUE(claimed->Item());
    EXPECT_FALSE(claimed->Hero());
    EXPECT_EQ(claimed->Item()->ItemId(), 1);
    EXPECT_EQ(claimed->Item()->ItemName(), "gem");
    EXPECT_FLOAT_EQ(claimed->Item()->ItemAmount(), 10.0f);
    // The request carries the enum's number as text, 0 for FREE, and the step counted from 1, not
    // the position 4 in the rewards list.
    const localbackend::Request claim = backend.Requests().back();
    EXPECT_EQ(claim.path, "/battle-pass/claim");
    EXPECT_EQ(claim.form.at("seassonId"), "1");
    EXPECT_EQ(claim.form.at("type"), "0");
    EXPECT_EQ(claim.form.at("step"), "5");
    EXPECT_DOUBLE_EQ(state->Profile(user)->profile.wallet.balances.gems, 10.0);  // 100 - 100 + 10

    // The second load takes the prize tables from the cache.
    backend.ClearRequests();
    tracks = Await(finder->Execute(1));
    EXPECT_TRUE(tracks[0]->Rewards()[4]->Claimed());
    // The info request is gone, but purchases and profile are asked for again: claims and points
    // change between loads, and the claimed flag just checked comes from the new purchase answer.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"GET /battle-pass/purchased/1", "GET /profile/full"}));
    // A step claimed twice is refused by the backend.
    EXPECT_THROW((void)Await(claimer->Execute(fifth)), zk::HttpException);
}

TEST_F(BattlePassRepositoryTest, ASeasonsLocksFollowThatSeasonsOwnPointsNotTheCurrentOnes) {
    // The running season's points are 40; season 1 was left at 3.
    ASSERT_TRUE(state->EditProfile(user, [](zk::ProfileHttpResponseData& data) {
        // The profile holds points in two places, one for the running season and one in each
        // season's record. Setting them to 40 and 3 makes a lock taken from the wrong one visible.
        data.profile.battlePassPoints.value = 40;
        for (zk::ProfileBattlePassSeassonHttpResponse& season : data.profile.battlePassSeassons)
            if (season.seassonId == 1) season.battlePassPoint.value = 3;
    }));
    std::vector<BattlePassPtr> tracks = Await(finder->Execute(1));
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0]->Points(), 3);
    EXPECT_FALSE(tracks[0]->Rewards()[2]->Locked());  // step 3
    EXPECT_TRUE(tracks[0]->Rewards()[3]->Locked());   // step 4: above the season's points
    EXPECT_TRUE(tracks[0]->Rewards()[39]->Locked());  // step 40: the running season's points do not open it

    // Loading a single track takes another path through the repository, so the same rule is
    // checked there: 3 points open step 3 and not step 4.
    BattlePassPtr one = Await(repository->OfSeassonAndType(1, BattlePassType::FREE));
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->Rewards()[2]->Locked());
    EXPECT_TRUE(one->Rewards()[3]->Locked());
}

TEST_F(BattlePassRepositoryTest, PrizesFillTheirStepsAndStepsOutsideTheTrackAreIgnored) {
    // 150 points and both purchases remove the two reasons for a lock, so that every step of the
    // three tracks can be expected open at the end. The gem balance is raised first because the
    // purchases are paid from it.
    state->SetBattlePassPoints(user, 150);
    state->EditProfile(user, [](zk::ProfileHttpResponseData& data) { data.profile.wallet.balances.gems = 1000; });
    state->BuyBattlePass(user, 1, 1);
    state->BuyBattlePass(user, 1, 2);
    ScriptPrizes("normal", R"([{"id":7,"step":1,"amount":1},{"id":8,"step":2},{"id":9,"step":150},)"
                           R"({"id":1,"step":0},{"id":1,"step":151}])");
    std::vector<BattlePassPtr> tracks = Await(finder->Execute(1));
    const std::vector<BattlePassRewardPtr>& free = tracks[0]->Rewards();
    int prizes = 0;
    // Five prizes are scripted, but steps 0 and 151 lie outside 1 to 150 and are dropped without
    // failing the load, which leaves 3. Steps 2 and 150 carry no amount and are still accepted.
    for (const BattlePassRewardPtr& step : free) prizes += IsEmptyStep(step) ? 0 : 1;
    EXPECT_EQ(prizes, 3);
    EXPECT_EQ(free[0]->Id(), 7);
    EXPECT_EQ(free[1]->Id(), 8);
    EXPECT_EQ(free[149]->Id(), 9);
    for (const BattlePassPtr& track : tracks)
        for (const BattlePassRewardPtr& step : track->Rewards()) EXPECT_FALSE(step->Locked()) << step->Index();
}

TEST_F(BattlePassRepositoryTest, WithNoPointsEveryStepIsLockedAndAClaimOnATrackNotBoughtIsNotClaimed) {
    // GOLD lists claims on 3 and 6 although it is not bought, and those must not show as claimed.
    // CRYPTO has no claim list at all, which is allowed only for a track not bought. FREE is
    // bought, so its locks come from the missing points alone.
    backend.Script("GET", "/battle-pass/purchased/1",
                   {200, R"({"data":{"normal":{"isPurchased":true,"claimeds":[]},)"
                         R"("gold":{"isPurchased":false,"claimeds":[3,6]},"crypto":{"isPurchased":false}}})"});
    std::vector<BattlePassPtr> tracks = Await(finder->Execute(1));
    for (const BattlePassPtr& track : tracks)
        for (const BattlePassRewardPtr& step : track->Rewards()) {
            EXPECT_TRUE(step->Locked());
            EXPECT_FALSE(step->Claimed());
        }
}

// One row replaces a single answer of the load. The flag tells where it fails: in the JSON reader,
// for text that does not parse or a value of the wrong type, or later, when a well-formed answer
// lacks or repeats something.
struct BadLoad {
    const char* name;
    const char* path;
    std::string body;
    bool readerError;  // JsonReadError, else MalformedAnswer
};

class BadSeasonLoad : public BattlePassRepositoryTest, public testing::WithParamInterface<BadLoad> {};

TEST_P(BadSeasonLoad, FailsTheLoad) {
    // Only this path is scripted; the other requests of the load keep the backend's normal
    // answers, so the failure belongs to the row.
    backend.Script("GET", GetParam().path, {200, GetParam().body});
    if (GetParam().readerError)
        EXPECT_THROW((void)Await(finder->Execute(1)), engine::json::JsonReadError);
    else
        EXPECT_THROW((void)Await(finder->Execute(1)), zk::MalformedAnswer);
}

// The table below builds its bodies from this string during static initialisation, which runs in
// order of declaration within a file, so the string has to stay above it.
const std::string kTrack = R"({"prizes":[]})";
// A step listed twice fails the load of a whole season, unlike the load of a single track, where
// the first listing is kept. In PrizeStepAsText the other tracks are missing too, but the reader's
// type error comes first.
const BadLoad kBadLoads[] = {
    {"InfoWithoutGold", "/battle-pass/info/1", R"({"data":{"normal":)" + kTrack + R"(,"crypto":)" + kTrack + "}}",
     false},
    {"TrackWithoutPrizes", "/battle-pass/info/1",
     R"({"data":{"normal":)" + kTrack + R"(,"gold":{"type":1},"crypto":)" + kTrack + "}}", false},
    {"StepListedTwice", "/battle-pass/info/1",
     R"({"data":{"normal":{"prizes":[{"id":1,"step":4},{"id":7,"step":4}]},"gold":)" + kTrack + R"(,"crypto":)" +
         kTrack + "}}",
     false},
    {"PrizeStepAsText", "/battle-pass/info/1", R"({"data":{"normal":{"prizes":[{"step":"4"}]}}})", true},
    {"PurchaseWithoutCrypto", "/battle-pass/purchased/1",
     R"({"data":{"normal":{"isPurchased":true,"claimeds":[]},"gold":{}}})", false},
    {"BoughtTrackWithoutClaimed", "/battle-pass/purchased/1",
     R"({"data":{"normal":{"isPurchased":true},"gold":{},"crypto":{}}})", false},
    {"ProfileWithoutTheSeason", "/profile/full", R"({"data":{"profile":{"battlePassSeassons":[{"seassonId":2}]}}})",
     false},
    {"InfoNotJson", "/battle-pass/info/1", "502 Bad Gateway", true},
    {"EmptyPurchase", "/battle-pass/purchased/1", "", false},
};

// The row's name becomes the end of the test's name. GoogleTest needs these names to be unique and
// made of letters, digits and underscores, so a new row must not use spaces or dashes.
INSTANTIATE_TEST_SUITE_P(BattlePass, BadSeasonLoad, testing::ValuesIn(kBadLoads),
                         [](const testing::TestParamInfo<BadLoad>& row) { return std::string(row.param.name); });

// Checks that a failure leaves no entry behind: if it did, the later load would take it from the
// cache and never ask again.
TEST_F(BattlePassRepositoryTest, AFailedInfoRequestCachesNothing) {
    backend.Script("GET", "/battle-pass/info/1", {503, R"({"statusCode":503,"message":"later"})"});
    EXPECT_THROW(Await(loader->Execute()), zk::HttpException);
    EXPECT_FALSE(
        zk::SharedData<BattlePassInfoHttpResponse>::Instance().Contains(zk::SharedDataKeys::BattlePassInfo(1)));
    // With the script removed the backend gives its own answer again, so the second load can
    // succeed and fill the cache.
    backend.Unscript("GET", "/battle-pass/info/1");
    Await(loader->Execute());
    // The key is written out here, while the check above builds it with BattlePassInfo(1);
    // together they pin the text of the key.
    EXPECT_TRUE(zk::SharedData<BattlePassInfoHttpResponse>::Instance().Contains("battle_pass_info_1"));
    // Forgets the requests of the two loads so far, so that the empty list below speaks for the
    // third one only.
    backend.ClearRequests();
    Await(loader->Execute());  // cached: no request
    EXPECT_TRUE(Paths().empty());
}

TEST_F(BattlePassRepositoryTest, OneTrackIsReadFromItsOwnAnswersAndTheFirstListingOfAStepWins) {
    state->SetBattlePassPoints(user, 4);
    backend.Script("GET", "/battle-pass/info/1/1",
                   {200, R"({"data":{"battlePass":{"prizes":[{"id":7,"step":4},{"id":8,"step":4}]}}})"});
    // A single track is read from paths that end in season and type, here 1/1, and from a record
    // named battlePass. Step 4 is within the 4 points but still locked, because GOLD was not
    // bought.
    BattlePassPtr gold = Await(repository->OfSeassonAndType(1, BattlePassType::GOLD));
    EXPECT_EQ(gold->Type(), BattlePassType::GOLD);
    EXPECT_FALSE(gold->Purchased());
    EXPECT_EQ(gold->Points(), 4);
    EXPECT_EQ(gold->Rewards()[3]->Id(), 7);
    EXPECT_TRUE(gold->Rewards()[3]->Locked());
    EXPECT_EQ(Paths(), (std::vector<std::string>{"GET /battle-pass/info/1/1", "GET /battle-pass/purchased/1/1",
                                                 "GET /profile/full"}));
    // The same track under the name normal, as the season answer has it, is not accepted here.
    backend.Script("GET", "/battle-pass/info/1/1", {200, R"({"data":{"normal":{"prizes":[]}}})"});
    EXPECT_THROW((void)Await(repository->OfSeassonAndType(1, BattlePassType::GOLD)), zk::MalformedAnswer);
}

TEST_F(BattlePassRepositoryTest, HeroAndSkinPrizesAreClaimedAsAHeroAndAnItem) {
    // 75 points are just enough for the hero: position 74 is step 75. The skin claimed afterwards,
    // at position 44, is step 45 and open as well.
    state->SetBattlePassPoints(user, 75);
    ASSERT_EQ(state->BuyBattlePass(user, 1, 1), localbackend::GameRefusal::None);
    std::vector<BattlePassPtr> tracks = Await(finder->Execute(1));
    const BattlePassRewardPtr heroStep = tracks[1]->Rewards()[74];
    ASSERT_TRUE(heroStep->IsHero());
    std::shared_ptr<BattlePassClaimedReward> hero = Await(claimer->Execute(heroStep));
    ASSERT_TRUE(hero->Hero());
    EXPECT_FALSE(hero->Item());
    // Looks the hero up in the backend's state by the id from the answer, which proves that it was
    // given to the user and not only reported.
    EXPECT_TRUE(state->HeroOf(user, hero->Hero()->Id()));
    EXPECT_EQ(hero->Hero()->Asset(), "06");  // model 5

    std::shared_ptr<BattlePassClaimedReward> skin = Await(claimer->Execute(tracks[1]->Rewards()[44]));
    ASSERT_TRUE(skin->Item());
    EXPECT_TRUE(skin->Item()->IsSkin());
    EXPECT_EQ(skin->Item()->Attributes()->asset, std::optional<std::string>("2"));
    // The claim must report the index of the item the backend has just put at the end of the
    // inventory, since that is how the new item is told from others with the same id.
    EXPECT_EQ(skin->Item()->ItemIndex(), state->Inventory(user)->items.back().index);
}

TEST_F(BattlePassRepositoryTest, AClaimAnswerIsAHeroOnlyWhenItsHeroHasAnId) {
    // The hero object is present but has no id, so the item beside it counts as the prize.
    backend.Script("POST", "/battle-pass/claim",
                   {200, R"({"data":{"item":{"id":7,"amount":2,"index":9,"attributes":{"type":"00"}},)"
                         R"("hero":{"name":"no id"}}})"});
    std::shared_ptr<BattlePassClaimedReward> claimed = Await(repository->Claim(BattlePassType::GOLD, 1, 7));
    ASSERT_TRUE(claimed->Item());
    // The scripted item has no name; box_hero is found from its id, 7.
    EXPECT_EQ(claimed->Item()->ItemName(), "box_hero");
    EXPECT_EQ(claimed->Item()->ItemIndex(), 9);
    EXPECT_EQ(claimed->Item()->Attributes()->type, std::optional<std::string>("00"));
    const localbackend::Request sent = *backend.WaitForRequest(1);
    EXPECT_EQ(sent.form.at("seassonId"), "1");
    EXPECT_EQ(sent.form.at("type"), "1");
    EXPECT_EQ(sent.form.at("step"), "7");

    // Each body is valid JSON that still yields no usable prize, such as an item with nothing but
    // an id, a hero without one, or no data at all. They must fail as malformed answers and not
    // return a half-filled reward.
    for (const char* body : {R"({"data":{"item":{"id":7}}})", R"({"data":{"hero":{}}})", R"({"statusCode":200})",
                             R"({"data":{"item":{"id":7},"hero":"h"}})"}) {
        backend.Script("POST", "/battle-pass/claim", {200, body});
        EXPECT_THROW((void)Await(repository->Claim(BattlePassType::FREE, 1, 1)), zk::MalformedAnswer) << body;
    }
    // An id of any text, the empty one included, makes it a hero, which must then convert.
    backend.Script("POST", "/battle-pass/claim", {200, R"({"data":{"hero":{"id":"","skin":{"serie":"x1"}}}})"});
    // The other exception type shows that the hero branch was taken and that the conversion failed
    // there.
    EXPECT_THROW((void)Await(repository->Claim(BattlePassType::FREE, 1, 1)), MalformedHeroRecord);
}

TEST_F(BattlePassRepositoryTest, ClaimAllGivesEveryClaimableStepAsAShowcase) {
    state->SetBattlePassPoints(user, 10);
    ASSERT_EQ(state->BuyBattlePass(user, 1, 1), localbackend::GameRefusal::None);
    std::shared_ptr<ShowCase> showcase = Await(fullClaimer->Execute(1));
    // FREE steps 5 and 10 (gems); GOLD steps 3, 6 and 9 (gems) and 10 (a box).
    const std::vector<InventoryItemPtr>& items = showcase->RewardCollection()->Items();
    // Two FREE and three GOLD gem steps plus the box make 6. The box is counted among the items
    // and is also listed under Boxes().
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(showcase->RewardCollection()->Boxes().size(), 1u);
    EXPECT_TRUE(showcase->HeroCollection()->Heros().empty());
    EXPECT_EQ(showcase->Total(), 5);
    EXPECT_EQ(backend.Requests().back().form.at("seassonId"), "1");
    // Nothing is left to claim.
    EXPECT_TRUE(Await(fullClaimer->Execute(1))->RewardCollection()->Items().empty());
}

TEST_F(BattlePassRepositoryTest, PurchasesPayInGemsOnTheBackend) {
    Await(purchaser->Execute(1, BattlePassType::CRYPTO));
    const localbackend::Request bought = backend.Requests().back();
    EXPECT_EQ(bought.path, "/battle-pass/purchase");
    EXPECT_EQ(bought.form.at("seassonId"), "1");
    EXPECT_EQ(bought.form.at("type"), "2");
    EXPECT_TRUE(state->BattlePassPurchases(user, 1)->at(2).isPurchased);
    // CRYPTO uses up the whole starter balance, which is why the GOLD purchase that follows is
    // refused.
    EXPECT_DOUBLE_EQ(state->Profile(user)->profile.wallet.balances.gems, 0.0);
    EXPECT_THROW(Await(purchaser->Execute(1, BattlePassType::GOLD)), zk::HttpException);  // no gems left

    // Refills the emptied balance directly on the backend, so that the point can be paid for.
    state->EditProfile(user, [](zk::ProfileHttpResponseData& data) { data.profile.wallet.balances.gems = 50; });
    Await(pointPurchaser->Execute());
    EXPECT_EQ(backend.Requests().back().path, "/battle-pass/purchase-point");
    EXPECT_TRUE(backend.Requests().back().body.empty());
    // One bought point raises both the running total and the season's own record; locks are read
    // from the latter, so raising only the total would open no step.
    EXPECT_EQ(state->Profile(user)->profile.battlePassPoints.value, 1);
    EXPECT_EQ(state->Profile(user)->profile.battlePassSeassons.at(0).battlePassPoint.value, 1);
}

// The references are cleared from the outside in. The loader fails on its own missing repository
// while the request component is still set; the finder keeps its repository, so its failure comes
// from the repository's missing request. Each one reaches the caller when the task is awaited.
TEST_F(BattlePassRepositoryTest, UnsetReferencesFailTheTasks) {
    EXPECT_THROW((void)Await(claimer->Execute(nullptr)), std::invalid_argument);
    loader->m_APIBattlePassRepository = nullptr;
    EXPECT_THROW(Await(loader->Execute()), zk::UnsetReference);
    repository->_request = nullptr;
    EXPECT_THROW((void)Await(finder->Execute(1)), zk::UnsetReference);
}

// ---- The demonstration repository.

class MemoryBattlePassTest : public testsupport::EngineFixture {
protected:
    // This fixture needs no backend and no sign-in: the repository answers from its own list.
    void SetUp() override {
        EngineFixture::SetUp();
        memory = &EmptyScene().CreateGameObject("Memory").AddComponent<MemoryBattlePassRepository>();
    }
    template <typename T>
    static T Ready(engine::Task<T> task) {
        // The tasks must be complete on return, as nothing here runs the engine to finish them. It
        // is EXPECT and not ASSERT because GoogleTest's ASSERT macros return without a value and
        // do not compile in a function that returns one. Result() rethrows a failed task's
        // exception, which the throwing checks below rely on.
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    MemoryBattlePassRepository* memory = nullptr;
};

TEST_F(MemoryBattlePassTest, ServesItsSixTracksAndNothingElse) {
    ASSERT_EQ(memory->m_MemoryBattlePass.size(), 6u);
    BattlePassPtr gold = Ready(memory->OfSeassonAndType(1, BattlePassType::GOLD));
    ASSERT_TRUE(gold);
    EXPECT_TRUE(gold->Purchased());
    EXPECT_EQ(gold->Points(), 6);
    EXPECT_FALSE(Ready(memory->OfSeassonAndType(0, BattlePassType::GOLD))->Purchased());
    // An unknown season gives a finished task with a null track, not an exception.
    EXPECT_FALSE(Ready(memory->OfSeassonAndType(2, BattlePassType::FREE)));
    // Season 1 has single tracks, yet asking for the whole season gives an empty list; callers of
    // this repository must ask by type.
    EXPECT_TRUE(Ready(memory->OfSeasson(1)).empty());
    EXPECT_FALSE(Ready(memory->ClaimAll(1)));
    EXPECT_THROW((void)Ready(memory->Claim(BattlePassType::FREE, 1, 1)), std::out_of_range);
    EXPECT_THROW(memory->LoadCache(1).Result(), std::logic_error);
    // Calling Result() is the check itself: a failed purchase task would throw here and fail the
    // test.
    memory->Purchase(1, BattlePassType::GOLD).Result();
    memory->PurchasePoint().Result();
}

}  // namespace
