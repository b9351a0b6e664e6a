// The match backend's client: the queue entry chosen from an answer, the paths it asks, the entities it
// builds, and the use cases, against the stateful local backend's "/match/" routes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "heroes/ItemNames.hpp"
#include "localbackend/ClosedPort.hpp"
#include "match/MatchRepository.hpp"
#include "social/Team.hpp"
#include "support/BackendFixture.hpp"

namespace {

using zk::APIMatchRepository;

// Checks matchmaking in two layers. The static helpers get hand-built responses and need no
// backend, while the fixture's tests run the repository against a local backend and compare the
// exact target of its last request. Setup supplies what those paths contain: a room address for
// the host and version, and a guest sign-in for the user id. The backend keeps what one call
// creates, so a queue or private room made first can be looked up afterwards. Failures come out of
// the awaited task as exceptions.
std::shared_ptr<zk::MatchQueueResponse> QueueOf(const std::vector<std::vector<std::string>>& entries) {
    auto response = std::make_shared<zk::MatchQueueResponse>();
    // Incremented before use, so ids follow list order from one: three entries become m1, m2 and
    // m3.
    int n = 0;
    for (const auto& players : entries) {
        zk::MatchQueueHttp entry;
        entry.id = "m" + std::to_string(++n);
        for (const std::string& user : players) entry.preloadPlayers.push_back({user, "01", "SX", false});
        response->data.queue.push_back(entry);
    }
    return response;
}

TEST(MatchQueueChoice, TheFewestPreloadedPlayersWinAndTheFirstOfEqualsIsTaken) {
    // The sizes are 3, 1 and 1. m2 and m3 tie, so letting a later equal replace the first would
    // give m3.
    zk::MatchQueuePtr chosen = APIMatchRepository::ChooseQueue(QueueOf({{"a", "b", "c"}, {"d"}, {"e"}}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->MatchId(), "m2");
    ASSERT_EQ(chosen->Players().size(), 1u);
    EXPECT_EQ(chosen->Players()[0]->UserId(), "d");
    EXPECT_EQ(chosen->Players()[0]->Skin(), "SX");
    // An empty queue list and a null response both mean that there is no choice, and neither
    // throws.
    EXPECT_EQ(APIMatchRepository::ChooseQueue(QueueOf({})), nullptr);
    EXPECT_EQ(APIMatchRepository::ChooseQueue(nullptr), nullptr);
}

TEST(MatchQueueChoice, TheHostIsTheAddressBeforeItsPort) {
    EXPECT_EQ(APIMatchRepository::HostOf("rooms.example.com:5055"), "rooms.example.com");
    // Without a colon the whole text is the host, and an empty address gives an empty host.
    EXPECT_EQ(APIMatchRepository::HostOf("rooms.example.com"), "rooms.example.com");
    EXPECT_EQ(APIMatchRepository::HostOf(""), "");
}

TEST(MatchQueueChoice, RemovingAPlayerTakesTheFirstOfThatUserOnly) {
    // Both entries of "u" are alike except for the asset, 01 or 03, which shows afterwards which
    // of them was removed.
    zk::MatchQueue queue("m", {std::make_shared<zk::MatchQueuePlayer>("u", "01", "SX", false),
                               std::make_shared<zk::MatchQueuePlayer>("v", "02", "SX", false),
                               std::make_shared<zk::MatchQueuePlayer>("u", "03", "SX", false)});
    engine::rooms::Player player;
    player.userId = "u";
    queue.RemovePlayer(player);
    ASSERT_EQ(queue.Players().size(), 2u);
    // The list is now v/02, u/03: the later entry of "u" has stayed, and the order is unchanged.
    EXPECT_EQ(queue.Players()[1]->Asset(), "03");
    EXPECT_TRUE(queue.ContainsPlayer("u"));
    // Removing a user who is not queued must leave the list as it is.
    player.userId = "nobody";
    queue.RemovePlayer(player);
    EXPECT_EQ(queue.Players().size(), 2u);
    EXPECT_FALSE(queue.ContainsPlayer("nobody"));
}

class MatchRepositoryTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        engine::Scene& scene = LoadScene("Post", [](engine::Scene& post) {
            post.CreateGameObject("ItemNames").AddComponent<zk::Zentrik::ItemNames>();
        });
        auto& api = scene.CreateGameObject("API").AddComponent<zk::APIRequest>();
        repository = &scene.CreateGameObject("Matches").AddComponent<APIMatchRepository>();
        repository->m_Request = &api;
        // The host comes from the room service's address; nothing needs to answer there.
        room.ConnectToMaster("127.0.0.1", closed.Port(), "2.4.3", {});
        repository->SetRoomClient(room);
        user = SignInGuest();
    }
    // Gives an empty string while the backend has seen no request, so a comparison fails instead
    // of reading through null. It tells only of the latest request, so await a call before
    // checking its target.
    std::string LastTarget() { return backend.LastRequest() ? backend.LastRequest()->target : std::string(); }

    localbackend::ClosedPort closed;
    engine::rooms::RoomClient room;
    // Not owned: the component belongs to the scene's "Matches" object and is valid only as long
    // as that object.
    APIMatchRepository* repository = nullptr;
    std::string user;
};

TEST_F(MatchRepositoryTest, TheQueuePathsCarryTheModeHostVersionTeamAndModeList) {
    zk::MatchQueuePtr mine = Await(repository->GetMatchQueue(7, nullptr));
    ASSERT_TRUE(mine);
    EXPECT_EQ(LastTarget(), "/match/match/queue-v3/7/127.0.0.1/2.4.3");
    EXPECT_TRUE(mine->Players().empty());  // the first to queue
    // A team with an id, a team whose id is empty or absent (a query with no value), and no team (no query).
    struct Case {
        zk::TeamPtr team;
        const char* target;
    };
    // The id "team 1" holds a space to show that the query value is escaped, as team%201.
    const Case cases[] = {
        {std::make_shared<zk::Team>("team 1", zk::TeamMember{user}),
         "/match/match/queue-v3/7/127.0.0.1/2.4.3?teamId=team%201"},
        {std::make_shared<zk::Team>("", zk::TeamMember{user}), "/match/match/queue-v3/7/127.0.0.1/2.4.3?teamId="},
        {std::make_shared<zk::Team>(), "/match/match/queue-v3/7/127.0.0.1/2.4.3?teamId="},
        {nullptr, "/match/match/queue-v3/7/127.0.0.1/2.4.3"},
    };
    for (const Case& c : cases) {
        Await(repository->GetMatchQueue(7, c.team));
        EXPECT_EQ(LastTarget(), c.target);
    }
    // The modes move from the path to the query here, joined by commas in the order given, and the
    // commas are not escaped.
    Await(repository->GetMatchQueueAll({1, 2, 7}));
    EXPECT_EQ(LastTarget(), "/match/match/queue-v3-all/127.0.0.1/2.4.3?gameModesId=1,2,7");

    // The backend still holds the queue it handed out for the first request, so its id can be
    // looked up.
    zk::MatchQueuePtr byId = Await(repository->GetMatchQueueById(mine->MatchId()));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->MatchId(), mine->MatchId());
    EXPECT_EQ(Await(repository->GetMatchQueueById("unknown")), nullptr);  // none, not a failure
}

TEST_F(MatchRepositoryTest, PrivateRoomsAreFoundByTheirTag) {
    // The tag has a slash and a space on purpose. Unescaped, the slash would split it into two
    // path segments; "a/b c" has to travel as a%2Fb%20c.
    Await(repository->CreatePrivate("a/b c", "room-1"));
    EXPECT_EQ(Await(repository->GetPrivate("a/b c")), "room-1");
    EXPECT_EQ(LastTarget(), "/match/private/a%2Fb%20c");
    try {
        // An unknown tag is a failure, unlike an unknown queue id, which gives null. The next line
        // is reached only if no exception came.
        Await(repository->GetPrivate("nope"));
        ADD_FAILURE() << "an unknown tag gave a room";
    } catch (const zk::HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 404);
    }
}

TEST_F(MatchRepositoryTest, AMatchWithoutAResultHasNoCardsAndNothingToClaim) {
    // Takes the task as auto, so calls with different result types can share the one check.
    // Another exception type is not caught here and fails the test.
    auto expect404 = [&](auto task) {
        try {
            Await(task);
            ADD_FAILURE() << "no failure";
        } catch (const zk::HttpException& e) {
            EXPECT_EQ(e.StatusCode(), 404);
        }
    };
    expect404(repository->MVP("m"));
    expect404(repository->Player("m", user));
    expect404(repository->Results("m", 0));
    expect404(repository->Claim("m"));
    // The claim was the last of the four requests, so this is its target. The match id is not part
    // of it.
    EXPECT_EQ(LastTarget(), "/match/claimv2");
}

TEST_F(MatchRepositoryTest, AClaimedPrizeTheCatalogueLacksIsNamedAsUnknown) {
    auto response = std::make_shared<zk::MatchResponse>();
    // Id 999 is the one without a name, and id 7 is the box, so one answer covers both outcomes.
    response->data.prizes = {zk::MatchPrize(999, 3), zk::MatchPrize(7, 1)};
    response->data.position = -1;
    // Works on the response alone, so no request is made and no match has to exist.
    std::shared_ptr<zk::MatchClaimResult> claim = APIMatchRepository::ClaimFrom(response);
    EXPECT_EQ(claim->Position(), -1);
    EXPECT_FALSE(claim->ImWinner());
    // The prizes as given, in the reward collection the showcase plays (which tells the box apart).
    const std::shared_ptr<zk::Zentrik::RewardCollection>& rewards = claim->Rewards();
    ASSERT_TRUE(rewards);
    const std::vector<zk::Zentrik::InventoryItemPtr>& items = rewards->Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->ItemId(), 999);
    EXPECT_EQ(items[0]->ItemName(), "????");
    EXPECT_EQ(items[0]->ItemAmount(), 3.0f);
    EXPECT_EQ(items[0]->ItemIndex(), -1);
    EXPECT_FALSE(items[0]->IsCrypto());
    EXPECT_EQ(items[1]->ItemName(), "box_hero");
    ASSERT_EQ(rewards->Boxes().size(), 1u);
    // Compares the pointers: the box list shares the item of the full list and does not hold a
    // copy.
    EXPECT_EQ(rewards->Boxes()[0], items[1]);
}

TEST_F(MatchRepositoryTest, TheUseCasesForwardToTheirRepository) {
    engine::Scene& scene = *Scenes().GetActiveScene();
    auto& claimer = scene.CreateGameObject("Claimer").AddComponent<zk::MatchClaimer>();
    try {
        // m_Repository has not been set on this component. Execute and the wait are both inside
        // the try, so it does not matter which of them throws.
        Await(claimer.Execute("m"));
        ADD_FAILURE() << "no repository, no claim";
    } catch (const zk::UnsetReference&) {
    }
    auto& finder = scene.CreateGameObject("Finder").AddComponent<zk::QueueFinder>();
    // The reference is set by hand after AddComponent and has to be there before Execute.
    finder.m_Repository = repository;
    ASSERT_TRUE(Await(finder.Execute(1, nullptr)));
    EXPECT_EQ(LastTarget(), "/match/match/queue-v3/1/127.0.0.1/2.4.3");
    ASSERT_TRUE(Await(finder.Execute(1, std::make_shared<zk::Team>("t", zk::TeamMember{user}))));
    EXPECT_EQ(LastTarget(), "/match/match/queue-v3/1/127.0.0.1/2.4.3?teamId=t");
    auto& getter = scene.CreateGameObject("Getter").AddComponent<zk::PrivateRoomGetter>();
    getter.m_Repository = repository;
    auto& creator = scene.CreateGameObject("Creator").AddComponent<zk::PrivateRoomCreator>();
    creator.m_Repository = repository;
    // The room has to be created before it is looked up, since an unknown tag ends in a 404.
    Await(creator.Execute("tag", "r"));
    EXPECT_EQ(Await(getter.Execute("tag")), "r");
}

}  // namespace
