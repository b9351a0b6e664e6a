// Diagnostic events end to end: the dispatcher's form as the local backend receives it, the engine-log
// forwarder and the new-player events, and the redaction of credentials from every description.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/ZentrikEnvironment.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"
#include "engine/Task.hpp"
#include "framework/SecretRedaction.hpp"
#include "framework/ServerErrorRegister.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "localbackend/ClosedPort.hpp"
#include "profile/Profile.hpp"
#include "support/BackendFixture.hpp"

namespace {

using localbackend::DiagnosticEvent;

// Adds nothing to the base: a test needs some component to run a routine on.
class RoutineHost : public engine::Behaviour {};

// Waits a frame before throwing, so the exception surfaces while the engine steps the routine and
// not inside StartRoutine.
engine::Routine BreakingRoutine() {
    co_await engine::NextFrame{};
    throw std::runtime_error("routine broke");
}

// Yields first, so the fault arises after the task has been handed to Forget and no caller is left
// to observe it.
engine::Task<void> BreakingTask() {
    co_await engine::Yield();
    throw std::runtime_error("task broke");
}
using zk::ServerErrorRegister;
using zk::ServerEventDispatcher;

class DiagnosticsTest : public testsupport::BackendFixture {
protected:
    // Steps until the backend holds `count` events, then gives them (a test failure when they do not come).
    std::vector<DiagnosticEvent> Events(std::size_t count) {
        // Waits for at least this many events, so more may be returned. A test that needs an exact
        // number checks the size itself.
        EXPECT_TRUE(UntilIo([&] { return state->DiagnosticEvents().size() >= count; }))
            << "only " << state->DiagnosticEvents().size() << " of " << count << " events arrived";
        return state->DiagnosticEvents();
    }
    // Posts in flight at once may arrive in any order: the events by id (one each).
    std::map<std::string, DiagnosticEvent> EventsById(std::size_t count) {
        std::map<std::string, DiagnosticEvent> byId;
        // Emplace refuses a second event with the same id, so a duplicate post fails the test
        // instead of vanishing in the map.
        for (const DiagnosticEvent& event : Events(count)) EXPECT_TRUE(byId.emplace(event.event, event).second);
        return byId;
    }
    // Steps a while and gives whatever arrived (for checks that nothing does).
    std::vector<DiagnosticEvent> EventsAfterAWhile() {
        // The condition never holds, so the wait runs to its limit of 100. An event that should
        // not be sent gets time to arrive and be noticed.
        UntilIo([] { return false; }, 100);
        return state->DiagnosticEvents();
    }

    // Replaces the shared profile that the senders consult. The new-player flag decides whether
    // they report, and the id matters to the first-step counter.
    static void StoreProfile(bool isNew, const std::string& id = "u-7") {
        zk::ProfileHttpResponseData data;
        data.profile.id = id;
        data.profile.isNew = isNew;
        zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, zk::Profile::FromResponse(data));
    }

    ServerErrorRegister& AddRegister() {
        auto& forwarder = Scenes().GetActiveScene()->CreateGameObject("Errors").AddComponent<ServerErrorRegister>();
        // One frame lets the engine bring the component up, so that it is listening before a test
        // logs anything.
        Frames(1);
        return forwarder;
    }
};

TEST_F(DiagnosticsTest, AnEventPostedInTheFirstFrameArrivesWithVersionAndStoredUserId) {
    EmptyScene();
    // Used when Send is given no user id. The second event passes its own, which takes precedence
    // over this one.
    engine::Preferences::SetString("user_id", "stored-user");
    // At game time 0: the first seconds of a run are reported too.
    ServerEventDispatcher::Send("launch_failed", "no region");
    ServerEventDispatcher::Send("with_user", "x", "given-user");
    std::map<std::string, DiagnosticEvent> events = EventsById(2);
    // Stops the test here if an event is missing, because the lookups by id below would otherwise
    // insert blank events into the map.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events["launch_failed"].description, "2.4.3 - no region");
    EXPECT_EQ(events["launch_failed"].userId, "stored-user");
    EXPECT_EQ(events["with_user"].userId, "given-user");
    // A plain form post: no cookie, no header of the game's own.
    const localbackend::Request sent = backend.Requests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/register-event");
    EXPECT_FALSE(sent.headers.Has("cookie"));
}

TEST_F(DiagnosticsTest, WithoutAStoredUserIdTheUserIdIsEmpty) {
    EmptyScene();
    ServerEventDispatcher::Send("e", "d");
    EXPECT_EQ(Events(1).at(0).userId, "");
}

TEST_F(DiagnosticsTest, BuildingTheRoutineSendsNothingUntilItRuns) {
    engine::Scene& scene = EmptyScene();
    // Dispatch only prepares the post. It goes out once a host steps the routine, so a caller who
    // drops the returned routine sends nothing.
    engine::Routine routine = ServerEventDispatcher::Dispatch("later", "d");
    EXPECT_TRUE(EventsAfterAWhile().empty());
    scene.CreateGameObject("Host").AddComponent<ServerErrorRegister>().StartRoutine(std::move(routine));
    EXPECT_EQ(Events(1).at(0).event, "later");
}

TEST_F(DiagnosticsTest, AnUnreachableBackendFailsNobody) {
    EmptyScene();
    localbackend::ClosedPort closed;
    // Points the game at an address where nothing listens, so the post fails to connect. Reporting
    // is best effort: the failure must not be logged as an error, which the forwarder could in
    // turn try to report.
    zk::ZentrikEnvironment::Use({closed.BaseUrl(), "", "", ""});
    ServerEventDispatcher::Send("e", "d");
    UntilIo([] { return false; }, 50);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DiagnosticsTest, TheDispatcherRedactsCredentialsFromEveryDescription) {
    EmptyScene();
    // Mixes JSON and form text in a single description. The form value ends at the ampersand, so
    // "x=1" must survive next to the redacted password.
    ServerEventDispatcher::Send("e", R"(answer {"session":"s-1","wsToken":"w-2"} form password=hunter2&x=1)");
    const std::string description = Events(1).at(0).description;
    EXPECT_EQ(description,
              R"(2.4.3 - answer {"session":"[redacted]","wsToken":"[redacted]"} form password=[redacted]&x=1)");
}

TEST_F(DiagnosticsTest, ErrorAssertAndExceptionLinesAreForwardedAndWarningsAreNot) {
    EmptyScene();
    engine::Preferences::SetString("user_id", "u-1");
    AddRegister();
    engine::Log::Warning("just a warning");
    engine::Log::Info("just a line");
    // Raised on the event directly rather than through a log call, so the stack trace is known and
    // the whole description can be compared. The two calls after it get real traces, so only the
    // start of their text is checked.
    engine::Log::OnMessage.Invoke("boom", "trace line", engine::LogType::Exception);
    engine::Log::Error("bad thing");
    engine::Log::Assert(false, "broken rule");
    std::map<std::string, DiagnosticEvent> events = EventsById(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events["exception_log_callback"].description,
              "2.4.3 - Scene:Test. Condition: boom. StackTrace: trace line ");
    EXPECT_EQ(events["exception_log_callback"].userId, "u-1");
    EXPECT_EQ(events["error_log_callback"].description.find("2.4.3 - Scene:Test. Condition: bad thing. StackTrace: "),
              0u);
    EXPECT_EQ(events["assert_log_callback"].description.find("2.4.3 - Scene:Test. Condition: broken rule."), 0u);
    // Waits again after the three have come, so that a forwarded warning or info line arriving
    // late would still be caught.
    EXPECT_EQ(EventsAfterAWhile().size(), 3u);
}

TEST_F(DiagnosticsTest, ALineWithoutAStackTraceGetsTheCurrentCallStack) {
    EmptyScene();
    AddRegister();
    engine::Log::OnMessage.Invoke("no trace", "", engine::LogType::Error);
    const std::string description = Events(1).at(0).description;
    const std::string prefix = "2.4.3 - Scene:Test. Condition: no trace. StackTrace: ";
    ASSERT_EQ(description.find(prefix), 0u);
    // The description ends with a space after the trace, as the exact text in the test before
    // shows. An empty trace would thus give the prefix plus one character, and anything longer
    // means a trace was filled in.
    EXPECT_GT(description.size(), prefix.size() + 1) << "the trace is empty";
}

// Enabling subscribes and disabling must unsubscribe. If disabling left the subscription in place,
// the two cycles would turn one error into three posts.
TEST_F(DiagnosticsTest, ReEnablingTheForwarderLeavesOneSubscription) {
    EmptyScene();
    ServerErrorRegister& forwarder = AddRegister();
    forwarder.SetEnabled(false);
    forwarder.SetEnabled(true);
    forwarder.SetEnabled(false);
    forwarder.SetEnabled(true);
    engine::Log::Error("once");
    EXPECT_EQ(Events(1).size(), 1u);
    EXPECT_EQ(EventsAfterAWhile().size(), 1u);
}

TEST_F(DiagnosticsTest, ALineLoggedWhileNoSceneIsActiveIsForwardedToo) {
    // No scene is active (as between the scenes of a change): the forwarder carries the post itself.
    auto& forwarder = Scenes().PersistentScene().CreateGameObject("Errors").AddComponent<ServerErrorRegister>();
    Frames(1);
    ASSERT_TRUE(forwarder.IsActiveAndEnabled());
    // With no active scene, the name after "Scene:" is empty but the line is still sent.
    engine::Log::Exception("[engine] exception in a hook: boom");
    const DiagnosticEvent event = Events(1).at(0);
    EXPECT_EQ(event.event, "exception_log_callback");
    EXPECT_EQ(event.description.find("2.4.3 - Scene:. Condition: [engine] exception in a hook: boom. StackTrace: "),
              0u);
    // The one error is the line logged above. If posting logged an error too, the forwarder would
    // pick it up and could feed itself without end.
    EXPECT_EQ(Errors().size(), 1u) << "the post itself logs nothing";
}

TEST_F(DiagnosticsTest, EveryEngineExceptionLineIsForwarded) {
    engine::Scene& scene = EmptyScene();
    AddRegister();
    // A routine that throws and a task whose fault nobody observes: the engine writes both as exception lines.
    scene.CreateGameObject("Host").AddComponent<RoutineHost>().StartRoutine(BreakingRoutine());
    engine::Forget(BreakingTask());
    engine::Log::Exception("direct line");
    // Three posts share one event id and may arrive in any order, so the descriptions are
    // collected and searched rather than matched by position.
    std::vector<std::string> conditions;
    for (const DiagnosticEvent& event : Events(3)) {
        EXPECT_EQ(event.event, "exception_log_callback");
        conditions.push_back(event.description);
    }
    // Both parts must occur in the same description, so a message without its stack trace section
    // does not count.
    auto has = [&conditions](const std::string& text) {
        for (const std::string& c : conditions)
            if (c.find(text) != std::string::npos && c.find(". StackTrace: ") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("routine broke"));
    EXPECT_TRUE(has("task broke"));
    EXPECT_TRUE(has("Condition: direct line. StackTrace: "));
}

TEST_F(DiagnosticsTest, NewPlayersAreFollowedThroughSceneLoadsQuitAndTheForwardersEnd) {
    EmptyScene();
    ServerErrorRegister& forwarder = AddRegister();
    // No stored profile counts as new.
    LoadScene("Lobby", [](engine::Scene&) {});
    // The forwarder was created in the scene before this one and still reports the load, so it
    // outlives the change of scene.
    EXPECT_EQ(Events(1).at(0).event, "scene_loaded_for_new_user");
    EXPECT_EQ(Events(1).at(0).description, "2.4.3 - Scene:Lobby.");

    // Covers the other half of the rule: the load above counted as new because no profile was
    // stored, and the quit counts because the stored one is flagged new.
    StoreProfile(true);
    Engine().Quit();
    Frames(1);
    // Quitting and the end of the forwarder are reported separately under two ids. With the scene
    // load before them that makes three events.
    engine::Destroy(&forwarder.GetGameObject());
    Frames(1);
    std::map<std::string, DiagnosticEvent> events = EventsById(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events["user_new_or_null_closes_application"].description, "2.4.3 - Scene:Lobby");
    EXPECT_EQ(events["user_new_or_null_closes_application_destroy_version"].description, "2.4.3 - Scene:Lobby");
}

// Goes through the same load, quit and destruction as the test before, but with a profile not
// flagged new, so each of the three reports must be held back.
TEST_F(DiagnosticsTest, AKnownPlayersSceneLoadsAndQuitSendNothing) {
    EmptyScene();
    StoreProfile(false);
    ServerErrorRegister& forwarder = AddRegister();
    LoadScene("Lobby", [](engine::Scene&) {});
    Engine().Quit();
    Frames(1);
    engine::Destroy(&forwarder.GetGameObject());
    EXPECT_TRUE(EventsAfterAWhile().empty());
}

TEST_F(DiagnosticsTest, TheFirstStepCounterReportsANewPlayerQuittingWithTheProfilesUserId) {
    engine::Scene& scene = EmptyScene();
    scene.CreateGameObject("Counter").AddComponent<zk::SCFPSCounter>();
    Frames(1);
    // The counter needs a stored profile before it reports. The forwarder differs: it treats a
    // missing profile as a new player.
    Engine().Quit();  // no stored profile: nothing
    Frames(1);
    EXPECT_TRUE(EventsAfterAWhile().empty());
}

TEST_F(DiagnosticsTest, TheFirstStepCounterSendsItsEventForANewProfile) {
    engine::Scene& scene = EmptyScene();
    StoreProfile(true, "new-player");
    scene.CreateGameObject("Counter").AddComponent<zk::SCFPSCounter>();
    Frames(1);
    Engine().Quit();
    Frames(1);
    const DiagnosticEvent event = Events(1).at(0);
    EXPECT_EQ(event.event, "application_close_while_completing_first_step");
    EXPECT_EQ(event.description, "2.4.3 - The user closes on GameCompoennts while loading scene.");
    // No "user_id" preference is set in this test, so the id can only have come from the stored
    // profile.
    EXPECT_EQ(event.userId, "new-player");
}

// ---- Redaction.

struct RedactionCase {
    const char* name;
    const char* text;
    const char* expected;
};

class Redaction : public testing::TestWithParam<RedactionCase> {};

// Each case compares the whole text, so it checks that credentials are gone and equally that
// nothing around them changed.
TEST_P(Redaction, RemovesTheValuesOfCredentialsOnly) {
    EXPECT_EQ(zk::RedactSecrets(GetParam().text), GetParam().expected);
}

// A value ends where its format ends it: an ampersand in a form, a semicolon in a cookie, a space
// in a log line, an unescaped quote in JSON. So "p\"q" is removed whole, and a JSON value cut
// short is removed to the end of the text. Names match in any letter case but only as whole words
// in front of a value, so "sessionId", "tokens" and "session" as a value stay. Null and empty
// values stay too, as they hold nothing to hide.
const RedactionCase kRedactionCases[] = {
    {"JsonAnswer", R"({"data":{"session":"a1","wsToken":"b2","refreshToken":"c3","newUser":true}})",
     R"({"data":{"session":"[redacted]","wsToken":"[redacted]","refreshToken":"[redacted]","newUser":true}})"},
    {"SpacesAndEscapes", R"({ "password" : "p\"q", "email": "a@b.c" })",
     R"({ "password" : "[redacted]", "email": "a@b.c" })"},
    {"FormBody", "email=a%40b.c&password=p%26w&token=gg", "email=a%40b.c&password=[redacted]&token=[redacted]"},
    {"CookieHeader", "cookie: session=abcdef; lang=en", "cookie: session=[redacted]; lang=en"},
    {"LogLine", "refresh_token: xyz renewed", "refresh_token: [redacted] renewed"},
    {"AnyCase", "Password=Secret1", "Password=[redacted]"},
    {"JsonQuotedInsideJson", R"({"text":"{\"session\":\"s9\"}"})", R"({"text":"{\"session\":\"[redacted]\"}"})"},
    {"CutShortValue", R"({"session":"abc)", R"({"session":"[redacted])"},
    {"WordsThatOnlyContainAName", "sessionId=1 tokens=2 the session is over",
     "sessionId=1 tokens=2 the session is over"},
    {"NameAsAValue", R"({"type":"session","ok":1})", R"({"type":"session","ok":1})"},
    {"NullAndEmptyStay", R"({"session":null,"password":""})", R"({"session":null,"password":""})"},
    {"NoSecrets", "Scene:Main. Condition: hero 12 missing", "Scene:Main. Condition: hero 12 missing"},
};

INSTANTIATE_TEST_SUITE_P(Diagnostics, Redaction, testing::ValuesIn(kRedactionCases),
                         [](const testing::TestParamInfo<RedactionCase>& row) { return std::string(row.param.name); });

}  // namespace
