// The accounts backend end to end against the local backend: what each "/auth/" operation sends and what the
// session holds, the typed refusals of the e-mail sign-in, the reports of a sign-in without its inputs or
// tokens, the typed password forgotten once sent, account deletion that reports its failure; the
// registration records and the e-mail check.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/AuthenticationRepository.hpp"
#include "backend/EmailInputValidator.hpp"
#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/device/Guid.hpp"
#include "engine/device/Random.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "localbackend/ClosedPort.hpp"
#include "support/BackendFixture.hpp"

namespace {

using zk::Authentication;
using zk::Registration;
using zk::Session;

class AccountsTest : public testsupport::BackendFixture {
protected:
    // Wires by hand the references the components need. The repository must exist before the first
    // Make call, since Make copies the repository pointer into each use case it creates.
    void SetUp() override {
        BackendFixture::SetUp();
        engine::Scene& scene = EmptyScene();
        auto& api = scene.CreateGameObject("API").AddComponent<zk::APIRequest>();
        repository = &scene.CreateGameObject("Repository").AddComponent<zk::APIAuthenticationRepository>();
        repository->_request = &api;
        engine::GameObject& cases = scene.CreateGameObject("UseCases");
        authenticator = &Make<zk::UserAuthenticator>(cases);
        registrar = &Make<zk::UserRegistrar>(cases);
        finisher = &Make<zk::FinishGuestRegistrar>(cases);
        guest = &Make<zk::GuestRegistrar>(cases);
        google = &Make<zk::GoogleRegistrar>(cases);
        refresher = &Make<zk::SessionRefresher>(cases);
        deleter = &Make<zk::UserDeleter>(cases);
        zk::APIRequest::OnInvalidSession.Add([this] { ++invalidSessions; });
    }

    template <typename UseCase>
    UseCase& Make(engine::GameObject& object) {
        auto& useCase = object.AddComponent<UseCase>();
        useCase.m_AuthenticationRepository = repository;
        return useCase;
    }

    // Leaves out the diagnostic posts: the test of missing inputs sees four events arrive and
    // still expects this list to be empty.
    std::vector<localbackend::Request> Sent() const { return GameRequests(); }

    // The diagnostic events' ids once `count` have arrived, sorted: each is a post of its own, so they may
    // arrive in any order.
    std::vector<std::string> Events(std::size_t count) {
        // Waits for at least this many. Extra events are returned too, so a caller that compares
        // the whole list also notices a report it did not expect.
        EXPECT_TRUE(UntilIo([&] { return state->DiagnosticEvents().size() >= count; }));
        std::vector<std::string> ids;
        for (const auto& event : state->DiagnosticEvents()) ids.push_back(event.event);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Creates the account over HTTP, so the sign-up is the first entry in Sent() for the tests
    // that call this.
    void RegisterAnn() {
        Await(registrar->Execute(std::make_shared<Registration>("ann@example.com", "s3cret pass", "s3cret pass", "Ann")));
    }

    // This and the pointers below refer to components owned by the scene. A test may clear the
    // references inside them to see how a use case fails.
    zk::APIAuthenticationRepository* repository = nullptr;
    zk::UserAuthenticator* authenticator = nullptr;
    zk::UserRegistrar* registrar = nullptr;
    zk::FinishGuestRegistrar* finisher = nullptr;
    zk::GuestRegistrar* guest = nullptr;
    zk::GoogleRegistrar* google = nullptr;
    zk::SessionRefresher* refresher = nullptr;
    zk::UserDeleter* deleter = nullptr;
    int invalidSessions = 0;
};

TEST_F(AccountsTest, AGuestSignUpPostsNoFieldsAndGivesALiveSession) {
    std::shared_ptr<Session> session = Await(guest->Execute());
    // The local session is the returned record and hides the fixture's token of the same name.
    EXPECT_TRUE(state->IsLiveSession(session->Value()));
    EXPECT_FALSE(session->Ws().empty());
    EXPECT_FALSE(session->Refresh().empty());
    EXPECT_FALSE(session->NewUser());
    const std::vector<localbackend::Request> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, "POST /auth/signup/guest");
    EXPECT_TRUE(sent[0].form.empty());
    // The header is sent even when there is no token yet, with an empty value.
    EXPECT_EQ(sent[0].Header("cookie"), "session=");
}

TEST_F(AccountsTest, RegisterThenSignInSendsTheFormsAndForgetsTheTypedPassword) {
    RegisterAnn();
    // A separate record with the same credentials, kept under the shared key. It is never passed
    // to Execute, so the check on it below shows that the shared copy is cleared as well as the
    // argument.
    auto kept = std::make_shared<Authentication>("ann@example.com", "s3cret pass", false);
    zk::SharedData<Authentication>::Instance().Store(zk::SharedDataKeys::Authentication, kept);
    auto typed = std::make_shared<Authentication>("ann@example.com", "s3cret pass", "founder", true);

    // Not awaited yet: both passwords are already gone when Execute returns. The form must have
    // taken its copy before that, since the request checked at the end still carries the password.
    engine::Task<std::shared_ptr<Session>> signingIn = authenticator->Execute(typed);
    // Sent: neither the record nor the one kept under "authentication" holds the password any more.
    EXPECT_FALSE(typed->Password());
    EXPECT_FALSE(kept->Password());
    EXPECT_EQ(typed->Email(), std::optional<std::string>("ann@example.com"));
    EXPECT_TRUE(typed->Remember());
    std::shared_ptr<Session> session = Await(signingIn);
    EXPECT_TRUE(state->IsLiveSession(session->Value()));

    const std::vector<localbackend::Request> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/auth/signup/");  // the trailing slash
    EXPECT_EQ(sent[0].form.at("email"), "ann@example.com");
    EXPECT_EQ(sent[0].form.at("password"), "s3cret pass");
    EXPECT_EQ(sent[0].form.at("nickname"), "Ann");
    EXPECT_EQ(sent[1].target, "/auth/signin");
    // Just the e-mail and the password.
    EXPECT_EQ(sent[1].form.size(), 2u);  // the founder id is not sent
    EXPECT_EQ(sent[1].form.at("password"), "s3cret pass");
}

TEST_F(AccountsTest, AWrongPasswordIsInvalidCredentialsAndRenewsNoSession) {
    RegisterAnn();
    SignInGuest();  // someone's stored session, which must stay
    EXPECT_THROW((void)Await(authenticator->Execute(std::make_shared<Authentication>("ann@example.com", "wrong", false))),
                 zk::InvalidCredentials);
    EXPECT_EQ(invalidSessions, 0);
    // The refused sign-in neither ends the guest's session on the backend nor raises the event
    // that would have it renewed.
    EXPECT_TRUE(state->IsLiveSession(session));
}

struct RefusalCase {
    const char* name;
    int status;
    const char* body;
};

class SignInRefusal : public AccountsTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SignInRefusal, BecomesTheTypedFailureOrStaysTheHttpException) {
    // The script takes the place of the backend's own sign-in, so each status can be produced
    // without preparing an account for it.
    backend.Script("POST", "/auth/signin", {GetParam().status, GetParam().body});
    auto task = authenticator->Execute(std::make_shared<Authentication>("a@b.cd", "pw", false));
    // The status picks the expected type: 401 and 402 have failures of their own, and any other
    // status added to the table is expected to stay an HttpException with that number.
    switch (GetParam().status) {
        case 401:
            EXPECT_THROW((void)Await(task), zk::InvalidCredentials);
            break;
        case 402:
            try {
                (void)Await(task);
                FAIL() << "a banned account signed in";
            } catch (const zk::UserBanned& banned) {
                // The reason comes from data.error, "cheating", and not from the body's message,
                // "banned".
                EXPECT_EQ(banned.Message(), "cheating");
            }
            break;
        default:
            try {
                (void)Await(task);
                FAIL() << "did not fail";
            } catch (const zk::HttpException& e) {
                EXPECT_EQ(e.StatusCode(), GetParam().status);
            }
    }
    // Holds for the 401 row as well, because the path lies under "/auth/".
    EXPECT_EQ(invalidSessions, 0);
}

const RefusalCase kRefusals[] = {
    {"Unauthorized", 401, R"({"statusCode":401,"message":"no","data":{"error":"bad"}})"},
    {"Banned", 402, R"({"statusCode":402,"message":"banned","data":{"error":"cheating"}})"},
    {"ServerError", 500, R"({"statusCode":500,"message":"down"})"},
};

INSTANTIATE_TEST_SUITE_P(Accounts, SignInRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

TEST_F(AccountsTest, ASignInWithoutItsInputsIsReportedAndSendsNothing) {
    // Three calls give four reports. The null record gives one, the record with neither input
    // gives two, since the password is still checked after the missing e-mail, and the record
    // without a password gives one. That is why the password id appears twice below.
    EXPECT_THROW((void)Await(authenticator->Execute(nullptr)), std::invalid_argument);
    EXPECT_THROW((void)Await(authenticator->Execute(std::make_shared<Authentication>(std::nullopt, std::nullopt, false))),
                 std::invalid_argument);
    EXPECT_THROW((void)Await(authenticator->Execute(std::make_shared<Authentication>("a@b.cd", std::nullopt, false))),
                 std::invalid_argument);
    EXPECT_EQ(Events(4), (std::vector<std::string>{"authentication_email_object_null", "authentication_object_null",
                                                   "authentication_password_object_null",
                                                   "authentication_password_object_null"}));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AccountsTest, ASignInAnswerWithoutATokenIsReportedAndTheTokenReadsEmpty) {
    // The wsToken is absent and the refreshToken is an explicit null. Both are treated alike: the
    // sign-in succeeds, the token reads as an empty string and one event reports it.
    backend.Script("POST", "/auth/signin", {200, R"({"data":{"session":"s1","refreshToken":null}})"});
    std::shared_ptr<Session> session =
        Await(authenticator->Execute(std::make_shared<Authentication>("a@b.cd", "pw", false)));
    EXPECT_EQ(session->Value(), "s1");
    EXPECT_EQ(session->Ws(), "");
    EXPECT_EQ(session->Refresh(), "");
    EXPECT_EQ(Events(2), (std::vector<std::string>{"response_data_refreshToken_on_authenticate_null",
                                                   "response_data_wstoken_on_authenticate_null"}));

    // Replaces the script above. Without a data object there is no session to return, so this
    // answer fails the sign-in, unlike a single missing token.
    backend.Script("POST", "/auth/signin", {200, R"({"statusCode":200})"});
    EXPECT_THROW((void)Await(authenticator->Execute(std::make_shared<Authentication>("a@b.cd", "pw", false))),
                 zk::MalformedAnswer);
    // The two events from the first sign-in are still in the list, so the new one is searched for
    // instead of comparing the whole list.
    const std::vector<std::string> events = Events(3);
    EXPECT_NE(std::find(events.begin(), events.end(), "response_data_on_authenticate_null"), events.end());
}

TEST_F(AccountsTest, ARefreshTokenRenewsOnceAndThen401StaysAnHttpException) {
    // Signs up directly in the backend's state, without HTTP, so the first entry in Sent() is the
    // renewal.
    localbackend::SignInResult signedIn = state->SignUpGuest();
    std::shared_ptr<Session> renewed = Await(refresher->Execute(signedIn.tokens.refreshToken));
    EXPECT_TRUE(state->IsLiveSession(renewed->Value()));
    // A renewal replaces the session: the old token stops working as soon as the new one is
    // issued.
    EXPECT_FALSE(state->IsLiveSession(signedIn.tokens.session));
    EXPECT_EQ(Sent().front().form.at("refreshToken"), signedIn.tokens.refreshToken);
    try {
        (void)Await(refresher->Execute(signedIn.tokens.refreshToken));
        FAIL() << "a spent refresh token renewed";
    } catch (const zk::InvalidCredentials&) {
        // Handlers are tried in order, so this one stands before HttpException to make sure the
        // more specific failure is noticed. A 401 means a wrong password only for the e-mail
        // sign-in; here it means a spent token.
        FAIL() << "a refused renewal is not a refused password";
    } catch (const zk::HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 401);
    }
    EXPECT_EQ(invalidSessions, 0);
}

TEST_F(AccountsTest, OnlyTheGamesServicesSignInSaysTheAccountIsNew) {
    // Each sign-in uses its own auth code, yet the second one finds the account that the first
    // created, so only the first reports a new user.
    std::shared_ptr<Session> first = Await(google->Execute("standin-auth-code-1", "Nik"));
    std::shared_ptr<Session> again = Await(google->Execute("standin-auth-code-2", "Nik"));
    EXPECT_TRUE(first->NewUser());
    EXPECT_FALSE(again->NewUser());
    EXPECT_EQ(Sent().front().form.at("token"), "standin-auth-code-1");
    EXPECT_EQ(Sent().front().form.at("nickname"), "Nik");
    try {
        (void)Await(google->Execute("errorcode", "Nik"));
        // The local backend answers this particular code with a 400.
        FAIL() << "a bad auth code signed in";
    } catch (const zk::HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 400);
    }
}

TEST_F(AccountsTest, FinishTurnsTheSignedInGuestIntoAnEmailAccount) {
    const std::string user = SignInGuest();
    Await(finisher->Execute(std::make_shared<Registration>("bo@example.com", "pw12345", "pw12345", "Bo")));
    // Looked up by the guest's own user id, which shows that the existing account gained the
    // e-mail address and no second one was created.
    EXPECT_EQ(state->AccountOf(user)->email, "bo@example.com");
    EXPECT_EQ(Sent().front().target, "/auth/signup/finish-initial");
    // The guest's session cookie is what tells the backend which account to finish; the form does
    // not have to name it.
    EXPECT_EQ(Sent().front().Cookie("session"), session);
    // A null record is refused with the same exception type as in the sign-in.
    EXPECT_THROW(Await(finisher->Execute(nullptr)), std::invalid_argument);
}

TEST_F(AccountsTest, DeleteRemovesTheAccountAndItsFailuresReachTheCaller) {
    const std::string user = SignInGuest();
    // Execute gives no value, so an exception from Await is the only sign of a failed deletion.
    Await(deleter->Execute());
    EXPECT_FALSE(state->HasAccount(user));
    EXPECT_EQ(Sent().front().target, "/auth/signup/delete");
    // The session is gone with the account: a second delete is refused, and says so.
    EXPECT_THROW(Await(deleter->Execute()), zk::HttpException);
    localbackend::ClosedPort closed;
    // From here nothing listens at the address, so the failure changes from an answered refusal,
    // HttpException, to RequestFailed.
    zk::ZentrikEnvironment::Use({closed.BaseUrl(), "", "", ""});
    EXPECT_THROW(Await(deleter->Execute()), zk::RequestFailed);
}

TEST_F(AccountsTest, AMissingRepositoryFailsTheUseCase) {
    deleter->m_AuthenticationRepository = nullptr;
    EXPECT_THROW(Await(deleter->Execute()), zk::UnsetReference);
    // The guest use case still has its repository, so this failure comes from one level further
    // down, where the repository finds no request component.
    repository->_request = nullptr;
    EXPECT_THROW((void)Await(guest->Execute()), zk::UnsetReference);
}

// ---- Records.

TEST(RegistrationTest, TheComparingFormRefusesDifferentPasswordsAndThePlainFormDoesNotCompare) {
    EXPECT_THROW(Registration("u", "a@b.cd", "one", "two", "N"), zk::PasswordNotMatch);
    // The trailing space counts: the passwords are compared exactly, without trimming.
    EXPECT_THROW(Registration("u", "a@b.cd", "one", "one ", "N"), zk::PasswordNotMatch);
    // The form without a user id keeps both passwords as given, so a caller that needs them to
    // match must compare them itself.
    Registration plain("a@b.cd", "one", "two", "N");
    EXPECT_EQ(plain.UserId(), "");
    EXPECT_EQ(plain.RepeatPassword(), "two");
}

TEST(RegistrationTest, AGuestHasItsOwnRandomPasswordAndANumberedNickname) {
    // The values are random, so many rounds are run to give a wrong range or a repeated value a
    // fair chance to show.
    for (int i = 0; i < 300; ++i) {
        const Registration made = Registration::Guest();
        EXPECT_TRUE(engine::Guid::IsGuid(made.UserId()));
        EXPECT_TRUE(engine::Guid::IsGuid(made.Password()));
        EXPECT_NE(made.Password(), made.UserId());  // never derived from the public user id
        EXPECT_EQ(made.RepeatPassword(), made.Password());
        EXPECT_EQ(made.Email(), made.UserId() + "@" + Registration::guestMailDomain);
        // The generated address has to pass the same check as a typed one.
        EXPECT_TRUE(zk::EmailInputValidator::IsEmail(made.Email()));
        // A result of 0 means that the nickname starts with "guest". The number follows after
        // those five characters, so "guest1234" gives 1234, and stoi throws if no digits come
        // next.
        ASSERT_EQ(made.Nickname().rfind("guest", 0), 0u);
        const int number = std::stoi(made.Nickname().substr(5));
        EXPECT_GE(number, 1000);
        EXPECT_LE(number, 9998);
    }
}

// The expression of the e-mail check, as the forms have always used it.
const std::regex kExpression(
    R"(^(([^<>()[\]\\.,;:\s@"]+(\.[^<>()[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z0-9-]+\.)+[a-zA-Z]{2,}))$)");

TEST(EmailInputValidatorTest, AcceptsExactlyWhatTheExpressionAccepts) {
    struct Case {
        std::string text;
        bool email;
    };
    // A few limits worth knowing: the last label needs at least two letters, so ".c" and ".c0m"
    // fail; an address in brackets needs four groups of one to three digits, whose values are not
    // checked; a quoted name may hold spaces and "@" but must not be empty or contain a line
    // break. Bytes outside ASCII pass in the name.
    const Case cases[] = {
        {"ann.lee@example.co", true},
        {"ann@[10.0.0.1]", true},
        {"\"ann lee\"@example.com", true},
        {"ann@my-host.example.org", true},
        {"a@b.cd", true},
        {"\"a@b\"@c.de", true},
        {"ann..lee@example.com", false},
        {"ann@example", false},
        {"ann@example.c", false},
        {"ann@example.c0m", false},
        {"ann lee@example.com", false},
        {"", false},
        {"@example.com", false},
        {".ann@example.com", false},
        {"ann.@example.com", false},
        {"ann@.example.com", false},
        {"ann@example..com", false},
        {"ann@[10.0.0.1000]", false},
        {"ann@[10.0.0]", false},
        {"ann@[1.2.3.4.5]", false},
        {"\"\"@example.com", false},
        {"\"a\nb\"@example.com", false},
        {"ann@exa_mple.com", false},
        {"ann@example.com ", false},
        {"a\tb@example.com", false},
        {"ann@b@example.com", false},
        {"\xC3\xA1nn@example.com", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zk::EmailInputValidator::IsEmail(c.text), c.email) << c.text;
        // The expression is held to the same table, so a wrong row shows up as a disagreement here
        // instead of quietly redefining the rule.
        EXPECT_EQ(std::regex_match(c.text, kExpression), c.email) << "the expression disagrees on " << c.text;
    }
}

TEST(EmailInputValidatorTest, AgreesWithTheExpressionOnRandomTextsAndTakesHugeOnesInStride) {
    // Mostly characters with a role in the rule, so short random texts often come close to the
    // border between valid and invalid.
    const std::string alphabet = "ab.@\"[]0-9 \\,x";
    // A fixed seed gives the same texts on each run, so a disagreement can be reproduced.
    engine::Random::SetSeed(7);
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // The upper bound is exclusive, as the indexing below also requires, so lengths run from 0
        // to 13 and the empty text is included.
        const int length = engine::Random::Range(0, 14);
        for (int j = 0; j < length; ++j)
            text += alphabet[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(alphabet.size())))];
        ASSERT_EQ(zk::EmailInputValidator::IsEmail(text), std::regex_match(text, kExpression)) << text;
    }
    // The name is 1,048,576 characters long. Only the validator sees it: common std::regex
    // implementations recurse as they match and can exhaust the stack on a text of this size.
    const std::string huge = std::string(1 << 20, 'a') + "@example.com";
    EXPECT_TRUE(zk::EmailInputValidator::IsEmail(huge));
    EXPECT_FALSE(zk::EmailInputValidator::IsEmail(std::string(1 << 20, '.')));
}

}  // namespace
