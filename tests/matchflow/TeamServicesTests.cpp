// The team facades over the stateful local backend, and the small services of the match flow: the queue
// facades hand their use case's answer over, a view gets an id of the local player's range.
#include <gtest/gtest.h>

#include "FlowFixture.hpp"
#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/flow/GameStarterService.hpp"
#include "social/TeamServices.hpp"

namespace {

using flowtest::FlowFixture;

// Each test starts signed in as a guest, with a scene holding three team services that share one
// APIRequest. The member pointers don't own anything: they point at components owned by the
// scene's game objects, so a test must not use them once that scene is gone.
class TeamServicesTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        SignInGuest();
        LoadScene("Main", [this](engine::Scene& scene) {
            request = &scene.CreateGameObject("APIRequest").AddComponent<zk::APIRequest>();
            finder = &scene.CreateGameObject("Finder").AddComponent<zk::GetCurrentTeamService>();
            finder->m_Request = request;
            broadcast = &scene.CreateGameObject("Broadcast").AddComponent<zk::BroadcastMatchIdTeamService>();
            broadcast->m_Request = request;
            starter = &scene.CreateGameObject("Starter").AddComponent<zk::MatchTeamStarter>();
            starter->m_Request = request;
        });
    }
    // The handler runs later, when a request comes in, so it copies the status and body;
    // references to this call's arguments would dangle by then. It ignores the request, so each
    // call to the same method and path gets the same answer.
    void Answer(const std::string& method, const std::string& path, int status, const std::string& body) {
        backend.AddRoute(method, path, [status, body](const localbackend::Request&) {
            return localbackend::Response::Json(status, body);
        });
    }

    zk::APIRequest* request = nullptr;
    zk::GetCurrentTeamService* finder = nullptr;
    zk::BroadcastMatchIdTeamService* broadcast = nullptr;
    zk::MatchTeamStarter* starter = nullptr;
};

TEST_F(TeamServicesTest, TheCurrentTeamIsNoTeamOnEveryFailure) {
    struct Case {
        const char* what;
        int status;
        std::string body;  // empty: no route at all
        bool team;
    };
    // The row without a route has to stay first, because routes added by later rows remain
    // registered for the rest of the loop. The third row differs from the good team only in
    // lacking character, primary, secondary and complement: empty objects are enough for a team,
    // absent ones are not.
    const std::vector<Case> cases = {
        {"no route", 0, "", false},
        {"a team", 200,
         R"({"data":{"team":{"id":"t1","creator":{"id":"lead","character":{},"primary":{},"secondary":{},)"
         R"("complement":{}}}}})",
         true},
        {"a creator without its loadout", 200, R"({"data":{"team":{"id":"t1","creator":{"id":"lead"}}}})", false},
        {"no team in the answer", 200, R"({"data":{}})", false},
        {"a team without an id", 200, R"({"data":{"team":{"id":"","creator":{"id":"lead"}}}})", false},
        {"a wrongly typed id", 200, R"({"data":{"team":{"id":7}}})", false},
        {"not JSON", 200, "team!", false},
        {"an error answer", 500, R"({"statusCode":500,"message":"down"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row registers the same path again and relies on the newest route winning. If the
        // good answer of the second row stayed in force, the rows after it would get a team and
        // fail.
        if (!c.body.empty()) Answer("GET", "/team/v2", c.status, c.body);
        zk::TeamPtr team = Await(finder->Execute());
        EXPECT_EQ(team != nullptr, c.team);
        // EXPECT_EQ doesn't stop the test, so this guard keeps a null team from being
        // dereferenced, both in the failure rows and when the check above has failed.
        if (team) {
            EXPECT_EQ(team->m_TeamId, std::optional<std::string>("t1"));
            EXPECT_TRUE(team->ImMaster("lead"));
        }
    }
}

// Both services are called twice, first with no route and then with one, so the same objects must
// still work after a failed call.
TEST_F(TeamServicesTest, TheBroadcastAndTheTeamStartPostTheirFormsAndSurviveARefusal) {
    Await(broadcast->Execute("room-7"));  // no route yet: a log line, nothing thrown
    EXPECT_FALSE(Await(starter->Execute()));
    Answer("POST", "/team/broadcast-match", 200, R"({"statusCode":200,"success":true})");
    Answer("POST", "/team/start-match", 200, R"({"statusCode":200,"success":true})");
    // The recorded requests are dropped before each call under test, so OnlyRequest finds just
    // that call and not the earlier attempts without a route.
    backend.ClearRequests();
    Await(broadcast->Execute("room-7"));
    EXPECT_EQ(OnlyRequest("POST", "/team/broadcast-match").form.at("matchId"), "room-7");
    backend.ClearRequests();
    EXPECT_TRUE(Await(starter->Execute()));
    // The start sends no form fields, unlike the broadcast, which carries the match id.
    EXPECT_EQ(OnlyRequest("POST", "/team/start-match").form.size(), 0u);
}

TEST_F(TeamServicesTest, TheCountdownWidgetShowsTheNumberAndRefusesOtherParams) {
    zk::TeamMatchStartCountdownController* widget = nullptr;
    engine::Text* text = nullptr;
    LoadScene("Main", [&](engine::Scene& scene) {
        auto& object = scene.CreateGameObject("Countdown");
        text = &object.AddComponent<engine::Text>();
        widget = &object.AddComponent<zk::TeamMatchStartCountdownController>();
        widget->m_Text = text;
        // The object starts inactive, so the later check that it is active can only pass because
        // Initialize switched it on.
        object.SetActive(false);
    });
    // The text "3" looks like a number but arrives in a StringParam. The widget goes by the type
    // of the params: it stays hidden and an error is logged.
    widget->Initialize(std::make_shared<zk::StringParam>("3"));
    EXPECT_FALSE(widget->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Errors().empty());
    // The same value in int params is accepted: 3 becomes "Starting match on 3" and the object is
    // shown.
    widget->Initialize(std::make_shared<zk::NativeTypeControllerParams<int>>(3));
    EXPECT_TRUE(widget->GetGameObject().ActiveSelf());
    EXPECT_EQ(text->GetText(), "Starting match on 3");
    widget->Deactivate();
    EXPECT_FALSE(widget->GetGameObject().ActiveSelf());
}

// The facades reach their use cases through the injector they are given, so the test wires a full
// one and an empty one. Both use cases share a single repository, and with it one request object
// and one room client.
TEST_F(TeamServicesTest, TheQueueFacadesHandTheirUseCasesAnswersOver) {
    zk::GetMatchQueueService* queue = nullptr;
    zk::GetMatchQueueByIdService* byId = nullptr;
    zk::GetMatchQueueByIdService* unwired = nullptr;
    ASSERT_TRUE(Connect(me, "u1"));  // the queue names the room server's host
    LoadScene("Loader", [&](engine::Scene& scene) {
        auto& api = scene.CreateGameObject("APIRequest").AddComponent<zk::APIRequest>();
        auto& repository = scene.CreateGameObject("Repository").AddComponent<zk::APIMatchRepository>();
        repository.m_Request = &api;
        repository.SetRoomClient(me.client);
        auto& finderUseCase = scene.CreateGameObject("QueueFinder").AddComponent<zk::QueueFinder>();
        finderUseCase.m_Repository = &repository;
        auto& byIdUseCase = scene.CreateGameObject("QueueByIdFinder").AddComponent<zk::QueueByIdFinder>();
        byIdUseCase.m_Repository = &repository;
        auto& injector = scene.CreateGameObject("Injector").AddComponent<zk::DependencyInjector>();
        injector.m_Injections = {&finderUseCase, &byIdUseCase};
        queue = &scene.CreateGameObject("Queue").AddComponent<zk::GetMatchQueueService>();
        queue->m_DependencyInjector = &injector;
        byId = &scene.CreateGameObject("ById").AddComponent<zk::GetMatchQueueByIdService>();
        byId->m_DependencyInjector = &injector;
        // This injector has no injections, which leaves the unwired facade with nothing to
        // resolve.
        auto& empty = scene.CreateGameObject("Empty").AddComponent<zk::DependencyInjector>();
        unwired = &scene.CreateGameObject("Unwired").AddComponent<zk::GetMatchQueueByIdService>();
        unwired->m_DependencyInjector = &empty;
    });
    backend.ClearRequests();
    EXPECT_EQ(Await(byId->Execute("no-such-match")), nullptr);  // an empty queue is nothing
    EXPECT_EQ(OnlyRequest("GET", "/match/match/queue-id/no-such-match").path, "/match/match/queue-id/no-such-match");
    backend.ClearRequests();
    // Only HttpException is tolerated here; another exception type would still fail the test.
    // Whether or not the call is refused, the checks below look at the request that was sent.
    try {
        Await(queue->Execute(2, nullptr));
    } catch (const zk::HttpException&) {
        // A new guest has no heroes selected: the refusal comes through as the use case gave it.
    }
    // This is an ASSERT because front() on an empty list would be undefined.
    ASSERT_EQ(GameRequests().size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The 2 is the
    // first argument given to Execute; what follows the last slash is left open.
    EXPECT_EQ(GameRequests().front().path.rfind("/match/match/queue-v3/2/", 0), 0u);
    // The exception must come out of Execute itself, since nothing awaits the result here.
    EXPECT_THROW(static_cast<void>(unwired->Execute("m")), zk::MissingDependency);
}

TEST_F(TeamServicesTest, AViewGetsAnIdOfTheLocalPlayersRangeWhenCreatedInARoom) {
    ASSERT_TRUE(Connect(me, "u1"));
    me.client.CreateRoom("r", {});
    // Joining takes several exchanges with the server, and the actor number compared below is that
    // of a player in a room, so the test waits before building the scene.
    ASSERT_TRUE(Run([&] { return me.client.InRoom(); }));
    zk::RoomController::SetClient(&me.client);
    engine::rooms::NetworkView* view = nullptr;
    LoadScene("Map", [&](engine::Scene& scene) {
        auto& object = scene.CreateGameObject("Viewed");
        view = &object.AddComponent<engine::rooms::NetworkView>();
        object.SetActive(false);  // the allocation wakes with its view set
        object.AddComponent<zk::ViewIDAllocation>().m_View = view;
        object.SetActive(true);
    });
    EXPECT_GT(view->ViewId(), 0);
    // Ids come in blocks of 1000 per actor, so integer division gives the owner back: for actor 1,
    // an id of 1001 gives 1. An id below 1000 would give 0 and belong to no player.
    EXPECT_EQ(view->ViewId() / 1000, me.client.LocalActorNumber());
}

}  // namespace
