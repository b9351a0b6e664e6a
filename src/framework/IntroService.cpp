/*
 * Takes the app from the start of its first scene to the loading of the next one. Start and Retry
 * run the same sequence of asset, language, network and SDK steps, which ends by playing the intro
 * clip. The end of the clip, or the lack of one, leads to the update check, which loads the next
 * scene or puts up the update question. The long steps are static coroutines that hold a Ref and
 * test it after each await, because the component may be destroyed while they are suspended.
 */
#include "framework/IntroService.hpp"

#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/Application.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/ui/EventSystem.hpp"
#include "framework/EventDispatchers.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "lobby/firstrun/InitialService.hpp"

namespace zk {

namespace {

// An SDK start step did not settle in time.
class SdkStartTimedOut : public std::runtime_error {
public:
    // The seconds in the text come from kSdkStartTimeout, not from the delay given to FailAfter,
    // so callers of WithTimeout pass that same constant.
    explicit SdkStartTimedOut(const std::string& what)
        : std::runtime_error(what + " did not answer within " +
                             std::to_string(static_cast<int>(IntroService::kSdkStartTimeout)) + " s") {}
};

// The relay and the timer race to settle one result: the first to arrive decides it, and the
// other's Try call changes nothing. A failure is passed on as well, so the waiting step sees the
// original exception.
engine::Task<void> RelayOutcome(engine::Task<bool> task, engine::TaskCompletionSource<bool> result) {
    try {
        const bool value = co_await std::move(task);
        result.TrySetResult(value);
    } catch (...) {
        result.TrySetException(std::current_exception());
    }
}

// The timer is not cancelled when the step answers early; it runs to its end and then finds the
// result already settled.
engine::Task<void> FailAfter(double seconds, engine::TaskCompletionSource<bool> result, std::string what) {
    engine::Task<void> wait = engine::Delay(seconds);
    co_await std::move(wait);
    result.TrySetException(std::make_exception_ptr(SdkStartTimedOut(what)));
}

// The task's value or failure, or SdkStartTimedOut once `seconds` of real time have passed. The relay and the
// timer each hold the result, so a start step that is dropped without an answer still ends in the time-out.
engine::Task<bool> WithTimeout(engine::Task<bool> task, double seconds, std::string what) {
    engine::TaskCompletionSource<bool> result;
    engine::Task<bool> settled = result.Task();
    engine::Forget(RelayOutcome(std::move(task), result));
    engine::Forget(FailAfter(seconds, result, std::move(what)));
    return settled;
}

}  // namespace

void IntroService::Start() { LaunchSequence(engine::Ref<IntroService>(this)); }

void IntroService::OnDestroy() {
    ClearEventSystems();
    // The player may be destroyed before this component, and a token of 0 means that PlayIntro has
    // not subscribed; in both cases there is nothing to remove.
    if (engine::VideoPlayer* player = m_VideoPlayer.Get(); player && m_VideoToken != 0)
        player->LoopPointReached.Remove(m_VideoToken);
    m_VideoToken = 0;
}

void IntroService::Retry() {
    if (m_Launching) return;  // a sequence is already under way
    if (engine::GameObject* text = m_NoInternetText.Get()) text->SetActive(false);
    LaunchSequence(engine::Ref<IntroService>(this));
}

engine::FireAndForget IntroService::LaunchSequence(engine::Ref<IntroService> self) {
    // Raised ahead of the first await so that Retry cannot start a second sequence beside this
    // one.
    self->m_Launching = true;

    // 1. The addressable asset system; a failure is reported and start-up goes on.
    std::string failure;
    // The handler only keeps the text. Reporting waits for the self test below, so nothing is sent
    // once the component is gone.
    try {
        engine::Task<bool> initialized = engine::Addressables::InitializeAsync().Task();
        co_await std::move(initialized);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;
    if (!failure.empty()) {
        engine::Log::Warning("[startup] the asset system did not initialise: " + failure);
        ServerEventDispatcher::Send(kAddressablesFailedEvent,
                                    "Message: " + failure + ", Stack: " + engine::Log::CaptureStackTrace());
    }

    // 2. The stored UI language.
    if (LanguageSetterService* language = self->m_LanguageSetterService.Get())
        language->Execute();
    else
        engine::Log::Warning("[startup] no language setter: the UI language stays as it is");

    // 3. Offline: the retry text, and nothing more until Retry.
    if (engine::Application::InternetReachability() == engine::NetworkReachability::NotReachable) {
        engine::Log::Info("[startup] no internet: waiting for a retry");
        if (engine::GameObject* text = self->m_NoInternetText.Get()) text->SetActive(true);
        // Without this, Retry would return at its first line and the retry button would do
        // nothing.
        self->m_Launching = false;
        co_return;
    }

    // 4. The SDKs and the first-run event (never fails).
    engine::Task<void> sdks = StartSdks(self);
    co_await std::move(sdks);
    if (!self) co_return;

    // 5. The intro video; the rest follows its end.
    self->m_Launching = false;
    self->PlayIntro();
}

// The steps run one after the other, so two slow SDKs can hold start-up for about 20 seconds. The
// bool each one returns is not examined: only an exception, the time-out included, skips the
// first-run event.
engine::Task<void> IntroService::StartSdks(engine::Ref<IntroService> self) {
    try {
        SocialSdkService* social = self->m_SocialSdkService.Get();
        // Thrown so that a missing step takes the same path as a failed start, through the handler
        // below.
        if (!social) throw std::logic_error("no social SDK step is set");
        engine::Task<bool> socialStarted = WithTimeout(social->Execute(), kSdkStartTimeout, "the social SDK");
        co_await std::move(socialStarted);
        if (!self) co_return;

        AnalyticsSdkService* analytics = self->m_AnalyticsSdkService.Get();
        if (!analytics) throw std::logic_error("no analytics SDK step is set");
        engine::Task<bool> analyticsStarted =
            WithTimeout(analytics->Execute(), kSdkStartTimeout, "the analytics service");
        co_await std::move(analyticsStarted);
        if (!self) co_return;

        if (!GetStoredValueStatic<bool>(kFirstInitialSendedPreference, false)) {
            SocialEventDispatcher::Dispatch(kFirstRunEvent, kFirstRunDescription);
            AnalyticsEventDispatcher::Dispatch(kFirstRunEvent, kFirstRunDescription);
            AttributionEventDispatcher::Dispatch(kFirstRunEvent, kFirstRunDescription);
            // Stored after all three dispatches, so an exception from one of them leaves the flag
            // unset and a later launch sends the event again.
            StoreValue(kFirstInitialSendedPreference, true);
        }
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[startup] the SDKs did not start (") + e.what() +
                             "): the first-run event waits for a later launch");
    }
}

void IntroService::PlayIntro() {
    engine::VideoPlayer* player = m_VideoPlayer.Get();
    // The rest of start-up hangs on the end of the clip, so a player that cannot play must not be
    // waited for.
    if (!player || !player->Clip().IsValid() || !player->IsActiveAndEnabled()) {
        engine::Log::Warning("[startup] no intro clip to play: straight to the update check");
        engine::Forget(IntroCheck());
        return;
    }
    // Retry can lead here again; the token test prevents a second subscription, with which one
    // clip end would run the check twice.
    if (m_VideoToken == 0) m_VideoToken = player->LoopPointReached.Add(this, &IntroService::VideoEnded);
    player->Play();
}

void IntroService::VideoEnded(engine::VideoPlayer& player) {
    // Pausing keeps a looping clip from starting over and reaching its end again during the check.
    player.Pause();
    engine::Forget(IntroCheck());
}

void IntroService::ReUpdate() { engine::Forget(IntroCheck()); }

engine::Task<void> IntroService::IntroCheck() { return CheckAndHandOver(engine::Ref<IntroService>(this)); }

engine::Task<void> IntroService::CheckAndHandOver(engine::Ref<IntroService> self) {
    // Clears what an earlier check put up, so that a re-update does not stack a second event
    // system; on the first check there is normally nothing to clear.
    if (engine::GameObject* instantiated = self->m_EventSystemInstantiated.Get()) engine::Destroy(instantiated);
    self->m_EventSystemInstantiated = {};
    if (engine::GameObject* modal = self->m_NeedUpdateModal.Get()) modal->SetActive(false);

    // Starts as true so that a missing check service leads on to the next scene.
    bool carryOn = true;
    if (GoogleCheckUpdateService* check = self->m_CheckUpdateService.Get()) {
        engine::Task<bool> answer = check->Execute();
        carryOn = co_await std::move(answer);
        if (!self) co_return;
    } else {
        engine::Log::Warning("[startup] no update check is set: carrying on");
    }

    if (carryOn) {
        ClearEventSystems();
        const char* next = GetStoredValueStatic<bool>(kHasInitialPreference, false) ? kSignInScene : kFirstRunScene;
        if (SceneLoader* loader = self->m_SceneLoader.Get()) {
            loader->Load(next);
        } else {
            engine::Log::Warning("[startup] no scene loader is set: loading '" + std::string(next) + "' directly");
            engine::Scenes().LoadScene(next);
        }
        co_return;
    }

    // An update is required: the question, with an event system so that its buttons take touches.
    if (self->m_EventSystemTemplate.IsSet()) {
        engine::GameObject* system = engine::Engine::Current().GetTemplates().Instantiate(self->m_EventSystemTemplate);
        // Kept so that the next check can destroy this one.
        self->m_EventSystemInstantiated = engine::Ref<engine::GameObject>(system);
    }
    if (engine::GameObject* modal = self->m_NeedUpdateModal.Get()) modal->SetActive(true);
}

void IntroService::ClearEventSystems() {
    // OnDestroy also calls this, possibly when no engine exists any more; there is then nothing to
    // search.
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return;
    for (engine::EventSystem* system : engine->Scenes().FindObjectsOfType<engine::EventSystem>(true))
        engine::Destroy(&system->GetGameObject());
}

}  // namespace zk
