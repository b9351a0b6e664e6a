// The stateful mode over real sockets: the sign-in road (guest, e-mail, games services), session renewal and
// sign-out, the answers the Loading scene reads (read back with the client's own records), regions, the
// diagnostic events, the WebSocket "/connect" answer and bad input.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "BeastClient.hpp"
#include "engine/json/JsonRecord.hpp"
#include "engine/net/Texture2D.hpp"
#include "heroes/Hero.hpp"
#include "heroes/HeroHttpResponse.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/UrlEncoding.hpp"
#include "localbackend/routes/StatefulRoutes.hpp"
#include "localbackend/state/GameState.hpp"
#include "profile/Profile.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace backendtest {
namespace {

using localbackend::BackendMode;
using localbackend::BackendOptions;
using localbackend::GameState;
using localbackend::LocalBackend;
using Form = std::map<std::string, std::string>;
using nlohmann::json;

// The sign-in fields of an answer. Those the answer lacks stay empty or false, so a test that
// needs a token has to check for it.
struct Tokens {
    std::string session;
    std::string wsToken;
    std::string refreshToken;
    bool newUser = false;
};

// A function of this namespace that returns backend options. The state's own options type has the
// same name in localbackend, so it is written with its namespace further down.
BackendOptions StatefulOptions() {
    BackendOptions options;
    options.mode = BackendMode::Stateful;
    return options;
}

class StatefulRoad : public ::testing::Test {
protected:
    StatefulRoad() : m_Backend(StatefulOptions()) {}
    // Start() comes first because the client needs the port. The state is the very object the
    // backend serves from, so tests can send a request and then look at its effect directly. If
    // there is no state, the assertion keeps the test body from running.
    void SetUp() override {
        m_Backend.Start();
        m_State = m_Backend.State();
        ASSERT_TRUE(m_State);
        m_Client = std::make_unique<HttpClient>(m_Backend.Port());
    }

    // The form is a map, so fields go out sorted by name, whatever order the test lists them in.
    // The content type is sent even with an empty form, and an empty session sends no cookie.
    ClientResponse Post(const std::string& path, const Form& form, const std::string& session = "") {
        ClientRequest request{"POST", path, {{"Content-Type", "application/x-www-form-urlencoded"}},
                              localbackend::EncodeForm(form)};
        if (!session.empty()) request.headers.emplace_back("cookie", "session=" + session);
        return Send(request);
    }
    ClientResponse Get(const std::string& path, const std::string& session = "") {
        ClientRequest request{"GET", path, {}, {}};
        if (!session.empty()) request.headers.emplace_back("cookie", "session=" + session);
        return Send(request);
    }
    // The requests of a test pass through here on one client. A transport error is reported with
    // method and target, so it is not mistaken for a wrong answer from a route.
    ClientResponse Send(const ClientRequest& request) {
        ClientResponse response = m_Client->Send(request);
        EXPECT_FALSE(response.error) << request.method << " " << request.target << ": " << response.error.message();
        return response;
    }

    // The envelope's data of a successful answer.
    static json Data(const ClientResponse& response) {
        EXPECT_EQ(response.status, 200) << response.body;
        json body = json::parse(response.body, nullptr, false);
        EXPECT_TRUE(body.is_object()) << response.body;
        if (!body.is_object()) return json();
        EXPECT_EQ(body.value("statusCode", 0), 200);
        EXPECT_EQ(body.value("success", false), true);
        EXPECT_TRUE(body.contains("message"));
        return body.value("data", json());
    }
    // If the answer carried no data object, value() throws and the test ends here instead of going
    // on without a session.
    static Tokens SessionOf(const ClientResponse& response) {
        json data = Data(response);
        Tokens tokens{data.value("session", ""), data.value("wsToken", ""), data.value("refreshToken", ""),
                      data.value("newUser", false)};
        EXPECT_FALSE(tokens.session.empty()) << response.body;
        return tokens;
    }
    // The error envelope the client reads on failure: the HTTP status repeated, data {error, stack}.
    static std::string ErrorOf(const ClientResponse& response, int status) {
        EXPECT_EQ(response.status, status) << response.body;
        json body = json::parse(response.body, nullptr, false);
        EXPECT_TRUE(body.is_object()) << response.body;
        if (!body.is_object()) return {};
        EXPECT_EQ(body.value("statusCode", 0), status);
        EXPECT_EQ(body.value("success", true), false);
        EXPECT_TRUE(body["message"].is_string());
        EXPECT_TRUE(body["data"]["stack"].is_string());
        EXPECT_FALSE(body["data"].value("error", "").empty()) << response.body;
        return body["data"].value("error", "");
    }

    Tokens Guest() { return SessionOf(Post("/auth/signup/guest", {})); }
    // Asks the state, which knows live sessions only: for an ended one this is "". Tests that need
    // the id after a sign-out or a renewal fetch it beforehand.
    std::string UserOf(const Tokens& tokens) { return m_State->SessionUser(tokens.session).value_or(""); }

    // The backend is declared first and so destroyed last, after the client's connection and the
    // test's reference to the state are gone.
    LocalBackend m_Backend;
    std::shared_ptr<GameState> m_State;
    std::unique_ptr<HttpClient> m_Client;
};

// Follows a new guest through the answers in turn: the tokens, the profile, the owned heroes and
// the equipped four. The answers are read with the client's own types, so a renamed or mistyped
// field shows up here.
TEST_F(StatefulRoad, AGuestSignUpGivesASessionWhoseCookieReadsProfileHeroesAndLoadout) {
    Tokens guest = Guest();
    EXPECT_FALSE(guest.wsToken.empty());
    EXPECT_FALSE(guest.refreshToken.empty());
    // A set of the three tokens has size 3 only if no two of them are equal.
    EXPECT_EQ(std::set<std::string>({guest.session, guest.wsToken, guest.refreshToken}).size(), 3u);
    EXPECT_GE(guest.session.size(), 64u);  // 32 random bytes
    EXPECT_FALSE(guest.newUser);
    EXPECT_TRUE(m_State->IsLiveSession(guest.session));

    // The profile, read with the client's record and turned into its domain entity.
    ClientResponse profileAnswer = Get("/profile/full", guest.session);
    auto answer = engine::json::ReadRecord<zk::ProfileHttpResponse>(profileAnswer.body);
    EXPECT_EQ(answer.statusCode, 200);
    EXPECT_TRUE(answer.success);
    zk::ProfilePtr profile = zk::Profile::FromResponse(answer.data);
    EXPECT_EQ(profile->UserId(), UserOf(guest));
    EXPECT_TRUE(profile->IsGuest());
    EXPECT_TRUE(profile->IsNew());
    // rfind() with position 0 looks at the very beginning, so this checks that the nickname starts
    // with "guest".
    EXPECT_EQ(profile->Nickname().rfind("guest", 0), 0u) << profile->Nickname();
    EXPECT_EQ(profile->Level(), 1);
    EXPECT_TRUE(profile->GetPointOfSeasson(1));

    // The heroes convert with the client's own conversion; the loadout fills the four slots rightly.
    json heroes = Data(Get("/heroes/all", guest.session));
    auto owned = engine::json::ReadRecord<std::vector<zk::Zentrik::HeroHttpResponse>>(heroes.at("heroes"));
    // The loadout below fills four slots with four different heroes, so fewer than four could not
    // do.
    ASSERT_GE(owned.size(), 4u);
    std::set<std::string> ownedIds;
    for (const auto& record : owned) {
        zk::Zentrik::HeroPtr hero = zk::Zentrik::Hero::FromResponse(record);
        EXPECT_FALSE(hero->IsNFT());
        EXPECT_EQ(hero->UserId(), UserOf(guest));
        ownedIds.insert(hero->Id());
    }
    EXPECT_EQ(ownedIds.size(), owned.size());

    json selected = Data(Get("/heroes/selected", guest.session));
    // Each slot holds a full hero record, not just an id, and goes through the same conversion as
    // the owned heroes.
    auto slot = [&](const char* name) {
        return zk::Zentrik::Hero::FromResponse(
            engine::json::ReadRecord<zk::Zentrik::HeroHttpResponse>(selected.at(name)));
    };
    zk::Zentrik::HeroPtr character = slot("character");
    zk::Zentrik::HeroPtr primary = slot("weapon");
    zk::Zentrik::HeroPtr secondary = slot("secondary");
    zk::Zentrik::HeroPtr complement = slot("complement");
    EXPECT_TRUE(character->IsCharacter());
    // The two weapons are told by what they are not: neither a character nor a complement. Their
    // ids must differ, or one hero would fill both slots.
    for (const auto& weapon : {primary, secondary}) EXPECT_FALSE(weapon->IsCharacter() || weapon->IsComplement());
    EXPECT_NE(primary->Id(), secondary->Id());
    EXPECT_TRUE(complement->IsComplement() && !complement->IsCharacter());
    // The loadout has to point at heroes from this account's own list.
    for (const auto& hero : {character, primary, secondary, complement}) EXPECT_TRUE(ownedIds.contains(hero->Id()));
    // The lobby's display model key is built from these: the default art and a two-digit asset.
    EXPECT_EQ(character->Serie(), "SX");
    EXPECT_EQ(character->Asset().size(), 2u);

    // Another guest is another account with its own heroes.
    Tokens other = Guest();
    EXPECT_NE(UserOf(other), UserOf(guest));
    EXPECT_EQ(m_State->AccountCount(), 2u);
}

// The address is given in mixed case at sign-up, in another case for the duplicate, in capitals at
// sign-in, and is read back in lower case. Lookup and uniqueness therefore work on one normalised
// form.
TEST_F(StatefulRoad, EmailSignUpThenSignInRefusesAWrongPasswordAndAcceptsTheRightOne) {
    Form signUp{{"email", "Ann@Example.com"}, {"password", "s3cret pass"}, {"nickname", "Ann"}};
    json created = Data(Post("/auth/signup/", signUp));
    EXPECT_TRUE(created.is_object());
    EXPECT_EQ(m_State->AccountCount(), 1u);
    // The same address again, in another case, is taken.
    signUp["email"] = "ann@example.COM";
    EXPECT_EQ(ErrorOf(Post("/auth/signup/", signUp), 400), "the e-mail is already registered");

    struct Case {
        const char* email;
        const char* password;
    };
    // A password cut short, one in the wrong case, an empty one and an unknown address get the
    // same status and text, so the answer does not tell whether the address is registered.
    for (Case refused : {Case{"ann@example.com", "s3cret"}, Case{"ann@example.com", "S3CRET PASS"},
                         Case{"ann@example.com", ""}, Case{"bob@example.com", "s3cret pass"}}) {
        ClientResponse answer = Post("/auth/signin", {{"email", refused.email}, {"password", refused.password}});
        EXPECT_EQ(ErrorOf(answer, 401), "invalid credentials") << refused.email << " / " << refused.password;
    }
    // Still zero after the sign-up and four refusals: registering does not sign the user in, and a
    // refused sign-in leaves no session behind.
    EXPECT_EQ(m_State->LiveSessionCount(), 0u);

    Tokens ann = SessionOf(Post("/auth/signin", {{"email", "ANN@example.com"}, {"password", "s3cret pass"}}));
    auto profile = engine::json::ReadRecord<zk::ProfileHttpResponse>(Get("/profile/full", ann.session).body);
    EXPECT_EQ(profile.data.profile.email, "ann@example.com");
    EXPECT_EQ(profile.data.profile.nickname, "Ann");
    EXPECT_FALSE(profile.data.profile.isGuest);
    EXPECT_FALSE(Data(Get("/heroes/selected", ann.session)).is_null());

    // Only a salted hash is kept.
    std::optional<localbackend::Account> account = m_State->AccountOf(UserOf(ann));
    ASSERT_TRUE(account && account->password);
    EXPECT_EQ(account->password->key.find("s3cret"), std::string::npos);
    // The sizes are in raw bytes, 32 for the key and 16 for the salt; written as hex they would be
    // twice as long.
    EXPECT_EQ(account->password->key.size(), 32u);
    EXPECT_EQ(account->password->salt.size(), 16u);
}

// Three sessions follow each other for one user, each bought with the refresh token of the one
// before. The old session ends as soon as the new one is issued.
TEST_F(StatefulRoad, ARefreshTokenRenewsOnceAndTheRenewedSessionReplacesTheOldOne) {
    Tokens first = Guest();
    std::string user = UserOf(first);

    // All three tokens are new after a renewal, so a client must store the whole answer and not
    // just the session.
    Tokens second = SessionOf(Post("/auth/signin/refresh", {{"refreshToken", first.refreshToken}}));
    EXPECT_NE(second.session, first.session);
    EXPECT_NE(second.refreshToken, first.refreshToken);
    EXPECT_NE(second.wsToken, first.wsToken);
    EXPECT_EQ(UserOf(second), user);
    EXPECT_EQ(Data(Get("/profile/full", second.session))["profile"]["id"], user);
    ErrorOf(Get("/profile/full", first.session), 401);
    EXPECT_FALSE(m_State->IsLiveSession(first.session));

    // The spent token is refused; the new one renews (once) in its turn.
    EXPECT_EQ(ErrorOf(Post("/auth/signin/refresh", {{"refreshToken", first.refreshToken}}), 401),
              "the refresh token is unknown, spent or expired");
    Tokens third = SessionOf(Post("/auth/signin/refresh", {{"refreshToken", second.refreshToken}}));
    EXPECT_EQ(UserOf(third), user);
    // Spent and unknown tokens get the same 401. The count below stays at one, so refused renewals
    // leave no session behind either.
    ErrorOf(Post("/auth/signin/refresh", {{"refreshToken", second.refreshToken}}), 401);
    ErrorOf(Post("/auth/signin/refresh", {{"refreshToken", "not-a-token"}}), 401);
    EXPECT_EQ(m_State->LiveSessionCount(), 1u);
}

// A second guest is signed in throughout, to show that signing out touches the caller's session
// and no other.
TEST_F(StatefulRoad, SignOutEndsTheSessionAndItsRefreshToken) {
    Tokens guest = Guest();
    Tokens other = Guest();
    EXPECT_TRUE(Data(Post("/auth/signout", {}, guest.session)).is_object());
    EXPECT_FALSE(m_State->IsLiveSession(guest.session));
    EXPECT_EQ(ErrorOf(Get("/profile/full", guest.session), 401), "the session is unknown or has expired");
    ErrorOf(Get("/heroes/all", guest.session), 401);
    ErrorOf(Post("/auth/signin/refresh", {{"refreshToken", guest.refreshToken}}), 401);
    // Signing out needs a live session itself, so doing it twice gives 401 the second time.
    ErrorOf(Post("/auth/signout", {}, guest.session), 401);
    // The other player's session is untouched.
    EXPECT_TRUE(m_State->IsLiveSession(other.session));
    Data(Get("/heroes/all", other.session));
}

// Each path is asked three times: without a cookie, with an unknown session and with the right
// one. The last call shows that the refusals come from the session and not from the path.
TEST_F(StatefulRoad, EveryEndpointBehindTheCookieRefusesAMissingOrUnknownSessionWith401) {
    Tokens guest = Guest();
    for (const char* path : {"/profile/full", "/heroes/all", "/heroes/selected", "/battle-pass/info/1"}) {
        EXPECT_EQ(ErrorOf(Get(path), 401), "no session cookie") << path;
        // The first four characters are replaced and the length is kept, so the value looks well
        // formed and has to be refused by the lookup.
        ErrorOf(Get(path, "f00d" + guest.session.substr(4)), 401);
        Data(Get(path, guest.session));
    }
    // The two POST routes that change an account are refused as well, even though the second has a
    // complete form.
    ErrorOf(Post("/auth/signup/delete", {}), 401);
    ErrorOf(Post("/auth/signup/finish-initial", {{"email", "a@b.co"}, {"password", "p"}, {"nickname", "n"}}), 401);
}

// The first sign-in creates the account and says so with newUser. Another code, or the first one
// again with another nickname, then leads to the same user id.
TEST_F(StatefulRoad, GamesServicesSignInMakesTheAccountOnceAndRefusesAnInvalidCode) {
    Tokens first = SessionOf(Post("/auth/signin/google", {{"token", "standin-auth-code-1"}, {"nickname", "Player"}}));
    EXPECT_TRUE(first.newUser);
    Tokens again = SessionOf(Post("/auth/signin/google", {{"token", "standin-auth-code-2"}, {"nickname", "Player"}}));
    EXPECT_FALSE(again.newUser);
    EXPECT_EQ(UserOf(again), UserOf(first));
    EXPECT_EQ(Data(Get("/profile/full", again.session))["profile"]["nickname"], "Player");
    // Every stand-in code is the stand-in's one player: another nickname is not another account.
    Tokens renamed = SessionOf(Post("/auth/signin/google", {{"token", "standin-auth-code-1"}, {"nickname", "Rival"}}));
    EXPECT_FALSE(renamed.newUser);
    EXPECT_EQ(UserOf(renamed), UserOf(first));

    // The client sends "errorcode" when the platform gave no code.
    for (const char* code : {"errorcode", "", "standin-auth-code-"})
        EXPECT_EQ(ErrorOf(Post("/auth/signin/google", {{"token", code}, {"nickname", "Player"}}), 400),
                  "invalid_grant: the auth code is not valid")
            << code;
    // One account after six requests: neither the repeated sign-ins nor the refused ones made
    // another.
    EXPECT_EQ(m_State->AccountCount(), 1u);
}

// Registration turns the guest into an e-mail account in place: the user id stays, and so does the
// session, which goes on reading the profile afterwards.
TEST_F(StatefulRoad, AGuestFinishesItsRegistrationAndCanThenDeleteTheAccount) {
    Tokens guest = Guest();
    std::string user = UserOf(guest);
    Form form{{"email", "gus@example.com"}, {"password", "pw"}, {"nickname", "Gus"}};
    Data(Post("/auth/signup/finish-initial", form, guest.session));
    // The same form again is refused because the account is no longer a guest, which is checked
    // before the address could be reported as taken.
    EXPECT_EQ(ErrorOf(Post("/auth/signup/finish-initial", form, guest.session), 400),
              "the account is not a guest account");
    json profile = Data(Get("/profile/full", guest.session))["profile"];
    EXPECT_EQ(profile["isGuest"], false);
    EXPECT_EQ(profile["email"], "gus@example.com");
    Tokens byEmail = SessionOf(Post("/auth/signin", {{"email", "gus@example.com"}, {"password", "pw"}}));
    EXPECT_EQ(UserOf(byEmail), user);

    // Deleted through the e-mail session, the account takes the older guest session with it. Its
    // address then signs in no more than an unknown one would.
    Data(Post("/auth/signup/delete", {}, byEmail.session));
    EXPECT_FALSE(m_State->HasAccount(user));
    EXPECT_FALSE(m_State->IsLiveSession(guest.session));
    ErrorOf(Get("/profile/full", byEmail.session), 401);
    ErrorOf(Post("/auth/signin", {{"email", "gus@example.com"}, {"password", "pw"}}), 401);
}

// Unlike the other JSON answers here, this one has no envelope, so it is parsed directly and not
// with Data(). The test also checks that its two envelope members are absent.
TEST_F(StatefulRoad, RegionsAreABareObjectWhoseFlagIsServedAndWhoseAddressIsTheRoomService) {
    ClientResponse answer = Get("/regions");  // asked before sign-in: no cookie
    ASSERT_EQ(answer.status, 200) << answer.body;
    json regions = json::parse(answer.body);
    ASSERT_TRUE(regions.is_object());
    EXPECT_FALSE(regions.contains("statusCode"));
    EXPECT_FALSE(regions.contains("data"));
    ASSERT_EQ(regions["flags"].size(), 1u);
    json region = regions["flags"][0];
    EXPECT_EQ(region["ip"], "127.0.0.1");
    EXPECT_EQ(region["key"], "AR");

    std::string prefix = m_Backend.BaseUrl();
    std::string flag = region["flag"];
    // The flag is a full URL while Get() takes a path, so the base URL is cut off. The assertion
    // has to come first: with another prefix, the cut would leave a meaningless path.
    ASSERT_EQ(flag.rfind(prefix, 0), 0u) << flag;
    ClientResponse image = Get(flag.substr(prefix.size()));
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.Header("content-type"), "image/png");
    std::string error;
    // Decoding the bytes with the engine's own reader goes further than the content type, which
    // says nothing about whether the image is usable.
    std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::Decode(image.body, error);
    ASSERT_TRUE(texture) << error;
    EXPECT_GT(texture->Width(), 0);
    EXPECT_EQ(Get("/static/flags/AR.txt").status, 404);
}

// The tracks are listed in the order of their type numbers: normal is 0, gold is 1 and crypto is
// 2.
TEST_F(StatefulRoad, TheSeasonOneBattlePassListsEachTrackWithPrizesOnDistinctSteps) {
    Tokens guest = Guest();
    json season = Data(Get("/battle-pass/info/1", guest.session));
    int type = 0;
    for (const char* track : {"normal", "gold", "crypto"}) {
        ASSERT_TRUE(season.contains(track)) << track;
        EXPECT_EQ(season[track]["seassonId"], 1);
        // The counter moves on by one per track, so the order of the names in the loop is part of
        // the check.
        EXPECT_EQ(season[track]["type"], type++);
        std::set<int> steps;
        for (const json& prize : season[track]["prizes"]) {
            int step = prize["step"];
            EXPECT_TRUE(step >= 1 && step <= 150);
            // insert() reports false for a step already seen, so two prizes on one step of a track
            // fail here.
            EXPECT_TRUE(steps.insert(step).second) << track << " step " << step;
            EXPECT_GT(prize["amount"].get<int>(), 0);
            EXPECT_TRUE(prize["attributes"].is_object());
        }
        EXPECT_FALSE(steps.empty()) << track;
    }
    // Season 1, type 1: the second number picks the gold track, which arrives under "battlePass"
    // with the same content as in the full answer.
    json gold = Data(Get("/battle-pass/info/1/1", guest.session));
    EXPECT_EQ(gold["battlePass"], season["gold"]);
    EXPECT_EQ(ErrorOf(Get("/battle-pass/info/2", guest.session), 404), "no battle pass for season 2");
}

// Events are taken without a cookie and with an empty userId. The one without an event name gets
// 400 and is not stored, so two remain of three.
TEST_F(StatefulRoad, DiagnosticEventsAreRecordedInOrder) {
    Data(Post("/register-event", {{"event", "json_parsing_error"}, {"description", "1.0 - bad"}, {"userId", ""}}));
    Data(Post("/register-event", {{"event", "retry_on_connected"}, {"description", "1.0 - again"}, {"userId", "u7"}}));
    ErrorOf(Post("/register-event", {{"description", "no id"}, {"userId", "u7"}}), 400);
    std::vector<localbackend::DiagnosticEvent> events = m_State->DiagnosticEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, "json_parsing_error");
    EXPECT_EQ(events[0].description, "1.0 - bad");
    EXPECT_EQ(events[0].userId, "");
    EXPECT_EQ(events[1].event, "retry_on_connected");
    EXPECT_EQ(events[1].userId, "u7");
    m_State->ClearDiagnosticEvents();
    EXPECT_TRUE(m_State->DiagnosticEvents().empty());
}

// Each case pairs a request with the status and the exact error text it must get. Requests are
// written out by hand, because Post() would encode the form and set the content type itself.
TEST_F(StatefulRoad, BadInputGetsAnErrorEnvelopeWithAFittingStatus) {
    Tokens guest = Guest();
    struct Case {
        ClientRequest request;
        int status;
        const char* error;
    };
    const std::string form = "application/x-www-form-urlencoded";
    const std::string cookie = "session=" + guest.session;
    // The missing field is named, a JSON body is refused for its content type, and a nickname of
    // one encoded space counts as empty. An empty body without a content type is reported as a
    // missing field. A known path with the wrong method gives 404.
    std::vector<Case> cases = {
        {{"POST", "/auth/signin", {{"Content-Type", form}}, "email=a%40b.co"}, 400, "missing form field \"password\""},
        {{"POST", "/auth/signin", {{"Content-Type", "application/json"}}, R"({"email":"a@b.co","password":"x"})"},
         400,
         "the body is not application/x-www-form-urlencoded"},
        {{"POST", "/auth/signup/", {{"Content-Type", form}}, "email=not-an-address&password=p&nickname=n"},
         400,
         "\"not-an-address\" is not an e-mail address"},
        {{"POST", "/auth/signup/", {{"Content-Type", form}}, "email=a%40b.co&password=p&nickname=%20"},
         400,
         "form field \"nickname\" is empty"},
        {{"POST", "/auth/signin/refresh", {}, ""}, 400, "missing form field \"refreshToken\""},
        {{"POST", "/auth/signin/google", {{"Content-Type", form}}, "token=standin-auth-code-1"},
         400,
         "missing form field \"nickname\""},
        {{"GET", "/battle-pass/info/first", {{"cookie", cookie}}, ""},
         400,
         "season must be a decimal integer, got \"first\""},
        {{"GET", "/battle-pass/info/1/7", {{"cookie", cookie}}, ""}, 400, "type must be 0, 1 or 2"},
        {{"GET", "/auth/signin", {}, ""}, 404, "no route for GET /auth/signin"},
    };
    for (const Case& bad : cases)
        EXPECT_EQ(ErrorOf(Send(bad.request), bad.status), bad.error) << bad.request.method << " " << bad.request.target;
    // Nothing was made by the refused requests, and the server still serves.
    EXPECT_EQ(m_State->AccountCount(), 1u);
    Data(Get("/profile/full", guest.session));
}

// One socket carries the good frame and then seven bad ones, so the test also shows that an error
// answer does not close the connection.
TEST_F(StatefulRoad, TheWebSocketChannelAnswersConnectForAUsersOwnTokenAndAnErrorOtherwise) {
    Tokens guest = Guest();
    std::string user = UserOf(guest);
    WebSocketClient socket(m_Backend.Port());
    ASSERT_FALSE(socket.Connect("/"));
    // Sends one frame and waits for one answer. Keeping to this order is what lets each answer be
    // matched to its question.
    auto exchange = [&](const std::string& frame) {
        EXPECT_FALSE(socket.SendText(frame));
        WebSocketClient::Message answer = socket.Read();
        EXPECT_FALSE(answer.error) << answer.error.message();
        EXPECT_FALSE(answer.binary);
        return json::parse(answer.data, nullptr, false);
    };

    json connected =
        exchange(json{{"route", "/connect"}, {"body", {{"userId", user}, {"wsToken", guest.wsToken}}}}.dump());
    EXPECT_EQ(connected["route"], "/connect");
    ASSERT_TRUE(connected.contains("response"));
    EXPECT_EQ(connected["response"]["userId"], user);

    struct Case {
        std::string frame;
        std::string route;
    };
    // The token is valid in itself but belongs to another guest, so the server has to check it
    // against the userId in the frame and not merely find it.
    const std::string otherToken = Guest().wsToken;  // a live token, of another user
    const std::string wrongToken =
        json{{"route", "/connect"}, {"body", {{"userId", user}, {"wsToken", otherToken}}}}.dump();
    const std::string noToken = json{{"route", "/connect"}, {"body", {{"userId", user}}}}.dump();
    // An error arrives under the route "/error", with the route it concerns inside the response.
    // Text that is not JSON, or JSON that is not an object, has no route to repeat, so that member
    // is empty.
    for (const Case& refused : {Case{R"({"route":"/connect","body":{"userId":"nobody"}})", "/connect"},
                                Case{wrongToken, "/connect"}, Case{noToken, "/connect"},
                                Case{R"({"route":"/connect","body":{}})", "/connect"},
                                Case{R"({"route":"/invite-team","body":{"userId":"x"}})", "/invite-team"},
                                Case{"not json", ""}, Case{"[1,2]", ""}}) {
        json answer = exchange(refused.frame);
        EXPECT_EQ(answer["route"], "/error") << refused.frame;
        EXPECT_EQ(answer["response"]["route"], refused.route) << refused.frame;
        EXPECT_FALSE(answer["response"].value("error", "").empty()) << refused.frame;
    }
    EXPECT_FALSE(socket.Close());
}

// Options of the state itself: a custom state on a scripted backend.
TEST(StatefulSessions, AnExpiredSessionCookieGets401AndItsRefreshTokenStillRenews) {
    auto now = std::make_shared<localbackend::StateClock::time_point>(localbackend::StateClock::now());
    localbackend::StatefulOptions options;
    options.sessionLifetime = std::chrono::minutes(10);
    options.roomServiceHost = "10.0.0.5";
    auto state = std::make_shared<GameState>(options);
    // The lambda keeps its own shared pointer to the time, so the clock stays valid for as long as
    // the state does, while the test moves it through `now`.
    state->SetClock([now] { return *now; });
    LocalBackend backend;
    // Returns the state it was given, so the backend serves from the one whose clock the test
    // controls.
    EXPECT_EQ(localbackend::InstallStatefulMode(backend, state), state);
    backend.Start();
    HttpClient client(backend.Port());

    ClientResponse signUp = client.Send({"POST", "/auth/signup/guest", {}, ""});
    json data = json::parse(signUp.body)["data"];
    std::string session = data["session"];
    ClientRequest profile{"GET", "/profile/full", {{"cookie", "session=" + session}}, ""};
    // The same request is sent three times: at the start, one second before the ten minutes are
    // up, and at exactly ten minutes, when it gets 401.
    EXPECT_EQ(client.Send(profile).status, 200);
    *now += std::chrono::minutes(10) - std::chrono::seconds(1);
    EXPECT_EQ(client.Send(profile).status, 200);
    *now += std::chrono::seconds(1);
    ClientResponse expired = client.Send(profile);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(json::parse(expired.body)["statusCode"], 401);
    EXPECT_FALSE(state->IsLiveSession(session));

    // No cookie goes with the renewal: the refresh token alone identifies the user, since the
    // session has already expired.
    ClientResponse renewed = client.Send({"POST",
                                          "/auth/signin/refresh",
                                          {{"Content-Type", "application/x-www-form-urlencoded"}},
                                          "refreshToken=" + data["refreshToken"].get<std::string>()});
    EXPECT_EQ(renewed.status, 200) << renewed.body;
    EXPECT_TRUE(state->IsLiveSession(json::parse(renewed.body)["data"]["session"].get<std::string>()));
    // The region points at the configured room service.
    EXPECT_EQ(json::parse(client.Send({"GET", "/regions", {}, ""}).body)["flags"][0]["ip"], "10.0.0.5");
}

}  // namespace
}  // namespace backendtest
