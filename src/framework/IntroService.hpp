#pragma once
// The launch sequence of the first scene: prepare the addressable asset system, apply the stored UI language,
// check that the device is online (else the retry text), start the social and analytics SDKs and record the
// app's very first start once per installation, play the intro video and, when it ends, ask the store
// whether an update is required; then hand over to "Auth" once the first-run flow was finished before
// ("has_initial"), else to "Initial".
//
// Every step that can fail is logged and skipped, so start-up always reaches its next scene: a failing asset
// system (the diagnostic event "excetion_initialization_addressable"), an SDK that fails to start or does not
// answer within kSdkStartTimeout (the first-run event then waits for a later launch), a missing intro clip
// (no video), a failed update query (carry on). Only an available update holds the scene, on the update
// question with its re-update button.
#include <string>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/Templates.hpp"
#include "engine/media/VideoPlayer.hpp"
#include "framework/AnalyticsSdkService.hpp"
#include "framework/Controller.hpp"
#include "framework/GoogleCheckUpdateService.hpp"
#include "framework/LanguageSetterService.hpp"
#include "framework/SceneLoader.hpp"
#include "framework/SocialSdkService.hpp"

namespace zk {

// Stored bool: the first-run analytics event has been sent on this installation.
inline constexpr const char* kFirstInitialSendedPreference = "first_initial_sended";

class IntroService : public Service {
public:
    static constexpr const char* kAddressablesFailedEvent = "excetion_initialization_addressable";
    static constexpr const char* kFirstRunEvent = "first_initial_app";
    static constexpr const char* kFirstRunDescription = "First initial app";
    static constexpr const char* kSignInScene = "Auth";
    static constexpr const char* kFirstRunScene = "Initial";
    // Real seconds an SDK start step may take before start-up goes on without it.
    static constexpr double kSdkStartTimeout = 10;

    // Designer-set.
    engine::Ref<LanguageSetterService> m_LanguageSetterService;
    engine::Ref<GoogleCheckUpdateService> m_CheckUpdateService;
    engine::Ref<engine::VideoPlayer> m_VideoPlayer;
    engine::Ref<AnalyticsSdkService> m_AnalyticsSdkService;
    engine::Ref<SocialSdkService> m_SocialSdkService;
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::Ref<engine::GameObject> m_NeedUpdateModal;
    engine::TemplateRef m_EventSystemTemplate;
    engine::Ref<engine::GameObject> m_NoInternetText;

    // The UI event system made from the template while the update question is up, or nothing.
    engine::Ref<engine::GameObject> m_EventSystemInstantiated;

    // The retry button: hides the no-internet text and runs the launch sequence again from its first step.
    void Retry();
    // The end of the intro clip: pauses the video and checks for an update.
    void VideoEnded(engine::VideoPlayer& player);
    // The store check and the hand-over.
    engine::Task<void> IntroCheck();
    // The re-update button: checks again.
    void ReUpdate();
    // Destroys the object of every UI event system of the loaded scenes, inactive ones included.
    static void ClearEventSystems();

protected:
    // Before the first update: runs the launch sequence.
    void Start() override;
    // When destroyed: clears the event systems and stops following the video.
    void OnDestroy() override;

private:
    static engine::FireAndForget LaunchSequence(engine::Ref<IntroService> self);
    static engine::Task<void> StartSdks(engine::Ref<IntroService> self);
    static engine::Task<void> CheckAndHandOver(engine::Ref<IntroService> self);
    void PlayIntro();

    engine::EventToken m_VideoToken = 0;
    bool m_Launching = false;
};

}  // namespace zk
