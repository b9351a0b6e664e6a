/*
 * Runs the loading as one coroutine, Sequence, that awaits each step in turn and hands any
 * exception to Route, which picks the scene to go to. The content download runs beside it in
 * DownloadPass, which deals with its own failures and retries; Sequence only polls until the
 * service says the download has finished. Update draws the waiting crawl and the download's
 * progress between those steps. The three share the bar, m_WaitingForDownload, m_ShownLabel and
 * m_AcceptDownload. The coroutines hold a Ref to the component and must test it after each wait,
 * because the scene may have gone meanwhile.
 */
#include "backend/LoadingService.hpp"

#include <algorithm>
#include <utility>

#include "backend/AutomaticSignIn.hpp"
#include "backend/HttpException.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/RegionChoice.hpp"
#include "backend/RepositorySupport.hpp"
#include "backend/Session.hpp"
#include "backend/SessionStore.hpp"
#include "engine/Application.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/HeroesIsEmpty.hpp"
#include "match/NetworkSpawner.hpp"
#include "shop/BattlePassRepository.hpp"

namespace zk {

namespace {

constexpr int kUnauthorized = 401;

// The network's name as the download events give it; GetReachability has other words for the
// remaining events.
const char* ReachabilityName() {
    switch (engine::Application::InternetReachability()) {
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
        case engine::NetworkReachability::NotReachable:
            break;
    }
    return "NotReachable";
}

std::string SharedUserId() { return SharedData<std::string>::Instance().GetStored(SharedDataKeys::UserId); }

// "{0} {1} {2}. Network: {3}" of the download events: the failure, its message, its stack, the network.
std::string DownloadDetails(const FailureText& failure) {
    return failure.stackTrace + ": " + failure.message + " " + failure.message + " " + failure.stackTrace +
           ". Network: " + ReachabilityName();
}

engine::Task<void> Wait(int milliseconds) { return engine::DelayMs(milliseconds); }

}  // namespace

// ---- The sequence

void LoadingService::Start() {
    AutomaticSignIn::Release();
    // The bar moves forward only, the steps and the waiting crawl taking turns on it.
    if (LoadingBarController* bar = m_LoadingBarController.Get()) bar->HoldForward(0);
    StartRoutine(LoadAtEndOfFrame(engine::Ref<LoadingService>(this)));
}

// Static with a Ref parameter, so that the wait does not rest on a raw this pointer; if the
// component has gone by the end of the frame, nothing is loaded.
engine::Routine LoadingService::LoadAtEndOfFrame(engine::Ref<LoadingService> self) {
    co_await engine::EndOfFrame{};
    if (self) self->Load();
}

void LoadingService::Load() { Sequence(engine::Ref<LoadingService>(this)); }

// Does nothing without a bar, so the steps run the same whether or not one is set. The value is
// subject to the hold set in Start.
void LoadingService::Bar(const std::string& text, float value) {
    if (LoadingBarController* bar = m_LoadingBarController.Get()) bar->OnProgress(text, value);
}

// Every co_await is followed by a test of self before the next member is used, and a destroyed
// component ends the sequence quietly. m_Step is set ahead of the work it names, because
// NotifyFailure reads it after the exception has already left that step.
engine::FireAndForget LoadingService::Sequence(engine::Ref<LoadingService> self) {
    std::exception_ptr failure;
    try {
        NetworkSpawner::ClearPlayerPools();
        self->m_Step = "the language";
        RequireReference(self->m_LanguageSetterService, "LoadingService.m_LanguageSetterService").Execute();
        // The crawl in Update starts at 0.1, so once it has drawn, the floor keeps the bar there
        // and the values below 0.1 change only the text.
        self->Bar(kLoadingText, 0.03f);
        self->Bar(kLoadingText, 0.06f);

        self->m_Step = "the profile";
        engine::Task<void> profile =
            RequireReference(self->m_ProfileLoaderService, "LoadingService.m_ProfileLoaderService").Execute(0.08f);
        co_await profile;
        if (!self) co_return;
        self->m_Step = "the game mode";
        engine::Task<void> gameMode =
            RequireReference(self->m_GameModeLoaderService, "LoadingService.m_GameModeLoaderService").Execute();
        co_await gameMode;
        if (!self) co_return;

        self->m_Step = "the download size";
        self->Bar("Getting download size...", 0.09f);
        engine::Task<std::int64_t> sizing =
            RequireReference(self->m_DownloadAddressableService, "LoadingService.m_DownloadAddressableService")
                .DownloadSize();
        const std::int64_t size = co_await sizing;
        if (!self) co_return;
        // Asked only when there is something to download and the player is on carrier data. In the
        // other cases m_AcceptDownload keeps its initial true and the loop below ends without
        // waiting.
        if (size >= 1 && engine::Application::InternetReachability() ==
                             engine::NetworkReachability::ReachableViaCarrierDataNetwork) {
            self->m_AcceptDownload = false;
            // Stops the crawl while the question is up; DownloadPass turns it on again.
            self->m_WaitingForDownload = false;
            self->ShowAcceptDownloadModal(size);
        }
        // AcceptDownload ends this wait by setting the flag. CancelDownload leaves the flag false,
        // so the sequence stays here until the application quits.
        while (self && !self->m_AcceptDownload) {
            engine::Task<void> poll = Wait(kQuestionPollMs);
            co_await poll;
        }
        if (!self) co_return;

        self->Bar(kLoadingText, 0.1f);
        // The pass is not awaited. A failed one throws nothing into this sequence, which goes on
        // polling through the automatic retries and the error state until some pass completes the
        // download or the service object is gone.
        self->StartDownload();
        while (self && self->m_DownloadAddressableService && !self->m_DownloadAddressableService->DownloadFinished()) {
            engine::Task<void> poll = Wait(kDownloadPollMs);
            co_await poll;
        }
        if (!self) co_return;
        // The bar goes back to its loading look. The download was drawn past the hold, so the
        // floor is still where the steps and the crawl left it, and a step at 0.3 shows as 0.3
        // even after a download drawn at 1.0.
        self->SetFillSprite(self->m_LoadingSprite);
        self->m_WaitingForDownload = false;

        self->m_Step = "the room service";
        engine::Task<void> rooms =
            RequireReference(self->m_MultiplayerAuthenticator, "LoadingService.m_MultiplayerAuthenticator")
                .Execute(0.3f);
        co_await rooms;
        if (!self) co_return;

        // The lobby opens without the channel when it fails or times out.
        WSClient* channel = WSClient::instance ? WSClient::instance.Get() : self->m_WebSocket.Get();
        if (channel) {
            try {
                engine::Task<void> connected = channel->InitWebSocket();
                co_await connected;
            } catch (const std::exception& e) {
                engine::Log::Warning(std::string("[loading] the lobby opens without the WebSocket channel: ") +
                                     e.what());
            }
        } else {
            engine::Log::Warning("[loading] no WebSocket client: the lobby opens without the channel");
        }
        if (!self) co_return;

        self->m_Step = "the game data";
        Zentrik::StaticDataNetworkLoader& staticData =
            RequireReference(self->m_DependencyInjector, "LoadingService.m_DependencyInjector")
                .Require<Zentrik::StaticDataNetworkLoader>();
        self->Bar(kLoadingText, 0.66f);
        engine::Task<void> prizes = staticData.Execute();
        co_await prizes;
        if (!self) co_return;

        self->m_Step = "the heroes";
        self->Bar(kLoadingText, 0.7f);
        engine::Task<void> heroes =
            RequireReference(self->m_HeroesLoaderService, "LoadingService.m_HeroesLoaderService").Execute(0.77f);
        co_await heroes;
        if (!self) co_return;
        self->m_Step = "the army";
        engine::Task<void> army =
            RequireReference(self->m_ArmyLoaderService, "LoadingService.m_ArmyLoaderService").Execute(0.88f);
        co_await army;
        if (!self) co_return;

        self->m_Step = "the ads";
        self->Bar(kLoadingText, 0.95f);
        // The bool result is dropped, so false does not hold up the lobby, whereas an exception
        // goes to Route like that of any other step.
        engine::Task<bool> ads =
            RequireReference(self->m_GoogleAdsLoaderService, "LoadingService.m_GoogleAdsLoaderService").Execute();
        co_await ads;
        if (!self) co_return;

        self->m_Step = "the lobby";
        self->Bar(kLoadingText, 0.99f);
        RequireReference(self->m_SceneLoader, "LoadingService.m_SceneLoader").LoadAddressable(kLobbyScene);
        // Leaves before the call of Route, which rethrows its argument and must not be given a
        // null exception_ptr.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Routing waits until the handler has been left, and is skipped if the component was destroyed
    // while the failing step ran.
    if (self) self->Route(failure);
}

// Tells in the failure event which of these four designer-set members were unset.
std::string LoadingService::ObjectTrack() const {
    return std::string("m_DependencyInjector: ") + MissingText(!m_DependencyInjector) +
           ", m_SliderFillImage: " + MissingText(!m_SliderFillImage) +
           ", m_LoadingSprite: " + MissingText(m_LoadingSprite.empty()) +
           ", m_DownloadingSprite: " + MissingText(m_DownloadingSprite.empty());
}

// Rethrows the stored exception to sort it by type. The first three handlers and status 401 load
// their scene and return; other HTTP errors and unknown exceptions fall out of the try to the
// common ending below it. The user id is read first, before any stored value is deleted.
void LoadingService::Route(const std::exception_ptr& failure) {
    const std::string userId = SharedUserId();
    SceneLoader* loader = m_SceneLoader.Get();
    // A loader that is not set is logged instead of thrown, since an exception from here would
    // have no handler left in the sequence.
    auto load = [loader](const char* scene, bool addressable) {
        if (!loader) {
            engine::Log::Error(std::string("[loading] LoadingService.m_SceneLoader is not set: \"") + scene +
                               "\" cannot be loaded");
        } else if (addressable) {
            loader->LoadAddressable(scene);
        } else {
            loader->Load(scene);
        }
    };
    try {
        std::rethrow_exception(failure);
    } catch (const RegionNotSelected&) {
        engine::Log::Warning("[loading] no region chosen: back to the region choice");
        load(kFirstRunScene, false);
        return;
    } catch (const Zentrik::HeroesIsEmpty&) {
        engine::Log::Warning("[loading] the account owns no heroes: to the teaser");
        load(kTeaserScene, true);
        return;
    } catch (const Zentrik::HeroesNotSelected&) {
        engine::Log::Warning("[loading] the account has no army selected: to the heroes");
        load(kHeroesScene, true);
        return;
    } catch (const HttpException& e) {
        // Sent for every HTTP status. A 500, for example, is reported here and then again as a
        // runtime error by the common ending, while a 401 returns before that.
        ServerEventDispatcher::Send("http_error_on_loading", "Http error on loading " + std::to_string(e.StatusCode()),
                                    userId);
        if (e.StatusCode() == kUnauthorized) {
            engine::Log::Warning("[loading] the session was refused: back to sign-in");
            // The stored e-mail and password are not in this list; the common ending deletes those
            // and leaves the session and refresh token instead.
            DeleteStoredValues({PreferenceKeys::RememberGoogle, PreferenceKeys::Remember, PreferenceKeys::Session,
                                PreferenceKeys::RefreshToken});
            NotifyFailure(failure, " Please sign in again.");
            load(kSignInScene, false);
            return;
        }
    } catch (...) {
    }
    // Anything else: the remembered login goes, the session stays.
    SharedData<Authentication>::Instance().Remove(SharedDataKeys::Authentication);
    DeleteStoredValues(
        {PreferenceKeys::Email, PreferenceKeys::Password, PreferenceKeys::Remember, PreferenceKeys::RememberGoogle});
    NotifyFailure(failure, "");
    load(kSignInScene, false);
    const FailureText text = DescribeFailure(failure);
    ServerEventDispatcher::Send("runtime_error_on_loading",
                                "Runtime error on loading. Stack: " + text.stackTrace + ". Error: " + text.message +
                                    ". ObjectTrack: " + ObjectTrack(),
                                userId);
    engine::Log::Warning("[loading] " + text.stackTrace);
    engine::Log::Error("[loading] loading failed, back to sign-in: " + text.message);
}

// With m_Step at "the heroes" the text begins "Could not load the heroes. ", followed by the
// failure's own notice and the advice, which brings its own leading space.
void LoadingService::NotifyFailure(const std::exception_ptr& failure, const char* advice) const {
    NotificationBridge::Instance().Send(
        kFailureTitle, std::string("Could not load ") + m_Step + ". " + FailureNotice(failure) + advice);
}

// ---- The download

void LoadingService::SetFillSprite(const std::string& sprite) {
    engine::Image* fill = m_SliderFillImage.Get();
    if (fill && !sprite.empty()) fill->SetSpriteId(sprite);
}

// Update calls this on each frame with progress, so the flag limits the change to once a pass. It
// also keeps a later call from covering the error sprite, until DownloadPass clears it. It is set
// only when there was an image and a sprite to show.
void LoadingService::ShowDownloadingSprite() {
    if (m_DownloadingSpriteShown || !m_SliderFillImage || m_DownloadingSprite.empty()) return;
    SetFillSprite(m_DownloadingSprite);
    m_DownloadingSpriteShown = true;
}

void LoadingService::StartDownload() { DownloadPass(engine::Ref<LoadingService>(this)); }

void LoadingService::RetryDownload() {
    // The count is static and outlives this component, so it must be refilled before the pass
    // starts; the automatic retries never refill it.
    DownloadAddressablesService::m_RetryCount = DownloadAddressablesService::kRetries;
    StartDownload();
}

void LoadingService::ShowAcceptDownloadModal(std::int64_t size) {
    if (DownloadModalController* modal = m_AcceptDownloadModal.Get())
        modal->Initialize(std::make_shared<NativeTypeControllerParams<std::int64_t>>(size));
}

// Only opens the way: the polling loop in Sequence notices the flag within about 50 ms and starts
// the download itself.
void LoadingService::AcceptDownload() {
    if (DownloadModalController* modal = m_AcceptDownloadModal.Get()) modal->GetGameObject().SetActive(false);
    m_AcceptDownload = true;
}

void LoadingService::CancelDownload() { StartRoutine(CloseRoutine()); }

// The report is awaited before quitting, as the process might otherwise end before it is sent.
// m_AcceptDownload is still false at that point, so OnApplicationQuit treats the quit as one
// during loading.
engine::Routine LoadingService::CloseRoutine() {
    engine::Routine post = ServerEventDispatcher::Dispatch(
        "download_canceled", "The download has directly canceled. Network: " + GetReachability(), SharedUserId());
    co_await std::move(post);
    engine::Application::Quit();
}

std::string LoadingService::GetReachability() {
    switch (engine::Application::InternetReachability()) {
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
            return "gprs";
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ethernet";
        case engine::NetworkReachability::NotReachable:
            break;
    }
    return "not-reachable";
}

void LoadingService::EnterErrorState() {
    m_WaitingForDownload = false;
    if (LoadingBarController* bar = m_LoadingBarController.Get()) bar->ShowUnheld("Connection error", 0.33f);
    SetFillSprite(m_DownloadErrorSprite);
    if (engine::GameObject* retry = m_RetryDownloadButton.Get()) retry->SetActive(true);
}

// One attempt at the download. Clearing m_ShownLabel lets the crawl run until Update sees
// progress, and clearing the sprite flag lets the downloading sprite replace an error sprite.
// Success changes nothing here, because Sequence learns of it from the service.
engine::FireAndForget LoadingService::DownloadPass(engine::Ref<LoadingService> self) {
    self->m_DownloadingSpriteShown = false;
    self->m_ShownLabel = 0;
    self->ShowDownloadingSprite();
    self->m_WaitingForDownload = true;
    if (engine::GameObject* retry = self->m_RetryDownloadButton.Get()) retry->SetActive(false);

    std::exception_ptr failure;
    try {
        engine::Task<void> pass =
            RequireReference(self->m_DownloadAddressableService, "LoadingService.m_DownloadAddressableService")
                .Execute();
        co_await pass;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    const FailureText text = DescribeFailure(failure);
    engine::Log::Error("[loading] download: " + text.message);
    engine::Log::Error("[loading] download: " + text.stackTrace);
    const std::string userId = Core::GetStoredValue<std::string>(PreferenceKeys::UserId);
    const std::string details = DownloadDetails(text);
    // Reported before self is tested, and built without any member, so the failure is recorded
    // even when the scene has gone.
    ServerEventDispatcher::Send("download_error_exception", "The download has error " + details, userId);
    if (!self) co_return;

    // Three outcomes: no value means a failure of unknown kind, which gets an event of its own;
    // false means that trying again is no use; true allows an automatic retry. The first two go
    // straight to the error state.
    const std::optional<bool> retryable = DownloadAddressablesService::IsRetryable(failure);
    if (!retryable) {
        ServerEventDispatcher::Send("download_unhandled_error", "The download has unhandled error " + details, userId);
        self->EnterErrorState();
        co_return;
    }
    if (!*retryable) {
        self->EnterErrorState();
        co_return;
    }
    // Starting from a count of 3, the first three failures each lead to another pass and leave 2,
    // 1 and 0; the fourth failure ends here with the retry button.
    if (DownloadAddressablesService::m_RetryCount == 0) {
        self->EnterErrorState();
        ServerEventDispatcher::Send("download_timeout_retry", "The download has timeout retry " + details, userId);
        co_return;
    }
    engine::Task<void> pause = engine::Delay(kRetryDelaySeconds);
    co_await pause;
    if (!self) co_return;
    ServerEventDispatcher::Send("download_retry", "The download has retry " + details, userId);
    // Spent only after the pause and the test of self, so leaving the scene during the pause does
    // not use up a retry. The new pass is a coroutine of its own and this one ends.
    --DownloadAddressablesService::m_RetryCount;
    self->StartDownload();
}

// ---- Each frame

void LoadingService::Update() {
    // Once a pass shows its download, the crawl keeps off the bar until the pass ends: between two labels it
    // would pull the bar back for a frame.
    if (m_WaitingForDownload && m_ShownLabel == 0) {
        m_Timer += engine::Time::DeltaTime();
        // After 30 of the 60 seconds t is 0.5 and the bar stands at (10 + 0.5 x 5) / 100 = 0.125.
        // A target time of zero or less counts as reached at once, which avoids the division.
        const float t = std::clamp(m_TimeToReachTarget > 0 ? m_Timer / m_TimeToReachTarget : 1.0f, 0.0f, 1.0f);
        Bar("Checking...", (m_InitialValue + t * (m_ToValue - m_InitialValue)) / 100.0f);
        if (t >= 1.0f) {
            // The floor has risen to 0.15 by now; without lowering it to 0.1 the next round of the
            // crawl would stay stuck at the top.
            m_Timer = 0;
            // The crawl starts again from its first value.
            if (LoadingBarController* bar = m_LoadingBarController.Get()) bar->HoldForward(m_InitialValue / 100.0f);
        }
    }
    DownloadAddressablesService* download = m_DownloadAddressableService.Get();
    if (!download) return;
    const float progress = download->Progress();
    // Zero progress leaves the bar to the crawl, so it is not empty before the first bytes arrive.
    if (progress > 0) {
        ShowDownloadingSprite();
        // The current label's own fraction: forward within a label, from its own start at the next one.
        const int label = download->CurrentLabel();
        // If label 1 has shown 0.8, a reading of 0.75 still shows 0.8, but label 2 at 0.1 shows
        // 0.1. A new pass resets the label to 0, so its first reading is taken as it is.
        m_ShownProgress = label == m_ShownLabel ? std::max(m_ShownProgress, progress) : progress;
        m_ShownLabel = label;
        if (LoadingBarController* bar = m_LoadingBarController.Get())
            bar->ShowUnheld("Downloading " + std::to_string(label) + " of " + std::to_string(download->TotalLabels()) +
                                "... - " + download->CalculateDownloadSpeed(),
                            m_ShownProgress);
    }
}

void LoadingService::OnApplicationQuit() {
    // The flag is false only while the download question is unanswered, so this event belongs to a
    // quit at that point.
    if (!m_AcceptDownload) {
        ServerEventDispatcher::Send("application_close_while_loading",
                                    "The app is closed while loading. Network: " + GetReachability() + ".",
                                    SharedUserId());
        return;
    }
    // Without a download service the progress is reported as 0.
    const float progress = m_DownloadAddressableService ? m_DownloadAddressableService->Progress() : 0.0f;
    ServerEventDispatcher::Send("application_close_while_download",
                                "The app is closed while downloading. Network: " + GetReachability() +
                                    ". Download progress: " + engine::FormatFloat(progress),
                                SharedUserId());
}

}  // namespace zk
