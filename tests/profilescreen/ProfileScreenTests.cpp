// The lobby's own profile against the local backend: the load and what it stores, the account actions that
// await the backend's answer and tell the player, the account deletion that leaves no secret behind, the
// refreshers, and avatar images that are kept only once they downloaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ProfileFixture.hpp"
#include "backend/PreferenceKeys.hpp"
#include "content/scenes/ProfileScreen.hpp"
#include "content/scenes/RewardTrackScreens.hpp"
#include "engine/Engine.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/SceneLoader.hpp"
#include "heroes/OpenBoxService.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "profile/ChangeNicknameService.hpp"
#include "profile/ProfileService.hpp"
#include "profile/screen/AccountActions.hpp"
#include "profile/screen/ImageFetcher.hpp"
#include "profile/screen/ProfileRefreshers.hpp"
#include "shop/LevelRewardService.hpp"

namespace {

using engine::GameObject;

// Fixture for the profile tab, with the parts of the lobby it needs around it: a wallet that shows
// gems, and a scene loader for the way back to sign-in. It also counts how often a loaded profile
// is announced.
class ProfileScreenTest : public profiletest::ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        GameObject& row = GameObject::Create("ProfileRow", canvas);
        GameObject& walletObject = GameObject::Create("Wallet", &row);
        wallet = &walletObject.AddComponent<zk::WalletController>();
        wallet->m_GemsBalance = &GameObject::Create("Gems", &walletObject).AddComponent<engine::Text>("");
        loader = &scene->CreateGameObject("Loader").AddComponent<zk::SceneLoader>();
        // The event is static, so the token is kept for TearDown; a listener left behind would
        // count into a destroyed fixture.
        loadedToken = zk::ProfileService::OnProfileLoaded.Add([this](const zk::ProfilePtr&) { ++loaded; });
    }

    void TearDown() override {
        zk::ProfileService::OnProfileLoaded.Remove(loadedToken);
        ProfileFixture::TearDown();
    }

    // The profile tab built and shown, once its first load has completed.
    void Open() {
        page = &Page("Profile");
        content::BuildProfileScreen(*page, *canvas, *services, *injector, loader);
        page->SetActive(true);
        // The service sits under the services object and not under the page, which is why the page
        // is not searched.
        service = services->GetComponentInChildren<zk::ProfileService>();
        ASSERT_TRUE(service);
        ASSERT_TRUE(UntilIo([this] { return service->CompletedRuns() == 1; })) << "the profile never loaded";
        // Drops the requests of the first load, so a test that calls Open sees just what it causes
        // itself.
        backend.ClearRequests();
    }

    // Looks on the page first and then among the services, inactive objects included, because a
    // screen spreads its components over both.
    template <typename T>
    T& Component() {
        T* found = page->GetComponentInChildren<T>(true);
        if (!found) found = services->GetComponentInChildren<T>(true);
        EXPECT_TRUE(found);
        return *found;
    }

    GameObject* page = nullptr;
    zk::WalletController* wallet = nullptr;
    zk::SceneLoader* loader = nullptr;
    zk::ProfileService* service = nullptr;
    int loaded = 0;
    engine::EventToken loadedToken = 0;
};

TEST_F(ProfileScreenTest, TheLobbyLoadsTheLeagueRowTheLeaguesTheProfileAndTheAvatarsInTurnAndStoresTheProfile) {
    // Signing in may have stored the id already; removing it makes the check below prove that the
    // load writes it.
    zk::Core::RemoveValue(zk::PreferenceKeys::UserId);
    Open();
    EXPECT_EQ(loaded, 1);
    zk::ProfilePtr profile = Stored();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->UserId(), user);
    EXPECT_EQ(zk::Core::GetStoredValue<std::string>(zk::PreferenceKeys::UserId), user);
    // The avatar page's items beside their hidden template.
    auto* list = page->GetComponentInChildren<zk::PlayerAvatarListController>();
    ASSERT_TRUE(list);
    EXPECT_GT(list->GetGameObject().GetComponentsInChildren<zk::PlayerAvatarController>().size(), 0u);

    // A second run asks the four in the same order, one after the other.
    service->Initialize();
    ASSERT_TRUE(UntilIo([this] { return service->CompletedRuns() == 2; }));
    std::vector<std::string> paths;
    // Requests are recorded in the order they arrived, and Open cleared the earlier ones, so this
    // list is the second run alone.
    for (const auto& request : GameRequests()) paths.push_back(request.method + " " + request.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"GET /rankeds", "GET /rankeds/current", "GET /profile/full",
                                               "GET /profile/avatars/0"}));
}

TEST_F(ProfileScreenTest, EachLoadOfTheProfileLoadsTheLevelRewardsAgainAfterIt) {
    Open();
    content::BuildRewardTrackScreens(*canvas, *services, *injector);
    auto* levels = canvas->GetComponentInChildren<zk::Zentrik::LevelRewardService>(true);
    ASSERT_TRUE(levels);
    // The reward tracks are built after the profile screen here, so the link between the two
    // services is set by hand.
    service->m_LevelRewardService = levels;
    auto paths = [this] {
        std::vector<std::string> seen;
        for (const auto& request : GameRequests()) seen.push_back(request.method + " " + request.path);
        return seen;
    };
    auto asked = [&paths](const std::string& path) {
        const auto seen = paths();
        return std::find(seen.begin(), seen.end(), path) != seen.end();
    };
    // The tracks' own first loads, out of the way.
    ASSERT_TRUE(
        UntilIo([&] { return asked("GET /profile/level-rewards") && asked("GET /profile/trophy-road-rewards"); }));
    // The tracks have just asked for the level rewards themselves. Left in the list, that request
    // would satisfy the wait below before the profile's reload had done anything.
    backend.ClearRequests();

    service->Initialize();
    ASSERT_TRUE(UntilIo([this] { return service->CompletedRuns() == 2; }));
    ASSERT_TRUE(UntilIo([&] { return asked("GET /profile/level-rewards"); }));
    // The profile's four, then the level rewards (beside the trophy road, which follows the loaded profile by
    // itself; the two requests may reach the backend in either order).
    const std::vector<std::string> seen = paths();
    // Guards the iterators below, which step four entries past the beginning.
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4),
              (std::vector<std::string>{"GET /rankeds", "GET /rankeds/current", "GET /profile/full",
                                        "GET /profile/avatars/0"}));
    // Counts from the fifth request on and names one path, so the trophy road's request may stand
    // before or after it.
    EXPECT_EQ(std::count(seen.begin() + 4, seen.end(), "GET /profile/level-rewards"), 1);
}

TEST_F(ProfileScreenTest, AFailedLoadStoresNothingAndAnnouncesNothing) {
    // Set before the screen is built, because the load starts without a further call from the
    // test.
    backend.Script("GET", "/profile/full", {500, R"({"statusCode":500,"success":false,"message":"down"})"});
    // Open cannot be used here: it waits for a completed run, which a failed load does not
    // deliver.
    page = &Page("Profile");
    content::BuildProfileScreen(*page, *canvas, *services, *injector, loader);
    service = services->GetComponentInChildren<zk::ProfileService>();
    ASSERT_TRUE(UntilIo([this] { return Count("GET", "/profile/full") == 1; }));
    // The request has been seen but its answer may still be on the way, so some time passes before
    // the absence of a stored profile means anything.
    for (int i = 0; i < 20; ++i) UntilIo([] { return false; }, 1);
    EXPECT_FALSE(Stored());
    EXPECT_EQ(loaded, 0);
}

// Each action waits for the backend: its notice only once accepted, "Error" when refused.
TEST_F(ProfileScreenTest, PasswordResetAndEmailChangeTellTheOutcomeOnlyOnceTheBackendAnswered) {
    // A guest has no address of its own, and the success notices are expected to name one. It is
    // set before Open so that the loaded profile contains it.
    ASSERT_TRUE(
        state->EditProfile(user, [](zk::ProfileHttpResponseData& data) { data.profile.email = "nova@example.com"; }));
    Open();
    struct Case {
        const char* path;
        bool fails;
        const char* expected;
    };
    const Case cases[] = {
        {"/profile/forgot-password", false, zk::kRequestChangeEmailTitle},
        {"/profile/forgot-password", true, "Error"},
        {"/profile/request-change-email", true, "Error"},  // a guest has no e-mail to change
        {"/profile/request-change-email", false, zk::kRequestChangeEmailTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.fails ? " refused" : " accepted"));
        // Without this, the 500 of the second case would stay in place for the cases after it.
        backend.ClearScripts();
        const std::string path = c.path;
        // Two of the four outcomes need a scripted answer. The backend itself accepts the password
        // reset and refuses a guest's e-mail change.
        if (c.fails && path == "/profile/forgot-password")
            backend.Script("POST", path, {500, R"({"statusCode":500,"success":false,"message":"mail is down"})"});
        if (!c.fails && path == "/profile/request-change-email")
            backend.Script("POST", path, {200, R"({"statusCode":200,"success":true,"message":"sent"})"});
        notices.clear();
        backend.ClearRequests();
        if (path == "/profile/forgot-password")
            Component<zk::ForgotPasswordService>().Change();
        else
            Component<zk::RequestChangeEmailService>().Request();
        // Checked right after the call, before any wait lets the answer in, so a notice sent too
        // early is caught.
        EXPECT_TRUE(notices.empty()) << "told before the backend answered";
        ASSERT_TRUE(UntilIo([this] { return !notices.empty(); }));
        EXPECT_EQ(Count("POST", path), 1u);
        EXPECT_EQ(notices.front().title, c.expected);
        EXPECT_EQ(notices.size(), 1u);
        // The error notice is left out, because the placeholders could still be those of an
        // earlier case.
        if (std::string(c.expected) != "Error") {
            EXPECT_EQ(placeholders["email"], "nova@example.com");
        }
    }
}

TEST_F(ProfileScreenTest, AMalformedTypedEmailShowsTheAdviceAndSendsNothing) {
    Open();
    auto& reset = Component<zk::ForgotPasswordService>();
    GameObject& advice = GameObject::Create("Advice", page);
    advice.SetActive(false);
    // The advice object is assigned by hand, so the test can watch it being shown and hidden.
    reset.m_InvalidEmailAdvice = &advice;
    auto& field = GameObject::Create("Email", page).AddComponent<engine::InputField>();
    field.SetText("not an address");
    reset.Request(field);
    EXPECT_TRUE(advice.ActiveSelf());
    field.SetText("player@example.com");
    reset.Request(field);
    // A well-formed address takes the advice away again, so an earlier mistake does not stay on
    // screen.
    EXPECT_FALSE(advice.ActiveSelf());
    ASSERT_TRUE(UntilIo([this] { return Told(zk::kRequestChangeEmailTitle); }));
    EXPECT_EQ(placeholders["email"], "player@example.com");
    // One request for two calls: the malformed address was stopped before sending.
    ASSERT_EQ(GameRequests().size(), 1u);
    EXPECT_EQ(GameRequests().front().form.at("email"), "player@example.com");
}

TEST_F(ProfileScreenTest, ARefusedRewardProgrammeChangePutsTheToggleBackAndTellsThePlayer) {
    // Changed before Open, since the controller works from the profile that is loaded there.
    ASSERT_TRUE(
        state->EditProfile(user, [](zk::ProfileHttpResponseData& data) { data.profile.wallet.isCrypto = true; }));
    Open();
    auto& controller = Component<zk::SetRewardProgramController>();
    ASSERT_TRUE(controller.m_Toggle);
    engine::Toggle& toggle = *controller.m_Toggle;
    // The toggle starts off, so switching it on below is a real change that sends a request.
    EXPECT_FALSE(toggle.IsOn());

    // Accepted: the backend holds it and the toggle stays.
    toggle.SetIsOn(true);
    ASSERT_TRUE(UntilIo([this] { return state->Profile(user)->profile.cryptoProgram; }));
    // The backend has accepted by now, but its answer may not have reached the client; a toggle
    // that wrongly jumps back or a late error would appear during these waits.
    for (int i = 0; i < 10; ++i) UntilIo([] { return false; }, 1);
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(Stored()->CryptoProgram());
    EXPECT_FALSE(Told("Error"));

    // Refused: the toggle goes back to what the backend holds, and the player is told.
    backend.Script("POST", "/profile/reward-program", {500, R"({"statusCode":500,"success":false,"message":"no"})"});
    toggle.SetIsOn(false);
    // Waits for both effects together, so the test does not depend on which of them comes first.
    ASSERT_TRUE(UntilIo([this, &toggle] { return Told("Error") && toggle.IsOn(); }));
    EXPECT_TRUE(state->Profile(user)->profile.cryptoProgram);
}

TEST_F(ProfileScreenTest, ANicknameWithATagIsRefusedBeforeSendingAndAPlainOneIsStoredAndReloaded) {
    Open();
    auto& nickname = Component<zk::ChangeNicknameService>();
    Await(nickname.Execute("<color=red>Boss</color>"));
    EXPECT_TRUE(Told("Nickname not changed"));
    // The path the name would have had with its special characters percent-encoded, as in %3C for
    // the opening bracket. The next line is broader and rules out a request of any kind.
    EXPECT_EQ(Count("PUT", "/profile/nickname/%3Ccolor%3Dred%3EBoss%3C%2Fcolor%3E"), 0u);
    EXPECT_TRUE(GameRequests().empty());

    // The refresher hears the change and reloads the profile, which re-runs the lobby's load.
    Await(nickname.Execute(" Nova "));
    EXPECT_TRUE(Told("Nickname updated"));
    // The spaces around the name are kept: neither the client nor the backend trims them.
    EXPECT_EQ(Stored()->Nickname(), " Nova ");
    ASSERT_TRUE(UntilIo([this] { return service->CompletedRuns() == 2; }));
    EXPECT_EQ(state->Profile(user)->profile.nickname, " Nova ");
    // At least two, because the refresher's own reload and the lobby's repeated load both ask for
    // the full profile.
    EXPECT_GE(Count("GET", "/profile/full"), 2u);
}

TEST_F(ProfileScreenTest, AccountDeletionRemovesTheAccountAndEveryStoredSecretAndReturnsToAuth) {
    // The target scene has to be registered before the deletion ends, as that is where the player
    // is sent.
    Scenes().RegisterScene("Auth", [](engine::Scene& s) { s.CreateGameObject("SignIn"); });
    Open();
    namespace keys = zk::PreferenceKeys;
    const char* secrets[] = {keys::Remember, keys::Email,        keys::Password, keys::RememberGoogle,
                             keys::Session,  keys::RefreshToken, keys::Ws};
    // Each key gets a value first, so its absence at the end proves a removal and not that it was
    // never set.
    for (const char* key : secrets) zk::Core::StoreValue<std::string>(key, "kept");
    zk::GameDataManager::session = session;

    // Dismissed: nothing is sent or deleted.
    auto& deletion = Component<zk::DeleteAccountService>();
    // Execute just asks for confirmation. The notice's action is not called here, which amounts to
    // the player dismissing it.
    deletion.Execute();
    ASSERT_TRUE(Told("Confirm"));
    for (int i = 0; i < 10; ++i) UntilIo([] { return false; }, 1);
    EXPECT_TRUE(GameRequests().empty());
    EXPECT_TRUE(state->AccountOf(user));

    // Empties the list, so the front entry below is the second question and not the dismissed one.
    notices.clear();
    deletion.Execute();
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_TRUE(notices.front().action);
    EXPECT_EQ(notices.front().action->Text(), "YES");
    // Stands for the player pressing YES; the deletion starts from this action.
    notices.front().action->Action()(std::any());
    // The change of scene is the visible end of the deletion, so the account, the stored keys and
    // the session are checked after it.
    ASSERT_TRUE(UntilIo([] {
        engine::Scene* active = engine::Scenes().GetActiveScene();
        return active && active->Name() == "Auth";
    }));
    EXPECT_EQ(Count("POST", "/auth/signup/delete"), 1u);
    EXPECT_FALSE(state->AccountOf(user));
    EXPECT_FALSE(state->Profile(user));
    for (const char* key : secrets) EXPECT_FALSE(zk::Core::HasValue(key)) << key;
    EXPECT_FALSE(zk::GameDataManager::session);
    // The cookie is static and would otherwise go on identifying the deleted account in later
    // requests.
    EXPECT_TRUE(zk::APIRequest::m_Cookie.empty());
}

TEST_F(ProfileScreenTest, ARefusedDeletionKeepsEverythingAndTellsThePlayer) {
    Open();
    zk::Core::StoreValue<std::string>(zk::PreferenceKeys::Session, "kept");
    backend.Script("POST", "/auth/signup/delete", {500, R"({"statusCode":500,"success":false,"message":"later"})"});
    // Calls the deletion itself and skips the question, which the test above covers.
    Await(Component<zk::DeleteAccountService>().Delete());
    EXPECT_TRUE(Told("Error"));
    EXPECT_TRUE(zk::Core::HasValue(zk::PreferenceKeys::Session));
    // The player stays signed in after a refusal: the cookie and the stored session are both still
    // there.
    EXPECT_FALSE(zk::APIRequest::m_Cookie.empty());
    EXPECT_TRUE(state->AccountOf(user));
}

TEST_F(ProfileScreenTest, TheWalletRefresherShowsTheNewBalanceAfterABoxOpening) {
    Open();
    // Changed in the backend after the first load, so the client can learn the new balance only by
    // asking again.
    ASSERT_TRUE(
        state->EditProfile(user, [](zk::ProfileHttpResponseData& data) { data.profile.wallet.balances.gems = 4321; }));
    // Raising the event is enough; no box is opened and the refresher reacts to the event alone.
    zk::OpenBoxService::OnBoxOpened.Invoke();
    ASSERT_TRUE(UntilIo([this] { return wallet->m_GemsBalance->GetText() == "4321"; }));
    // The wallet text may change before the lobby's load has finished, so the stored profile is
    // read after the second run.
    ASSERT_TRUE(UntilIo([this] { return service->CompletedRuns() == 2; }));
    EXPECT_EQ(Stored()->Wallet()->Balances()->Gems(), 4321);
}

TEST_F(ProfileScreenTest, AFailedAvatarDownloadIsNotKeptAndTheNextCallDownloadsAgain) {
    const std::string path = "/profile/avatar-image/" + user;
    backend.Script("GET", path, {503, "busy"});
    // The failed download reaches the caller as an exception, which Await passes on.
    EXPECT_THROW(Await(zk::ImageFetcher::FetchByUserId(user)), std::exception);
    // Sprites are pooled by address. Were the failure kept here, the next call would get it back
    // without a download.
    EXPECT_FALSE(zk::ImageFetcher::SpritePool().count(zk::ImageFetcher::AvatarAddress(user)));

    backend.ClearScripts();
    std::shared_ptr<engine::Sprite> sprite = Await(zk::ImageFetcher::FetchByUserId(user));
    ASSERT_TRUE(sprite);
    // A width above zero shows that the downloaded bytes became a real image.
    EXPECT_GT(sprite->rect.width, 0.0f);
    const std::size_t asked = Count("GET", path);
    // Requests are not cleared in this test, so the two are the failed download and the repeated
    // one.
    EXPECT_EQ(asked, 2u);
    // Kept now: no third download.
    EXPECT_EQ(Await(zk::ImageFetcher::FetchByUserId(user)), sprite);
    EXPECT_EQ(Count("GET", path), asked);
}

}  // namespace
