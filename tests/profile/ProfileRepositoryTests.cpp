// The profile repository and its use cases end to end against the local backend: what each operation sends
// (method, path, cookie, form) and what the records hold of the backend's answer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonReadError.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "support/BackendFixture.hpp"

namespace {

using zk::APIProfileRepository;
using zk::HttpException;

// Starts each test signed in as a new guest, with a repository on a real client. A test can
// compare three views of one call: the record returned, the request the backend received and the
// backend's `state` afterwards.
class ProfileRepositoryTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &EmptyScene();
        api = &scene->CreateGameObject("API").AddComponent<zk::APIRequest>();
        repository = &scene->CreateGameObject("Repository").AddComponent<APIProfileRepository>();
        repository->_request = api;
        user = SignInGuest();
        // Counts the calls instead of setting a flag, so that a test can tell one raise from two.
        zk::APIRequest::OnInvalidSession.Add([this] { ++invalidSessions; });
    }

    // Puts the use case on an object of its own and gives it the fixture's repository. It works
    // for component types that have an `m_ProfileRepository` member.
    template <typename UseCase>
    UseCase& Make() {
        auto& useCase = scene->CreateGameObject("UseCase").AddComponent<UseCase>();
        useCase.m_ProfileRepository = repository;
        return useCase;
    }

    // The requests the client made to the game's endpoints (diagnostic posts left out).
    std::vector<localbackend::Request> Sent() const { return GameRequests(); }
    // For tests that expect exactly one request so far. A function that returns a value cannot use
    // `ASSERT_EQ`, so the count is a non-fatal check and an empty request stands in when there is
    // none; calling `front()` on an empty vector would be undefined.
    localbackend::Request Only() const {
        std::vector<localbackend::Request> sent = Sent();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? localbackend::Request{} : sent.front();
    }

    engine::Scene* scene = nullptr;
    zk::APIRequest* api = nullptr;
    APIProfileRepository* repository = nullptr;
    std::string user;
    int invalidSessions = 0;
};

TEST_F(ProfileRepositoryTest, TheOwnProfileHoldsWhatTheBackendHas) {
    // Copied before the call, so the profile is compared with what the backend held when it was
    // asked.
    const zk::ProfileHttpResponseData held = *state->Profile(user);
    zk::ProfilePtr profile = Await(Make<zk::ProfileFinder>().Execute());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->Id(), user);
    EXPECT_EQ(profile->UserId(), user);
    EXPECT_EQ(profile->Nickname(), held.profile.nickname);
    EXPECT_EQ(profile->Tag(), held.profile.tag);
    EXPECT_EQ(profile->Level(), 1);
    EXPECT_TRUE(profile->IsNew());
    EXPECT_TRUE(profile->IsGuest());
    EXPECT_DOUBLE_EQ(profile->Wallet()->Balances()->Gems(), held.profile.wallet.balances.gems);
    EXPECT_EQ(profile->League().LeagueId(), -1);
    ASSERT_EQ(profile->BattlePassSeassons().size(), 1u);
    EXPECT_EQ(profile->Avatar()->AvatarId(), "0");
    // The avatar image is an address on the backend.
    EXPECT_EQ(profile->Avatar()->Image(), backend.BaseUrl() + "/static/avatars/0.png");
    const localbackend::Request sent = Only();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/profile/full");
    EXPECT_EQ(sent.Cookie("session"), session);
}

TEST_F(ProfileRepositoryTest, AnotherPlayersCardCarriesTheirLoadout) {
    // Signed up on the backend's state, so the client stays signed in as `user` and the card is
    // really that of someone else.
    const std::string other = state->SignUpGuest().tokens.userId;
    std::shared_ptr<zk::PlayerProfile> card = Await(Make<zk::PlayerProfileFinder>().Execute(other));
    ASSERT_TRUE(card);
    const localbackend::SelectedHeroesData loadout = *state->SelectedHeroes(other);
    EXPECT_EQ(card->Nickname(), state->Profile(other)->profile.nickname);
    EXPECT_EQ(card->Character()->Id(), loadout.character.id);
    // The slot names differ: the backend's `weapon` is the card's `Primary`.
    EXPECT_EQ(card->Primary()->Id(), loadout.weapon.id);
    EXPECT_EQ(card->Secondary()->Id(), loadout.secondary.id);
    EXPECT_EQ(card->Complement()->Id(), loadout.complement.id);
    EXPECT_EQ(Only().path, "/profile/player/" + other);
}

// Sent raw, the slash in this id would open a new path segment, `?` would start a query and `#` a
// fragment. Encoded, they become `%2F`, `%3F` and `%23`, and `=` becomes `%3D`, while the dots
// stay as they are.
TEST_F(ProfileRepositoryTest, AUserIdIsSentAsOneEncodedPathSegment) {
    try {
        (void)Await(repository->GetPlayerProfile("../full?x=1#y"));
        FAIL() << "found a player that does not exist";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 404);
    }
    // `target` is compared because it keeps the escapes as they were sent.
    EXPECT_EQ(Only().target, "/profile/player/..%2Ffull%3Fx%3D1%23y");
}

TEST_F(ProfileRepositoryTest, ANicknameWithSlashAndQuestionMarkReachesTheEndpointAsOneSegment) {
    Await(Make<zk::ProfileNicknameChanger>().Execute("Ace/of?Spades &co"));
    const localbackend::Request sent = Only();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.target, "/profile/nickname/Ace%2Fof%3FSpades%20%26co");
    // The name travels in the path; the body of the PUT is just the word `empty`.
    EXPECT_EQ(sent.body, "empty");
    // The backend decodes the segment back to the full name, so nothing was cut off at the slash,
    // the question mark or the ampersand.
    EXPECT_EQ(state->Profile(user)->profile.nickname, "Ace/of?Spades &co");
}

// 40 letters are over the backend's limit. The status and the backend's own error text must both
// reach the caller through the exception.
TEST_F(ProfileRepositoryTest, ARefusedNicknameFailsWithTheBackendsError) {
    try {
        Await(repository->ChangeNickname(std::string(40, 'n')));
        FAIL() << "a too long nickname was taken";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 400);
        EXPECT_EQ(e.Error(), "the nickname is too long");
    }
}

TEST_F(ProfileRepositoryTest, AvatarPagesAndTheChosenAvatar) {
    auto& finder = Make<zk::AvatarsFinder>();
    std::shared_ptr<zk::ProfileAvatarCollection> first = Await(finder.Execute(0));
    ASSERT_EQ(first->Avatars().size(), 4u);
    EXPECT_EQ(first->Avatars()[1]->AvatarId(), "1");
    EXPECT_EQ(first->Avatars()[1]->Image(), backend.BaseUrl() + "/static/avatars/1.png");
    EXPECT_TRUE(Await(finder.Execute(7))->Avatars().empty());  // past the last page

    Await(Make<zk::AvatarSelector>().Execute(first->Avatars()[2]));
    // The chosen avatar's id must land in the avatar record and leave the profile's id alone.
    EXPECT_EQ(state->Profile(user)->profile.id, user);
    EXPECT_EQ(state->Profile(user)->avatar.id, "2");
    std::vector<localbackend::Request> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].target, "/profile/avatars/0");
    EXPECT_EQ(sent[1].target, "/profile/avatars/7");
    EXPECT_EQ(sent[2].method, "PUT");
    // The last segment is the id of the avatar passed in, "2" for the third on the page. In the
    // two GET requests above, the same place holds the page number.
    EXPECT_EQ(sent[2].target, "/profile/avatars/2");
}

// `data` is there but has no avatar list. That reads as no avatars, so a caller gets a collection
// to walk through and not an exception.
TEST_F(ProfileRepositoryTest, AnAvatarAnswerWithoutAvatarsIsAnEmptyCollection) {
    backend.Script("GET", "/profile/avatars/:page", {200, R"({"data":{}})"});
    EXPECT_TRUE(Await(repository->Avatars(0))->Avatars().empty());
}

// Switched on first and off second, so the final false comes from the backend reading `False` and
// not from a value that was never changed.
TEST_F(ProfileRepositoryTest, TheRewardProgramIsSentAsCapitalisedTrueOrFalse) {
    auto& changer = Make<zk::CryptoProgramChanger>();
    Await(changer.Execute(true));
    EXPECT_TRUE(state->Profile(user)->profile.cryptoProgram);
    Await(changer.Execute(false));
    EXPECT_FALSE(state->Profile(user)->profile.cryptoProgram);
    std::vector<localbackend::Request> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, "/profile/reward-program");
    EXPECT_EQ(sent[0].body, "enabled=True");
    EXPECT_EQ(sent[1].body, "enabled=False");
}

TEST_F(ProfileRepositoryTest, TheMessagingTokenGoesWithItsLanguageOrNotAtAll) {
    Await(repository->SaveMessagingToken(std::string("tok:1/2"), std::string("es")));
    // The colon and the slash of the token are form-encoded as `%3A` and `%2F`. `Only()` has to be
    // called here, while there is just one request.
    EXPECT_EQ(Only().body, "token=tok%3A1%2F2&language=es");  // the fields in this order
    std::optional<localbackend::MessagingToken> saved = state->MessagingTokenOf(user);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->token, "tok:1/2");
    EXPECT_EQ(saved->language, "es");

    // With either half missing the call ends without an exception and without a request, so the
    // count stays at 1.
    Await(repository->SaveMessagingToken(std::string("t"), std::nullopt));
    Await(repository->SaveMessagingToken(std::nullopt, std::string("en")));
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(ProfileRepositoryTest, AnEmailChangeIsAskedForAnEmailAccountAndRefusedForAGuest) {
    try {
        Await(Make<zk::ChangeEmailRequester>().Execute());
        FAIL() << "a guest has no e-mail to change";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 400);
    }
    // A fatal check, because the sign-in on the next line needs this account.
    ASSERT_EQ(state->SignUpWithEmail("ann@example.com", "pw-123456", "Ann"), localbackend::Refusal::None);
    localbackend::SignInResult ann = state->SignInWithEmail("ann@example.com", "pw-123456");
    // The cookie is shared by the class, so replacing it makes the same repository act for Ann.
    // The guest's refused call is request 0, hers is request 1.
    zk::APIRequest::m_Cookie = "session=" + ann.tokens.session;
    Await(repository->RequestChangeEmail());
    EXPECT_EQ(state->EmailChangeRequests(ann.tokens.userId), 1);
    std::vector<localbackend::Request> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].method, "POST");
    EXPECT_EQ(sent[1].path, "/profile/request-change-email");
    EXPECT_EQ(sent[1].Cookie("session"), ann.tokens.session);
}

TEST_F(ProfileRepositoryTest, AForgottenPasswordIsAskedByEmail) {
    ASSERT_EQ(state->SignUpWithEmail("bo@example.com", "pw-123456", "Bo"), localbackend::Refusal::None);
    auto& requester = Make<zk::ForgotPasswordRequester>();
    Await(requester.Execute(std::string("bo@example.com")));
    Await(requester.Execute(std::string("nobody@example.com")));  // the same answer for an unknown e-mail
    // The list holds just the known address although both calls succeeded: the caller is not told
    // whether an e-mail has an account.
    EXPECT_EQ(state->PasswordResetRequests(), std::vector<std::string>{"bo@example.com"});
    EXPECT_EQ(Sent().at(0).form.at("email"), "bo@example.com");
}

TEST_F(ProfileRepositoryTest, AForgottenPasswordWithoutEmailIsReportedAndSendsNothing) {
    EXPECT_THROW(Await(repository->ForgotPassword(std::nullopt)), std::invalid_argument);
    // The report may reach the backend after the exception has reached the test, so the test waits
    // for it before reading the first event.
    ASSERT_TRUE(UntilIo([&] { return !state->DiagnosticEvents().empty(); }));
    const localbackend::DiagnosticEvent event = state->DiagnosticEvents().front();
    EXPECT_EQ(event.event, "forgot_password_email_null");
    EXPECT_EQ(event.description, "2.4.3 - Email or forgot password is null");
    // `Sent()` leaves out diagnostic posts, so it stays empty although the report itself went over
    // the network.
    EXPECT_TRUE(Sent().empty());
}

// The count is followed through four refused calls: reading the profile raises the event (1), the
// two PUT calls for nickname and avatar fail without it (still 1), and the POST for the reward
// program raises it again (2). A caller of the PUT operations therefore learns of an expired
// session from the exception alone.
TEST_F(ProfileRepositoryTest, A401OnAGetRaisesTheEventOnceAndOnAPutOnlyFails) {
    zk::APIRequest::m_Cookie = "session=expired";
    EXPECT_THROW((void)Await(repository->Profile()), HttpException);
    EXPECT_EQ(invalidSessions, 1);
    EXPECT_THROW(Await(repository->ChangeNickname("x")), HttpException);
    EXPECT_THROW(Await(repository->ChangeAvatar(std::make_shared<zk::ProfileAvatar>("", "1"))), HttpException);
    EXPECT_EQ(invalidSessions, 1);
    EXPECT_THROW(Await(repository->ChangeCryptoProgram(true)), HttpException);
    EXPECT_EQ(invalidSessions, 2);
}

struct BadProfile {
    const char* name;
    std::string body;
    // True when the body already fails in the JSON reader, false when the call is expected to
    // throw `MalformedAnswer`.
    bool readerError;
};

class BadProfileAnswer : public ProfileRepositoryTest, public testing::WithParamInterface<BadProfile> {};

TEST_P(BadProfileAnswer, FailsTheOperationAndLeavesTheRepositoryUsable) {
    backend.Script("GET", "/profile/full", {200, GetParam().body});
    if (GetParam().readerError) {
        EXPECT_THROW((void)Await(repository->Profile()), engine::json::JsonReadError);
    } else {
        EXPECT_THROW((void)Await(repository->Profile()), zk::MalformedAnswer);
    }
    // The scripted answer stays in force until it is removed. The real answer that follows shows
    // that a failed read leaves the repository and the session working.
    backend.Unscript("GET", "/profile/full");
    EXPECT_EQ(Await(repository->Profile())->Id(), user);
}

// Just the empty body counts as a malformed answer. Text that is not JSON, and values of the wrong
// type however deeply nested, fail in the reader.
const BadProfile kBadProfiles[] = {
    {"Empty", "", false},
    {"NotJson", "Service Unavailable", true},
    {"LevelAsText", R"({"data":{"profile":{"level":"ten"}}})", true},
    {"GemsAsText", R"({"data":{"profile":{"wallet":{"balances":{"gems":"lots"}}}}})", true},
    {"SeasonsNotAList", R"({"data":{"profile":{"battlePassSeassons":{"seassonId":1}}}})", true},
};

INSTANTIATE_TEST_SUITE_P(Profile, BadProfileAnswer, testing::ValuesIn(kBadProfiles),
                         [](const testing::TestParamInfo<BadProfile>& row) { return std::string(row.param.name); });

// The JSON is well formed and fits the record, so the reader accepts it; the failure comes later,
// when the hero is built. One incomplete hero fails the whole card, and the hero's own exception
// type reaches the caller unchanged.
TEST_F(ProfileRepositoryTest, ACardWithAnIncompleteHeroFailsLikeTheConversion) {
    backend.Script("GET", "/profile/player/:id",
                   {200, R"({"data":{"nickname":"Zed","character":{"id":"c","skin":{"serie":"x1"}}}})"});
    EXPECT_THROW((void)Await(repository->GetPlayerProfile("p")), zk::Zentrik::MalformedHeroRecord);
}

TEST_F(ProfileRepositoryTest, UseCasesWithoutARepositoryAndARepositoryWithoutAClientFail) {
    // Added directly and not through `Make()`, which would have set the repository.
    auto& finder = scene->CreateGameObject("Bare").AddComponent<zk::ProfileFinder>();
    EXPECT_THROW((void)Await(finder.Execute()), zk::UnsetReference);
    repository->_request = nullptr;
    EXPECT_THROW((void)Await(repository->Profile()), zk::UnsetReference);
    // The client is still unset here, yet the exception is the one for a bad argument, so the
    // avatar is checked before the client is needed.
    EXPECT_THROW(Await(repository->ChangeAvatar(nullptr)), std::invalid_argument);
}

}  // namespace
