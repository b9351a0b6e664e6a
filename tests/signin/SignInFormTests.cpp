// The sign-in scene's forms and the lobby's sign-out as a player uses them, against the local backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/PreferenceKeys.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/LanguageController.hpp"
#include "localbackend/Response.hpp"
#include "signin/RoadFixture.hpp"

namespace {

namespace keys = zk::PreferenceKeys;

// Adds a history of scene loads to the fixture. Active() tells the present scene alone, so a scene
// loaded twice, or one that has come and gone, can be proved through this list.
class SignInFormTest : public testsupport::RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        // The scene manager is used after the base SetUp has run, and before the first scene of
        // the case is loaded, so the list starts with the start-up scene.
        Scenes().SceneLoaded.Add([this](engine::Scene& scene, engine::LoadSceneMode) { loads.push_back(scene.Name()); });
    }
    void ToAuth() {
        // A finished first run and a region, but no session: the start-up goes past "Initial", and
        // "Auth" has nothing to sign in with by itself, so its forms can be used.
        engine::Preferences::SetInt("has_initial", 1);
        engine::Preferences::SetString(keys::Server, "127.0.0.1");
        engine::Preferences::SetString(keys::Region, "local");
        StartUp();
        ASSERT_TRUE(UntilScene("Auth"));
    }
    // The new-account form's three steps.
    void Register(const std::string& email, const std::string& password, const std::string& repeat) {
        // No frame is stepped between these actions, so each click must show the next step within
        // the call. The helper returns once the form is sent; the caller waits for the outcome.
        ASSERT_TRUE(Click("Canvas/Modes/Register"));
        ASSERT_TRUE(Type("Canvas/Register/Step1/Email", email));
        ASSERT_TRUE(Click("Canvas/Register/Next"));
        ASSERT_TRUE(Type("Canvas/Register/Step2/Password", password));
        ASSERT_TRUE(Type("Canvas/Register/Step2/RepeatPassword", repeat));
        ASSERT_TRUE(Click("Canvas/Register/Next"));
        ASSERT_TRUE(Type("Canvas/Register/Step3/Nickname", "Ada"));
        ASSERT_TRUE(Click("Canvas/Register/Next"));
    }
    [[nodiscard]] int Loads(const std::string& scene) const {
        int n = 0;
        for (const std::string& name : loads) n += name == scene;
        return n;
    }
    // Counts what the client reported to analytics, which is separate from the sign-up requests
    // the backend received.
    [[nodiscard]] int Registrations() const {
        int n = 0;
        for (const auto& e : analytics->Events()) n += e.name == "user_registration";
        return n;
    }

    std::vector<std::string> loads;
};

TEST_F(SignInFormTest, DifferentPasswordsShowTheAdviceAndSendNothing) {
    ToAuth();
    Register("ada@example.com", "secret-1", "secret-2");
    EXPECT_TRUE(Shown("Canvas/Register/PasswordNotMatch"));
    IoSeconds(1);
    EXPECT_EQ(RequestsTo("/auth/signup/"), 0) << "an account nobody could sign in to is never made";
    EXPECT_EQ(Registrations(), 0);
    EXPECT_EQ(Active(), "Auth");

    // The passwords' step is shown again, so the typo can be mended.
    EXPECT_TRUE(Shown("Canvas/Register/Step2"));
    EXPECT_FALSE(Shown("Canvas/Register/Step3"));
    // The repeated password alone is typed again. The first Next goes on to the nickname step and
    // the second sends the form, with the e-mail, first password and nickname entered before.
    ASSERT_TRUE(Type("Canvas/Register/Step2/RepeatPassword", "secret-1"));
    ASSERT_TRUE(Click("Canvas/Register/Next"));
    ASSERT_TRUE(Click("Canvas/Register/Next"));
    ASSERT_TRUE(UntilScene("Main"));
    EXPECT_EQ(RequestsTo("/auth/signup/"), 1);
    // Asks the backend's state and not its endpoint, so it proves the stored password without
    // adding a request.
    EXPECT_TRUE(state->SignInWithEmail("ada@example.com", "secret-1"));
}

TEST_F(SignInFormTest, ANewAccountSignsInAndLoadsLoadingOnceAndIsReportedOnce) {
    ToAuth();
    Register("ada@example.com", "secret-1", "secret-1");
    EXPECT_FALSE(Shown("Canvas/Register/PasswordNotMatch"));
    ASSERT_TRUE(UntilScene("Main"));
    EXPECT_EQ(RequestsTo("/auth/signup/"), 1);
    EXPECT_EQ(Loads("Loading"), 1) << "loaded once, after the sign-in";
    EXPECT_EQ(Registrations(), 1);
    EXPECT_TRUE(state->SignInWithEmail("ada@example.com", "secret-1")) << "the account takes its password";
}

TEST_F(SignInFormTest, ARefusedRegistrationOrSignInLoadsNothingAndReportsNoRegistration) {
    ToAuth();
    // The address is taken beforehand in the backend's state, so the form's own registration is
    // the one refused.
    ASSERT_EQ(state->SignUpWithEmail("taken@example.com", "secret-1", "Taken"), localbackend::Refusal::None);
    Register("taken@example.com", "secret-1", "secret-1");
    ASSERT_TRUE(UntilIo([&] { return !notices.empty(); }));
    // Comparing the whole list also proves that there was no second notice.
    EXPECT_EQ(notices, std::vector<std::string>{"user_exists_title_notification"});
    IoSeconds(1);
    EXPECT_EQ(Active(), "Auth");
    EXPECT_EQ(Loads("Loading"), 0);
    EXPECT_EQ(Registrations(), 0) << "no account was made";
}

TEST_F(SignInFormTest, AnAccountMadeButRefusedAtSignInStaysOnAuth) {
    ToAuth();
    // The sign-in route alone is scripted. The sign-up before it gets the backend's real answer,
    // so the account exists when the sign-in is refused.
    Backend().Script("POST", "/auth/signin",
                     localbackend::Response::Json(401, R"({"statusCode":401,"success":false,"message":"no"})"));
    Register("new@example.com", "secret-1", "secret-1");
    ASSERT_TRUE(UntilIo([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string>{"Invalid credentials"});
    IoSeconds(1);
    EXPECT_EQ(Active(), "Auth");
    EXPECT_EQ(Loads("Loading"), 0) << "nothing loads after a refused sign-in";
    EXPECT_EQ(Registrations(), 1) << "the account itself was made";
    // A 401 to a sign-in means wrong credentials, not an expired session, so no renewal may follow
    // it.
    EXPECT_EQ(RequestsTo("/auth/signin/refresh"), 0);
}

TEST_F(SignInFormTest, SignOutForgetsEverySessionSourceAndTheNextSignInUsesItsOwn) {
    StoreReturningGuest();
    StartUp();
    ASSERT_TRUE(UntilScene("Main"));
    // An older screen's token, which the cookie would prefer.
    zk::GameDataManager::session = "left-by-an-older-screen";
    ASSERT_TRUE(Click("Canvas/SignOut"));
    ASSERT_TRUE(UntilScene("Auth"));
    // The remember flags go along with the tokens, since a flag left behind would ask for an
    // automatic sign-in without a session.
    for (const char* key : {keys::Remember, keys::RememberGoogle, keys::Session, keys::RefreshToken})
        EXPECT_FALSE(engine::Preferences::HasKey(key)) << key;
    EXPECT_FALSE(zk::GameDataManager::session);
    EXPECT_EQ(zk::APIRequest::m_Cookie, "");
    EXPECT_FALSE(engine::rooms::RoomClient::Default().IsConnected());
    EXPECT_TRUE(Shown("Canvas/Modes")) << "no automatic sign-in after a sign-out";

    // The leftover is planted again, this time before a sign-in, to show that the sign-in clears
    // it without a sign-out coming first.
    zk::GameDataManager::session = "left-again";
    ASSERT_TRUE(Click("Canvas/Modes/Guest"));
    ASSERT_TRUE(UntilScene("Main"));
    EXPECT_FALSE(zk::GameDataManager::session) << "a new sign-in clears it too";
    const std::string session = engine::Preferences::GetString(keys::Session, "");
    // The cookie must carry the very session that was stored, and the backend must know that
    // session; either check alone would miss a mix of old and new.
    EXPECT_EQ(zk::APIRequest::m_Cookie, "session=" + session);
    EXPECT_TRUE(state->SessionUser(session));
}

TEST_F(SignInFormTest, TheLanguageScreenWithoutItsBackButtonMovesOnThroughTheTransition) {
    StoreReturningGuest();
    StartUp();
    ASSERT_TRUE(UntilScene("Main"));
    // This flag is class-wide and is read from the language screen opened next, so it is set
    // before the click. SetUp puts it back to true for the following case.
    zk::LanguageController::CanBack = false;
    ASSERT_TRUE(Click("Canvas/Language"));
    ASSERT_TRUE(Shown("Canvas/LanguageScreen/English"));
    // The start-up already passed through "Auth" on its way to the lobby. Without this the count
    // would not be the one load that the click causes.
    loads.clear();
    // Taken from the virtual clock just before the click, so the difference below measures the
    // transition and not the speed of the machine.
    const double clicked = engine::Time::UnscaledTime();
    ASSERT_TRUE(Click("Canvas/LanguageScreen/English"));
    ASSERT_TRUE(UntilIo([&] { return Loads("Auth") == 1; }));
    EXPECT_GE(engine::Time::UnscaledTime() - clicked, content::parts::kTransitionSeconds) << "the cover closed first";
    EXPECT_EQ(engine::Preferences::GetString("language", ""), "en");
}

}  // namespace
