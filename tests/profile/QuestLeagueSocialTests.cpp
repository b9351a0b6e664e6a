// Quests, ranked leagues and social links end to end against the local backend: what each use case sends, what
// its records hold of the answer, the statuses the client maps, refusals and malformed answers.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonReadError.hpp"
#include "profile/QuestRepository.hpp"
#include "profile/RankedRepository.hpp"
#include "profile/SocialRepository.hpp"
#include "profile/UncompletedQuest.hpp"
#include "support/BackendFixture.hpp"

namespace {

// Gives each test below a scene holding one APIRequest and a signed-in guest. The derived fixtures
// put repositories and use cases into the same scene and assign their dependency fields by hand,
// so a use case left out of that wiring has no repository to call.
class LobbyProfileDataTest : public testsupport::BackendFixture {
protected:
    // GoogleTest calls only the most derived SetUp, so each override has to call its base first.
    // The derived fixtures copy api into their repositories, and it is still null until this has
    // run.
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        api = &scene->CreateGameObject("API").AddComponent<zk::APIRequest>();
        // The id is kept because the tests look into the backend's own state under it, next to
        // what the client's records say.
        user = SignInGuest();
    }

    // Every component gets a game object of its own. The fixtures keep plain pointers to the
    // results and never delete them.
    template <typename Component>
    Component& Add() {
        return scene->CreateGameObject("Component").AddComponent<Component>();
    }

    // Reads the balance from the backend's state and not from a client record, so a check on it
    // proves what the server booked. The user must be one the backend knows, since the result is
    // dereferenced unchecked.
    double Gems() const { return state->Profile(user)->profile.wallet.balances.gems; }

    engine::Scene* scene = nullptr;
    zk::APIRequest* api = nullptr;
    std::string user;
};

// ---- Quests.

class QuestTest : public LobbyProfileDataTest {
protected:
    // Finder and claimer share one repository, so both go through the same APIRequest and their
    // requests land in the same log.
    void SetUp() override {
        LobbyProfileDataTest::SetUp();
        repository = &Add<zk::APIQuestRepository>();
        repository->_request = api;
        finder = &Add<zk::QuestFinder>();
        claimer = &Add<zk::QuestClaimer>();
        finder->m_QuestRepository = repository;
        claimer->m_QuestRepository = repository;
    }

    // Searches category by category and returns the first quest with the id. A miss is recorded as
    // a failure that doesn't stop the test, because a fatal assertion can't be used in a function
    // that returns a value. The caller then gets null and must check it before going on.
    zk::QuestPtr QuestOfId(const std::shared_ptr<zk::QuestCollection>& quests, const std::string& id) {
        for (const zk::QuestCategoryPtr& category : quests->Categories())
            for (const zk::QuestPtr& quest : category->Quests())
                if (quest->Id() == id) return quest;
        ADD_FAILURE() << "no quest " << id;
        return nullptr;
    }

    zk::APIQuestRepository* repository = nullptr;
    zk::QuestFinder* finder = nullptr;
    zk::QuestClaimer* claimer = nullptr;
};

TEST_F(QuestTest, TheCategoriesHoldTheServersQuestsAndProgress) {
    // Progress is set before the fetch, since the expected 4 of 10 is read from the records which
    // that fetch builds.
    ASSERT_TRUE(state->SetQuestProgress(user, "daily-kills", 4));
    std::shared_ptr<zk::QuestCollection> quests = Await(finder->Execute());
    OnlyRequest("GET", "/quests/current");
    // The crypto and normal lists split the same three categories between them: 1 + 2 = 3.
    ASSERT_EQ(quests->Categories().size(), 3u);
    EXPECT_EQ(quests->CryptoCategories().size(), 1u);
    EXPECT_EQ(quests->NormalCategories().size(), 2u);
    EXPECT_EQ(quests->Completeds(), 1);  // the daily sign-in
    zk::QuestPtr kills = QuestOfId(quests, "daily-kills");
    ASSERT_TRUE(kills);
    EXPECT_EQ(kills->Progress(), 4);
    EXPECT_EQ(kills->MaxProgress(), 10);
    EXPECT_TRUE(kills->InProgress());
    EXPECT_EQ(kills->Description(), "Get 10 kills");
    EXPECT_EQ(kills->SettingsType(), "kills");
    // Checked fatally, as the next lines dereference a reward.
    ASSERT_EQ(kills->Rewards().size(), 2u);
    EXPECT_EQ(kills->Reward()->ItemId(), 1);
    EXPECT_FLOAT_EQ(kills->Reward()->ItemAmount(), 25.0f);
}

// All three claims use quests from the list fetched at the start. That record of the sign-in quest
// dates from before its claim, so the second attempt is sent with a quest that was still completed
// when it was read.
TEST_F(QuestTest, ACompletedQuestIsClaimedOnceAndAnIncompleteOneIsUncompleted) {
    std::shared_ptr<zk::QuestCollection> quests = Await(finder->Execute());
    // Drops the list request, so that OnlyRequest below meets the claim alone.
    backend.ClearRequests();
    const double gems = Gems();
    std::vector<zk::Zentrik::InventoryItemPtr> rewards = Await(claimer->Execute(QuestOfId(quests, "daily-login")));
    EXPECT_EQ(OnlyRequest("POST", "/quests/claim").form.at("questId"), "daily-login");
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0]->ItemId(), 1);
    // The reward is item 1 and the balance that grows is gems, by 10.
    EXPECT_DOUBLE_EQ(Gems(), gems + 10);
    // Needs a new fetch, because the claimed status is looked for in the server's next answer and
    // not in the quest that was passed to the claimer.
    EXPECT_TRUE(QuestOfId(Await(finder->Execute()), "daily-login")->Claimed());

    // 400: the quest is not completed.
    EXPECT_THROW(Await(claimer->Execute(QuestOfId(quests, "daily-kills"))), zk::UncompletedQuest);
    // A second claim is refused with another status: it stays an HttpException.
    try {
        Await(claimer->Execute(QuestOfId(quests, "daily-login")));
        ADD_FAILURE() << "claimed twice";
    } catch (const zk::HttpException& refused) {
        EXPECT_EQ(refused.StatusCode(), 409);
    }
    // Two refusals later the balance is still just one reward above the start.
    EXPECT_DOUBLE_EQ(Gems(), gems + 10);
}

TEST_F(QuestTest, QuestAnswersWithoutWhatTheListNeedsFail) {
    // In order: no data, data without categories, a quest with an empty reward list, a quest whose
    // progress is text, and JSON that breaks off. The third is complete in everything but its
    // rewards, and the Quest constructor refuses an empty list with std::invalid_argument. The
    // finder must report that as a bad answer too, or the exception would escape the handlers
    // below.
    const char* bodies[] = {
        R"({"statusCode":200})",
        R"({"data":{}})",
        (R"({"data":{"categories":[{"category":"d","isCrypto":false,"endsAt":1,"quests":[{"id":"q","description":"",)"
         R"("progress":0,"status":"in_progress","type":"t","isCrypto":false,"maxProgress":1,"rewards":[]}]}]}})"),
        R"({"data":{"categories":[{"category":"d","quests":[{"id":"q","progress":"zero"}]}]}})",
        R"({"data":{"categor)",
    };
    for (const char* body : bodies) {
        // The status is 200 each time, so a failure can only come from reading the body.
        backend.Script("GET", "/quests/current", {200, body});
        // Two exception types are accepted, which EXPECT_THROW can't express: one for an answer
        // that lacks what is needed, one for JSON that can't be read into the record.
        try {
            Await(finder->Execute());
            ADD_FAILURE() << body;
        } catch (const zk::MalformedAnswer&) {
        } catch (const engine::json::JsonReadError&) {
        }
    }
    backend.Script("POST", "/quests/claim", {200, R"({"data":{}})"});
    // Built by hand with one reward, since a quest can't be constructed without any.
    auto quest = std::make_shared<zk::Quest>("q", "", 1, 1, "t", "completed",
                                             std::vector<zk::Zentrik::InventoryItemPtr>{
                                                 std::make_shared<zk::Zentrik::InventoryItem>(1, "", 1.0f, 0, false)});
    EXPECT_THROW(Await(claimer->Execute(quest)), zk::MalformedAnswer);
}

// ---- Leagues.

class LeagueTest : public LobbyProfileDataTest {
protected:
    // Two repositories share the one APIRequest. Listing and claiming leagues go through rankeds,
    // while the player's own entry, entering and the table rows go through participators. Crossing
    // the two would not compile into the same fields' meaning, so keep the groups apart when
    // adding a use case.
    void SetUp() override {
        LobbyProfileDataTest::SetUp();
        rankeds = &Add<zk::APIRankedRepository>();
        participators = &Add<zk::APIRankedParticipatorRepository>();
        rankeds->_request = api;
        participators->_request = api;
        current = &Add<zk::CurrentRankedsFinder>();
        claimer = &Add<zk::RankedClaimer>();
        me = &Add<zk::MeParticipatorFinder>();
        participant = &Add<zk::RankedParticipant>();
        rows = &Add<zk::RankedParticipatorFinder>();
        current->m_Repository = rankeds;
        claimer->m_Repository = rankeds;
        me->m_Repository = participators;
        participant->m_Repository = participators;
        rows->m_Repository = participators;
    }

    zk::APIRankedRepository* rankeds = nullptr;
    zk::APIRankedParticipatorRepository* participators = nullptr;
    zk::CurrentRankedsFinder* current = nullptr;
    zk::RankedClaimer* claimer = nullptr;
    zk::MeParticipatorFinder* me = nullptr;
    zk::RankedParticipant* participant = nullptr;
    zk::RankedParticipatorFinder* rows = nullptr;
};

// Follows one player through a league's whole life: not entered, entered, ranked, ended, claimed.
// The order matters, because each step's expected balance builds on the one before, and the bronze
// record from the first fetch is reused throughout.
TEST_F(LeagueTest, APlayerEntersALeaguePaysItsCostAndClaimsItsRewardOnceItEnded) {
    // An e-mail account, so that the player can sign in again after the clock has passed the league's end.
    ASSERT_EQ(state->SignUpWithEmail("league@example.com", "secret", "leaguer"), localbackend::Refusal::None);
    // Changes user, session and cookie together. Gems() looks up user while the requests carry the
    // cookie, so updating just one would compare two different accounts. The cookie is static and
    // therefore shared by every APIRequest.
    auto signIn = [this] {
        localbackend::SignInResult signedIn = state->SignInWithEmail("league@example.com", "secret");
        // A fatal assertion in a lambda leaves only the lambda. The test itself would go on with
        // the previous account.
        ASSERT_TRUE(signedIn);
        user = signedIn.tokens.userId;
        session = signedIn.tokens.session;
        zk::APIRequest::m_Cookie = "session=" + session;
    };
    signIn();
    std::vector<zk::RankedPtr> leagues = Await(current->Execute());
    OnlyRequest("GET", "/rankeds/current");
    ASSERT_EQ(leagues.size(), 8u);
    const zk::RankedPtr bronze = leagues[0];
    EXPECT_EQ(bronze->Id(), "0");
    EXPECT_EQ(bronze->Type(), zk::RankedType::NORMAL);
    EXPECT_EQ(bronze->Category(), zk::RankedCategory::BRONZE);
    EXPECT_EQ(bronze->Cost(), 50);
    EXPECT_EQ(bronze->Requirements().m_MinLevel, 1);
    ASSERT_EQ(bronze->Rewards().size(), 4u);
    EXPECT_EQ(bronze->Rewards()[0]->Amount(), 1000);
    EXPECT_EQ(bronze->Rewards()[0]->StoredPosition(), 0);

    backend.ClearRequests();
    // A player who has not entered still gets a record, with an empty league id, and not null or
    // an exception.
    EXPECT_TRUE(Await(me->Execute())->RankedId().empty());
    OnlyRequest("GET", "/rankeds");

    backend.ClearRequests();
    // The base for all later sums: 50 less after entry, then 950 more after the reward of 1000.
    const double gems = Gems();
    Await(participant->Execute(bronze));
    EXPECT_EQ(OnlyRequest("POST", "/rankeds/participate").form.at("rankedId"), "0");
    EXPECT_DOUBLE_EQ(Gems(), gems - 50);
    EXPECT_EQ(Await(me->Execute())->RankedId(), "0");
    // A second entry is refused and costs nothing.
    EXPECT_THROW(Await(participant->Execute(leagues[1])), zk::HttpException);
    // The league tried second would have charged its own cost, so an unchanged balance shows that
    // the refusal came before any payment.
    EXPECT_DOUBLE_EQ(Gems(), gems - 50);

    backend.ClearRequests();
    std::shared_ptr<zk::RankedParticipatorCollection> page = Await(rows->Execute(bronze, 0));
    // The path ends in the league id and then the page, both 0 here.
    OnlyRequest("GET", "/rankeds/participators/0/0");
    ASSERT_EQ(page->Participators().size(), 1u);
    EXPECT_EQ(page->Participators()[0]->Id(), user);
    // Stored positions count from 0. As the sole participant the player is first, which later
    // selects the reward of 1000 seen at position 0 above.
    EXPECT_EQ(page->Participators()[0]->StoredPosition(), 0);

    // Claims wait for the league's end.
    EXPECT_THROW(Await(claimer->Execute(bronze)), zk::HttpException);
    // The clock is frozen at a fixed moment, 2,100,000,000 seconds after the epoch, so the league
    // counts as ended for the rest of the test.
    state->SetClock([] { return localbackend::StateClock::time_point(std::chrono::seconds(2100000000)); });
    signIn();
    backend.ClearRequests();
    zk::Zentrik::InventoryItemPtr reward = Await(claimer->Execute(bronze));
    EXPECT_EQ(OnlyRequest("POST", "/rankeds/claim").form.at("rankedId"), "0");
    EXPECT_EQ(reward->ItemId(), 1);
    EXPECT_FLOAT_EQ(reward->ItemAmount(), 1000.0f);
    // Entry cost and reward together: start - 50 + 1000, which is start + 950.
    EXPECT_DOUBLE_EQ(Gems(), gems - 50 + 1000);
    EXPECT_THROW(Await(claimer->Execute(bronze)), zk::HttpException);
    EXPECT_THROW(Await(claimer->Execute(leagues[1])), zk::HttpException);  // not in that one
    EXPECT_DOUBLE_EQ(Gems(), gems - 50 + 1000);
    // Fetched again, because the claimed flag is expected in the server's new answer. Index 0 of
    // the rewards is the place this player took.
    EXPECT_TRUE(Await(current->Execute())[0]->Rewards()[0]->Claimed());

    // An ended league takes nobody in, and the refusal costs nothing.
    ASSERT_EQ(state->SignUpWithEmail("late@example.com", "secret", "late"), localbackend::Refusal::None);
    localbackend::SignInResult late = state->SignInWithEmail("late@example.com", "secret");
    ASSERT_TRUE(late);
    // Only the cookie moves to the second account. The user field still names the first player, so
    // Gems() would read the wrong wallet and the balance is taken from the state directly.
    zk::APIRequest::m_Cookie = "session=" + late.tokens.session;
    const double lateGems = state->Profile(late.tokens.userId)->profile.wallet.balances.gems;
    EXPECT_THROW(Await(participant->Execute(bronze)), zk::HttpException);
    EXPECT_DOUBLE_EQ(state->Profile(late.tokens.userId)->profile.wallet.balances.gems, lateGems);
}

TEST_F(LeagueTest, TheEnvelopeDecidesAnEntryAndLeagueIdsAreOneEncodedSegment) {
    // The id holds a space, a slash and a question mark, which unencoded would break the path, add
    // a segment or start a query. Cost 0 and a minimum level of 1 keep the record itself
    // undemanding.
    auto odd = std::make_shared<zk::Ranked>("a b/c?d", zk::RankedType::NORMAL, zk::RankedCategory::BRONZE,
                                            zk::RankedRequirements{1}, 0, 0, std::vector<zk::RankedRewardPtr>{});
    EXPECT_THROW(Await(rows->Execute(odd, 0)), zk::HttpException);  // unknown league
    // The whole id stays one segment, with the slash as %2F and the question mark as %3F, and the
    // page follows as the next one.
    OnlyRequest("GET", "/rankeds/participators/a%20b%2Fc%3Fd/0");

    // HTTP 200 with another statusCode in the envelope: refused all the same.
    backend.Script("POST", "/rankeds/participate", {200, R"({"statusCode":403,"success":false,"message":"closed"})"});
    // The status has to be read from the exception. It must be the envelope's 403, not the 200 of
    // the HTTP response.
    try {
        Await(participant->Execute(odd));
        ADD_FAILURE() << "entered";
    } catch (const zk::HttpException& refused) {
        EXPECT_EQ(refused.StatusCode(), 403);
    }
    // A success flag alone is not enough: without a statusCode the entry counts as refused.
    backend.Script("POST", "/rankeds/participate", {200, R"({"success":true})"});
    EXPECT_THROW(Await(participant->Execute(odd)), zk::HttpException);
    // Unknown, too short a level, too little gems: the backend's refusals.
    backend.ClearScripts();
    // With the scripts gone the request reaches the real local backend, which doesn't know this
    // id.
    EXPECT_THROW(Await(participant->Execute(odd)), zk::HttpException);
    std::vector<zk::RankedPtr> leagues = Await(current->Execute());
    EXPECT_THROW(Await(participant->Execute(leagues[3])), zk::HttpException);  // level 20
    // None of the attempts left a trace, including the ones answered with HTTP 200.
    EXPECT_TRUE(state->Participation(user)->rankedId.empty());
}

TEST_F(LeagueTest, LeagueAnswersWithoutTheirRecordsFail) {
    // Each path gets one body whose data is empty. The others are a league with nothing but a
    // numeric id and an envelope with no data at all.
    const std::pair<const char*, const char*> bad[] = {
        {"/rankeds/current", R"({"data":{}})"},
        {"/rankeds/current", R"({"data":{"rankeds":[{"id":1}]}})"},
        {"/rankeds", R"({"data":{}})"},
        {"/rankeds", R"({"statusCode":200})"},
    };
    for (const auto& [path, body] : bad) {
        backend.Script("GET", path, {200, body});
        try {
            // Converted to std::string so that the text is compared, as comparing two char
            // pointers would compare addresses. The path decides which use case sends the request.
            if (std::string(path) == "/rankeds/current")
                Await(current->Execute());
            else
                Await(me->Execute());
            ADD_FAILURE() << path << " " << body;
        } catch (const zk::MalformedAnswer&) {
        } catch (const engine::json::JsonReadError&) {
        }
    }
}

// These repositories stand in for the API ones without a server. The test pins their fixed data,
// so any change to that data has to be repeated in the tables here.
TEST_F(LeagueTest, TheMemoryRepositoriesAnswerAtOnceWithTheirDemonstrationData) {
    auto& memory = Add<zk::MemoryRankedRepository>();
    auto& memoryRows = Add<zk::MemoryRankedParticipatorRepository>();
    // The task is examined without Await to show that it is already finished on return. Result is
    // read only after that is asserted.
    engine::Task<std::vector<zk::RankedPtr>> current = memory.Current();
    ASSERT_TRUE(current.IsCompleted());
    const std::vector<zk::RankedPtr> leagues = current.Result();
    struct League {
        zk::RankedType type;
        zk::RankedCategory category;
        std::int32_t cost;
        std::vector<std::int32_t> amounts;
    };
    using zk::RankedCategory;
    using zk::RankedType;
    // The row order is part of the check, since a league's id is its index here. Amounts are
    // listed by stored position, so the silver league's 100 is for position 3.
    const League expected[] = {
        {RankedType::NORMAL, RankedCategory::BRONZE, 100, {1000, 500, 250, 100}},
        {RankedType::NORMAL, RankedCategory::SILVER, 250, {250, 250, 250, 100}},
        {RankedType::NORMAL, RankedCategory::GOLD, 500, {1000, 1000, 1000, 100}},
        {RankedType::NORMAL, RankedCategory::DIAMOND, 1000, {1000, 1000, 1000, 1000}},
        {RankedType::CRYPTO, RankedCategory::BRONZE, 500, {5000, 5000, 5000, 5000}},
        {RankedType::CRYPTO, RankedCategory::SILVER, 1000, {2500, 2500, 2500, 2500}},
        {RankedType::CRYPTO, RankedCategory::GOLD, 1500, {1000, 1000, 1000, 1000}},
        {RankedType::CRYPTO, RankedCategory::DIAMOND, 2000, {500, 500, 500, 500}},
    };
    // Fatal on purpose: the loop indexes expected by the league's position and would run past its
    // end if there were more leagues.
    ASSERT_EQ(leagues.size(), std::size(expected));
    for (std::size_t i = 0; i < leagues.size(); ++i) {
        const zk::Ranked& league = *leagues[i];
        EXPECT_EQ(league.Id(), std::to_string(i));
        EXPECT_EQ(league.Type(), expected[i].type) << i;
        EXPECT_EQ(league.Category(), expected[i].category) << i;
        EXPECT_EQ(league.Cost(), expected[i].cost) << i;
        // Level and end time are the same for all eight leagues, so they are not columns of the
        // table.
        EXPECT_EQ(league.Requirements().m_MinLevel, 10) << i;
        EXPECT_EQ(league.EndsAt(), 199999999) << i;
        std::vector<std::int32_t> amounts;
        for (std::size_t p = 0; p < league.Rewards().size(); ++p) {
            const zk::RankedReward& reward = *league.Rewards()[p];
            amounts.push_back(reward.Amount());
            EXPECT_EQ(reward.Id(), 1) << i;
            EXPECT_EQ(reward.StoredPosition(), static_cast<std::int32_t>(p)) << i;
            EXPECT_FALSE(reward.Claimed()) << i;
        }
        EXPECT_EQ(amounts, expected[i].amounts) << i;
    }

    // The claim succeeds with a blank item, not null: zero id, amount and index, and an empty
    // name.
    engine::Task<zk::Zentrik::InventoryItemPtr> claim = memory.Claim(leagues[0]);
    ASSERT_TRUE(claim.IsCompleted());
    const zk::Zentrik::InventoryItemPtr item = claim.Result();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ItemId(), 0);
    EXPECT_EQ(item->ItemName(), "");
    EXPECT_EQ(item->ItemAmount(), 0.0f);
    EXPECT_EQ(item->ItemIndex(), 0);
    EXPECT_FALSE(item->IsCrypto());

    // Rows of the league's own id only; the page is ignored.
    struct Rows {
        std::size_t league;
        std::int32_t page;
        const char* nickname;  // nullptr: none
        std::int32_t score;
    };
    // The second row asks for page 7 and still gets its participant. The fourth league has none.
    for (Rows r : {Rows{0, 0, "Nickname a", 10}, Rows{1, 7, "Nickname b", 5}, Rows{2, 0, "Nickname c", 20},
                   Rows{3, 0, nullptr, 0}}) {
        engine::Task<std::shared_ptr<zk::RankedParticipatorCollection>> rowsOf =
            memoryRows.OfRanked(leagues[r.league], r.page);
        ASSERT_TRUE(rowsOf.IsCompleted());
        const std::vector<zk::RankedParticipatorPtr>& found = rowsOf.Result()->Participators();
        // A league without rows gives an empty collection and not an error. The size check is
        // fatal because found[0] is read next.
        ASSERT_EQ(found.size(), r.nickname ? 1u : 0u) << r.league;
        if (!r.nickname) continue;
        // Participant id and league id are both the league's index, so league 2 gives "2" for
        // each.
        EXPECT_EQ(found[0]->Id(), std::to_string(r.league));
        EXPECT_EQ(found[0]->Nickname(), r.nickname);
        EXPECT_EQ(found[0]->Score(), r.score);
        EXPECT_EQ(found[0]->StoredPosition(), 0);
        EXPECT_EQ(found[0]->RankedId(), std::to_string(r.league));
    }
    // The player's own row is the same as the one found in league 0.
    const zk::RankedParticipatorPtr mine = Await(memoryRows.Me());
    EXPECT_EQ(mine->Id(), "0");
    EXPECT_EQ(mine->Nickname(), "Nickname a");
    EXPECT_EQ(mine->Score(), 10);
    EXPECT_EQ(mine->RankedId(), "0");
    // Entering is the one operation here that throws, with a logic_error and not an HttpException.
    EXPECT_THROW(Await(memoryRows.Participate(leagues[0])), std::logic_error);
    // Nothing above may have reached the backend.
    EXPECT_TRUE(GameRequests().empty());
}

// ---- Social links and creator support.

class SocialTest : public LobbyProfileDataTest {
protected:
    // The three use cases share a base class that holds the repository field, so one loop wires
    // them all. The field is called m_ShopRepository but takes the social repository.
    void SetUp() override {
        LobbyProfileDataTest::SetUp();
        repository = &Add<zk::APISocialRepository>();
        repository->_request = api;
        supporter = &Add<zk::CreatorSupporter>();
        updater = &Add<zk::SocialNetworksUpdater>();
        finder = &Add<zk::SocialNetworksUserFinder>();
        for (zk::SocialUseCase* useCase : std::vector<zk::SocialUseCase*>{supporter, updater, finder})
            useCase->m_ShopRepository = repository;
    }

    zk::APISocialRepository* repository = nullptr;
    zk::CreatorSupporter* supporter = nullptr;
    zk::SocialNetworksUpdater* updater = nullptr;
    zk::SocialNetworksUserFinder* finder = nullptr;
};

TEST_F(SocialTest, LinksAreSentOnlyWhenSetAndReadBackAsStored) {
    // One link is set, one is empty and one is absent. The single form field expected below shows
    // that empty and absent are both left out.
    Await(updater->Execute(std::make_shared<zk::SocialNetworks>("https://twitch.tv/me", "", std::nullopt)));
    // Fetched once and kept, so that the field count and the value are checked on the same
    // request, before the log is cleared.
    const localbackend::Request sent = OnlyRequest("POST", "/social/social-profile");
    EXPECT_EQ(sent.form.size(), 1u);
    EXPECT_EQ(sent.form.at("twitchURL"), "https://twitch.tv/me");

    backend.ClearRequests();
    std::shared_ptr<zk::SocialNetworks> links = Await(finder->Execute());
    OnlyRequest("GET", "/social/social-profile");
    EXPECT_EQ(links->TwitchURL(), "https://twitch.tv/me");
    // The profile name is derived from the address: its last path segment, "me".
    EXPECT_EQ(links->TwitchProfile(), "me");
    EXPECT_EQ(links->YoutubeURL(), "");

    // The backend refuses what is not an http or https address, and keeps the links it had.
    EXPECT_THROW(Await(updater->Execute(std::make_shared<zk::SocialNetworks>("javascript:alert(1)", "", ""))),
                 zk::HttpException);
    // Read from the backend's state, which shows that the refused update did not overwrite the
    // stored link.
    EXPECT_EQ(state->SocialLinks(user)->twitchURL, "https://twitch.tv/me");
}

TEST_F(SocialTest, TheCreatorCodeIsSentAlsoWhenEmpty) {
    // The space and the ampersand must survive form encoding. A raw ampersand would end the value
    // at "CREATOR 1".
    Await(supporter->Execute("CREATOR 1&2"));
    EXPECT_EQ(OnlyRequest("POST", "/social/support").form.at("creatorCode"), "CREATOR 1&2");
    EXPECT_EQ(state->SupportedCreator(user), "CREATOR 1&2");
    backend.ClearRequests();
    Await(supporter->Execute(""));
    // Unlike an empty link, an empty code is still a field of the form, and at() fails if it is
    // missing.
    EXPECT_EQ(OnlyRequest("POST", "/social/support").form.at("creatorCode"), "");

    // Reading links needs the record inside data. An empty object is an error, not a player
    // without links.
    backend.Script("GET", "/social/social-profile", {200, R"({"data":{}})"});
    EXPECT_THROW(Await(finder->Execute()), zk::MalformedAnswer);
}

}  // namespace
