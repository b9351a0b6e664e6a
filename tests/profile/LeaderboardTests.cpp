// The leaderboard and region operations of the profile repository end to end against the local backend: the
// paths (the trophy page as asked, the typed page plus one), the rows the backend ranks, and rows that fail
// the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonReadError.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "support/BackendFixture.hpp"

namespace {

using zk::LeaderboardType;

// Wires both finders to one repository and that repository to one client, so a call runs from the
// finder through the repository and `APIRequest` to the local backend. Players are placed straight
// into the backend's `state`.
class LeaderboardTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        // Goes first: the rest of the setup and the tests build on what the base fixture prepares.
        BackendFixture::SetUp();
        engine::Scene& scene = EmptyScene();
        auto& api = scene.CreateGameObject("API").AddComponent<zk::APIRequest>();
        repository = &scene.CreateGameObject("Repository").AddComponent<zk::APIProfileRepository>();
        repository->_request = &api;
        engine::GameObject& cases = scene.CreateGameObject("UseCases");
        trophies = &cases.AddComponent<zk::LeaderboardFinder>();
        typed = &cases.AddComponent<zk::LeaderboardV2Finder>();
        trophies->m_ProfileRepository = repository;
        typed->m_ProfileRepository = repository;
    }

    // A guest with these trophies, kills and deaths; returns its user id.
    std::string Player(int cups, int kills, int deaths) {
        // Signs up on the backend's state and not through the client, so the new player adds no
        // request to those that `Path()` reads.
        std::string user = state->SignUpGuest().tokens.userId;
        state->EditProfile(user, [=](zk::ProfileHttpResponseData& data) {
            data.profile.cups.value = cups;
            data.stats.kills = kills;
            data.stats.deaths = deaths;
        });
        return user;
    }

    // Gives an empty target when no request arrives, so the comparison in the test fails with a
    // readable message instead of reading an empty optional.
    std::string Path() { return backend.WaitForRequest(1).value_or(localbackend::Request{}).target; }

    zk::APIProfileRepository* repository = nullptr;
    zk::LeaderboardFinder* trophies = nullptr;
    zk::LeaderboardV2Finder* typed = nullptr;
};

TEST_F(LeaderboardTest, TheTrophyPageIsAskedAsGivenWithFullProfilesRankedByTrophies) {
    const std::string low = Player(10, 0, 0);
    const std::string high = Player(300, 0, 0);
    const std::string me = SignInGuest();
    // 50 trophies put the signed-in player between 300 and 10, so the own position is neither the
    // first nor the last and a wrong order shows.
    state->EditProfile(me, [](zk::ProfileHttpResponseData& data) { data.profile.cups.value = 50; });

    std::shared_ptr<zk::Leaderboard> page = Await(trophies->Execute(0));
    EXPECT_EQ(Path(), "/leaderboard/cups/0");
    EXPECT_EQ(page->Position(), 1);  // 0-based, behind `high`
    ASSERT_EQ(page->Players().size(), 3u);
    EXPECT_EQ(page->Players()[0]->UserId(), high);
    EXPECT_EQ(page->Players()[0]->Id(), high);  // both from the wire `id`
    EXPECT_EQ(page->Players()[0]->Cups()->Value(), 300);
    EXPECT_EQ(page->Players()[1]->UserId(), me);
    EXPECT_EQ(page->Players()[2]->UserId(), low);
    EXPECT_EQ(page->Players()[2]->Nickname(), state->Profile(low)->profile.nickname);
    // The three players fit on page 0, so page 1 is a valid page with no rows, not an error.
    EXPECT_TRUE(Await(trophies->Execute(1))->Players().empty());
}

// The caller counts pages from 0 and the path from 1, so page 0 is sent as 1 and page 1 as 2. The
// last path segment is the number of the type: 3 for `KD`, 1 for `KILLS`.
TEST_F(LeaderboardTest, TheTypedPageIsThePagePlusOneAndRanksTheTypesValue) {
    // 40 / 4 is 10 and 12 / 1 is 12. The player with fewer kills has the better ratio, so ranking
    // by kills would give the opposite order.
    const std::string killer = Player(0, 40, 4);   // KD 10
    const std::string careful = Player(0, 12, 1);  // KD 12
    const std::string me = SignInGuest();

    std::shared_ptr<zk::LeaderboardV2> page = Await(typed->Execute(LeaderboardType::KD, 0));
    EXPECT_EQ(Path(), "/leaderboard/leaderboard/1/3");
    ASSERT_EQ(page->Players().size(), 3u);
    EXPECT_EQ(page->Players()[0]->UserId(), careful);
    EXPECT_EQ(page->Players()[0]->Value(), 12);
    EXPECT_EQ(page->Players()[0]->Position(), 1);  // rank shown = 0-based position + 1
    EXPECT_EQ(page->Players()[0]->LeaderboardType(), LeaderboardType::KD);
    EXPECT_EQ(page->Players()[1]->UserId(), killer);
    EXPECT_EQ(page->Players()[1]->Nickname(), state->Profile(killer)->profile.nickname);
    EXPECT_EQ(page->MyPosition()->UserId(), me);
    // The own row gets the same plus one as the listed rows: third place is position 2 on the
    // wire.
    EXPECT_EQ(page->MyPosition()->Position(), 3);
    EXPECT_TRUE(page->Players()[0]->SocialNetworks()->TwitchURL().empty());

    // Without this, `Path()` could still find the request of the first page.
    backend.ClearRequests();
    EXPECT_TRUE(Await(typed->Execute(LeaderboardType::KILLS, 1))->Players().empty());
    EXPECT_EQ(Path(), "/leaderboard/leaderboard/2/1");
}

// The scripted row has two entries under `positions`. Name, verified mark, type, value and rank
// are all expected from the first, and nothing of the second ("Bo", position 7) may show. The user
// id comes from the row's `user`, not from the entry's `player`.
TEST_F(LeaderboardTest, ARowIsReadFromItsFirstPositionWithItsSocialLinks) {
    backend.Script("GET", "/leaderboard/leaderboard/:page/:type",
                   {200, R"({"data":{"myPosition":{"user":"me","positions":[{"position":4,"type":"1","value":9}]},)"
                         R"("leaderboard":[{"user":"u1","socialNetworks":{"twitchURL":"https://twitch.tv/ann"},)"
                         R"("positions":[{"position":0,"player":"not read","type":"2","verified":true,)"
                         R"("playerNickname":"Ann","value":31},{"position":7,"type":"0","playerNickname":"Bo"}]}]}})"});
    std::shared_ptr<zk::LeaderboardV2> page = Await(repository->GetLeaderboardV2(0, LeaderboardType::DEATHS));
    ASSERT_EQ(page->Players().size(), 1u);
    const zk::LeadearboardPlayer& row = *page->Players()[0];
    EXPECT_EQ(row.UserId(), "u1");
    EXPECT_EQ(row.Nickname(), "Ann");
    EXPECT_TRUE(row.Verified());
    // The type travels as decimal text: "2" becomes `DEATHS`.
    EXPECT_EQ(row.LeaderboardType(), LeaderboardType::DEATHS);
    EXPECT_EQ(row.Position(), 1);
    EXPECT_EQ(row.Value(), 31);
    EXPECT_EQ(row.SocialNetworks()->TwitchProfile(), "ann");
    EXPECT_EQ(page->MyPosition()->Position(), 5);
    EXPECT_TRUE(Logged("answer without data: False"));
}

struct BadPage {
    const char* name;
    const char* body;
    // Tells the two stages apart. JSON whose types do not fit the record fails while it is read;
    // JSON that fits but lacks something the page needs fails when the page is built.
    bool readerError;  // JsonReadError, else MalformedAnswer
};

// Inherits the wiring of `LeaderboardTest`, so a bad answer passes through the same finder,
// repository and client as a good one.
class BadLeaderboardPage : public LeaderboardTest, public testing::WithParamInterface<BadPage> {};

TEST_P(BadLeaderboardPage, FailsTheWholePage) {
    backend.Script("GET", "/leaderboard/leaderboard/:page/:type", {200, GetParam().body});
    if (GetParam().readerError) {
        EXPECT_THROW((void)Await(typed->Execute(LeaderboardType::TROPHIES, 0)), engine::json::JsonReadError);
    } else {
        EXPECT_THROW((void)Await(typed->Execute(LeaderboardType::TROPHIES, 0)), zk::MalformedAnswer);
    }
}

// The rows about listed players carry a valid own row, `"positions":[{"type":"0"}]`, so that the
// failure comes from the list and not from `myPosition`. "kd" is text and passes the reader, then
// fails as a number; a bare 0 is already refused by the reader, which expects text. An empty body
// counts as a malformed answer, not as a reader error.
const BadPage kBadPages[] = {
    {"NoData", R"({"statusCode":200})", false},
    {"OwnRowWithoutPositions", R"({"data":{"myPosition":{"user":"me"},"leaderboard":[]}})", false},
    {"ARowWithoutPositions",
     R"({"data":{"myPosition":{"positions":[{"type":"0"}]},"leaderboard":[{"user":"u","positions":[]}]}})", false},
    {"TypeNotADecimal",
     R"({"data":{"myPosition":{"positions":[{"type":"0"}]},"leaderboard":[{"positions":[{"type":"kd"}]}]}})", false},
    {"TypeAsANumber", R"({"data":{"myPosition":{"positions":[{"type":0}]},"leaderboard":[]}})", true},
    {"LeaderboardNotAList", R"({"data":{"myPosition":{"positions":[{"type":"0"}]},"leaderboard":7}})", true},
    {"EmptyBody", "", false},
};

// The third argument names the tests after the rows. GoogleTest needs these names to be unique and
// made of letters and digits, so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Leaderboard, BadLeaderboardPage, testing::ValuesIn(kBadPages),
                         [](const testing::TestParamInfo<BadPage>& row) { return std::string(row.param.name); });

// The counterpart of the "False" line checked for a good answer: the log entry is written even
// though the call then throws.
TEST_F(LeaderboardTest, TheAnswerWithoutDataIsLoggedAsSuch) {
    backend.Script("GET", "/leaderboard/leaderboard/:page/:type", {200, R"({"statusCode":200})"});
    EXPECT_THROW((void)Await(typed->Execute(LeaderboardType::TROPHIES, 0)), zk::MalformedAnswer);
    EXPECT_TRUE(Logged("answer without data: True"));
}

// The first answer is the backend's own and is compared with its options. The scripted ones then
// cover an empty list, which is a valid empty collection, two regions, whose order is kept, and an
// object in place of the list, which fails in the reader.
TEST_F(LeaderboardTest, RegionsAreTheFlagsInOrder) {
    std::shared_ptr<zk::RegionCollection> regions = Await(repository->Regions());
    ASSERT_EQ(regions->Regions().size(), 1u);
    const zk::Region& region = *regions->Regions()[0];
    EXPECT_EQ(region.Key(), state->Options().regionKey);
    EXPECT_EQ(region.Ip(), state->Options().roomServiceHost);
    EXPECT_NE(region.Flag().find("/static/flags/"), std::string::npos);
    EXPECT_EQ(Path(), "/regions");

    backend.Script("GET", "/regions", {200, R"({"flags":[]})"});
    EXPECT_TRUE(Await(repository->Regions())->Regions().empty());
    backend.Script("GET", "/regions",
                   {200, R"({"flags":[{"flag":"f1","ip":"10.0.0.1","key":"EU"},{"flag":"f2","ip":"10.0.0.2","key":"US"}]})"});
    regions = Await(repository->Regions());
    ASSERT_EQ(regions->Regions().size(), 2u);
    EXPECT_EQ(regions->Regions()[1]->Key(), "US");
    backend.Script("GET", "/regions", {200, R"({"flags":{"key":"EU"}})"});
    EXPECT_THROW((void)Await(repository->Regions()), engine::json::JsonReadError);
}

TEST_F(LeaderboardTest, TheBackendRefusesPagesOutOfRange) {
    SignInGuest();
    // A try block in place of `EXPECT_THROW`, because the status code has to be read from the
    // exception. Page -1 plus one goes out as page 0, which the backend refuses.
    try {
        (void)Await(repository->GetLeaderboardV2(-1, LeaderboardType::TROPHIES));
        FAIL() << "page 0 of the typed leaderboard was served";
    } catch (const zk::HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 400);
    }
    // Page 0 is sent as the valid page 1, so it is the type 9 that is refused here.
    EXPECT_THROW((void)Await(repository->GetLeaderboardV2(0, static_cast<LeaderboardType>(9))), zk::HttpException);
    // The trophy page is sent as given, so -1 reaches the backend unchanged.
    EXPECT_THROW((void)Await(repository->Leaderboard(-1)), zk::HttpException);
}

}  // namespace
