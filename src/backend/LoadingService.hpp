#pragma once
// The scene "Loading", between sign-in and the lobby: one ordered, awaited sequence of steps behind the
// loading bar (language, profile, game mode, content size and download, room-service sign-in, WebSocket
// channel, static data, heroes, army and its lobby model, ads), then the lobby "Main". A failing step sends
// the player where the cause can be mended:
//   no region ("RegionNotSelected")  -> "Initial"
//   no heroes ("HeroesIsEmpty")      -> "Teaser"
//   no army ("HeroesNotSelected")    -> "Heros"
//   status 401                       -> the session forgotten, "Auth"
//   anything else                    -> the remembered login forgotten (the session kept), "Auth"
// The WebSocket step may fail (or time out): the lobby opens without the channel.
//
// It also runs the content download: the question on a carrier data network, the automatic retries of a
// retryable failure (3 for the process, 2.5 s apart), the error state with its retry button, and the bar's
// waiting crawl and download display each frame. Main thread only.
#include <cstdint>
#include <exception>
#include <string>

#include "backend/DownloadAddressablesService.hpp"
#include "backend/GoogleAdsLoaderService.hpp"
#include "backend/LoadingScreen.hpp"
#include "backend/LoadingSteps.hpp"
#include "backend/MultiplayerAuthenticatorService.hpp"
#include "backend/WSClient.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/LanguageSetterService.hpp"
#include "framework/SceneLoader.hpp"

namespace zk {

class LoadingService : public Service {
public:
    static constexpr const char* kLobbyScene = "Main";
    static constexpr const char* kFirstRunScene = "Initial";
    static constexpr const char* kTeaserScene = "Teaser";
    static constexpr const char* kHeroesScene = "Heros";
    static constexpr const char* kSignInScene = "Auth";
    static constexpr int kQuestionPollMs = 50;
    static constexpr int kDownloadPollMs = 10;
    static constexpr double kRetryDelaySeconds = 2.5;
    // The notice of a failure that sends the player back to sign-in.
    static constexpr const char* kFailureTitle = "Loading failed";

    // Designer-set.
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<DownloadAddressablesService> m_DownloadAddressableService;
    engine::Ref<MultiplayerAuthenticatorService> m_MultiplayerAuthenticator;
    engine::Ref<ProfileLoaderService> m_ProfileLoaderService;
    engine::Ref<GameModeLoaderService> m_GameModeLoaderService;
    engine::Ref<HeroesLoaderService> m_HeroesLoaderService;
    engine::Ref<ArmyLoaderService> m_ArmyLoaderService;
    engine::Ref<GoogleAdsLoaderService> m_GoogleAdsLoaderService;
    engine::Ref<LanguageSetterService> m_LanguageSetterService;
    engine::Ref<WSClient> m_WebSocket;
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::Ref<LoadingBarController> m_LoadingBarController;
    engine::Ref<engine::Image> m_SliderFillImage;
    std::string m_LoadingSprite;  // sprite ids of the bar fill
    std::string m_DownloadingSprite;
    std::string m_DownloadErrorSprite;
    engine::Ref<DownloadModalController> m_AcceptDownloadModal;
    engine::Ref<engine::GameObject> m_RetryDownloadButton;

    // The download may start (cleared while the question is up).
    bool m_AcceptDownload = true;
    // The bar's waiting crawl runs.
    bool m_WaitingForDownload = true;
    // The crawl: from 10 % to 15 % over 60 s, then again.
    float m_InitialValue = 10;
    float m_ToValue = 15;
    float m_TimeToReachTarget = 60;
    float m_Timer = 0;

    // The loading sequence and its failure routing; runs on by itself.
    void Load();
    // One download pass with its failure handling; nobody awaits it.
    void StartDownload();
    // The retry button: three automatic retries again, and a pass.
    void RetryDownload();
    void ShowAcceptDownloadModal(std::int64_t size);
    // The question's buttons: accept goes on; cancel reports it and quits the application.
    void AcceptDownload();
    void CancelDownload();
    // "gprs", "ethernet" or "not-reachable".
    static std::string GetReachability();

protected:
    // Before the first update: at the end of the first frame, Load().
    void Start() override;
    // Every frame: the waiting crawl, then the download display.
    void Update() override;
    // The application quits while the scene runs: what it was doing is reported.
    void OnApplicationQuit() override;

private:
    static engine::Routine LoadAtEndOfFrame(engine::Ref<LoadingService> self);
    static engine::FireAndForget Sequence(engine::Ref<LoadingService> self);
    static engine::FireAndForget DownloadPass(engine::Ref<LoadingService> self);
    static engine::Routine CloseRoutine();
    // Sorts a failure of the sequence (first match wins).
    void Route(const std::exception_ptr& failure);
    void Bar(const std::string& text, float value);
    void SetFillSprite(const std::string& sprite);
    void ShowDownloadingSprite();
    void EnterErrorState();
    [[nodiscard]] std::string ObjectTrack() const;
    // "Could not load <step>. <what the server said>" + advice, once per failure.
    void NotifyFailure(const std::exception_ptr& failure, const char* advice) const;

    bool m_DownloadingSpriteShown = false;
    // The step the sequence is at, as the failure notice names it.
    const char* m_Step = "";
    // The label whose download the bar shows in this pass (0: none yet) and the fraction shown.
    int m_ShownLabel = 0;
    float m_ShownProgress = 0;
};

}  // namespace zk
