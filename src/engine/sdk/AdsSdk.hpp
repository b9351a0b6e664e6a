#pragma once
// The mobile-ads service: start, rewarded adverts (load, show with a reward and a close notice,
// server-side verification options, destroy) and the advertising-consent service (consent information,
// the consent form when one is required, whether adverts may be requested).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.hpp"

namespace engine {

struct AdError {
    int code = 0;
    std::string message;
};

// One advert request; the caller keeps it for reuse or makes a new one.
struct AdRequest {
    std::vector<std::string> keywords;
};

// The reward as the service gives it.
struct AdReward {
    std::string type;
    double amount = 0;
};

struct ServerSideVerificationOptions {
    std::string userId;
    std::string customData;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

// A loaded rewarded advert. Its notices come on the main thread.
class RewardedAd {
public:
    RewardedAd() = default;
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;
    virtual ~RewardedAd() = default;

    [[nodiscard]] virtual const std::string& AdUnitId() const = 0;
    // True while the advert may be shown: loaded, not yet shown, not destroyed.
    [[nodiscard]] virtual bool CanShowAd() const = 0;
    // Shows it. onUserEarnedReward runs when the player has earned the reward, before OnAdClosed.
    virtual void Show(std::function<void(const AdReward&)> onUserEarnedReward) = 0;
    virtual void SetServerSideVerificationOptions(const ServerSideVerificationOptions& options) = 0;
    virtual void Destroy() = 0;

    // The advert's full-screen content closed (after the reward, if any).
    Event<> OnAdClosed;
    // Show was called but nothing could be shown.
    Event<const AdError&> OnAdFailedToShow;
};

class AdsSdk {
public:
    AdsSdk() = default;
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;
    virtual ~AdsSdk() = default;

    // Asks the service to raise its callbacks on the main thread.
    virtual void SetRaiseEventsOnMainThread(bool onMainThread) = 0;
    // Starts the service; onInitialized runs once it has started, whatever its adapters report.
    virtual void Initialize(std::function<void()> onInitialized) = 0;
    // Loads a rewarded advert for the unit; onLoaded gets the advert, or nullptr and the error.
    virtual void LoadRewardedAd(const std::string& adUnitId, std::shared_ptr<const AdRequest> request,
                                std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)> onLoaded) = 0;

    // Whether adverts may be requested with the consent obtained so far.
    [[nodiscard]] virtual bool CanRequestAds() const = 0;
    // Updates the consent information; onUpdated gets the error, if any.
    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          std::function<void(std::optional<AdError>)> onUpdated) = 0;
    // Shows the consent form when the information says one is required; onDismissed runs when it is closed
    // (at once when none was required), with the form's error, if any.
    virtual void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<AdError>)> onDismissed) = 0;
};

struct StandInAdsScript;

// The stand-in's advert: shows nothing, and answers as its service's script says.
class StandInRewardedAd final : public RewardedAd, public std::enable_shared_from_this<StandInRewardedAd> {
public:
    // Made by StandInAdsSdk (always owned by a shared_ptr).
    StandInRewardedAd(std::string adUnitId, std::shared_ptr<const AdRequest> request,
                      std::shared_ptr<const StandInAdsScript> script);

    [[nodiscard]] const std::string& AdUnitId() const override { return m_AdUnitId; }
    [[nodiscard]] bool CanShowAd() const override { return !m_Shown && !m_Destroyed; }
    void Show(std::function<void(const AdReward&)> onUserEarnedReward) override;
    void SetServerSideVerificationOptions(const ServerSideVerificationOptions& options) override {
        m_Options = options;
    }
    void Destroy() override { m_Destroyed = true; }

    [[nodiscard]] const std::shared_ptr<const AdRequest>& Request() const { return m_Request; }
    [[nodiscard]] const std::optional<ServerSideVerificationOptions>& VerificationOptions() const { return m_Options; }
    [[nodiscard]] bool IsDestroyed() const { return m_Destroyed; }
    [[nodiscard]] int ShowCalls() const { return m_ShowCalls; }

private:
    std::string m_AdUnitId;
    std::shared_ptr<const AdRequest> m_Request;
    std::shared_ptr<const StandInAdsScript> m_Script;
    std::optional<ServerSideVerificationOptions> m_Options;
    bool m_Shown = false;
    bool m_Destroyed = false;
    int m_ShowCalls = 0;
};

enum class AdShowOutcome { Rewarded, ClosedWithoutReward, FailsToShow };

// What the stand-in answers; defaults: a device where everything is available and consent is not needed.
struct StandInAdsScript {
    bool initializeAnswers = true;     // false: Initialize never reports
    std::optional<AdError> loadError;  // set: every load fails with it
    AdShowOutcome showOutcome = AdShowOutcome::Rewarded;
    AdReward reward{"reward", 1};
    bool canRequestAds = true;                // before a consent form has been completed
    std::optional<AdError> consentInfoError;  // set: RequestConsentInfoUpdate answers it
    bool consentFormRequired = false;
    std::optional<AdError> consentFormError;  // set: a required form is dismissed with it
};

// The app's stand-in and the tests' recording. Every answer comes on the main thread, next frame. Main thread.
class StandInAdsSdk final : public AdsSdk {
public:
    StandInAdsSdk();

    void SetRaiseEventsOnMainThread(bool onMainThread) override { m_OnMainThread = onMainThread; }
    void Initialize(std::function<void()> onInitialized) override;
    void LoadRewardedAd(const std::string& adUnitId, std::shared_ptr<const AdRequest> request,
                        std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)> onLoaded) override;
    [[nodiscard]] bool CanRequestAds() const override;
    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                  std::function<void(std::optional<AdError>)> onUpdated) override;
    void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<AdError>)> onDismissed) override;

    // Script: edit it at any time; adverts already loaded read it when shown.
    StandInAdsScript& Script() { return *m_Script; }

    // Record.
    struct LoadCall {
        std::string adUnitId;
        std::shared_ptr<const AdRequest> request;
    };
    [[nodiscard]] int InitializeCalls() const { return m_InitializeCalls; }
    [[nodiscard]] bool RaisesEventsOnMainThread() const { return m_OnMainThread; }
    [[nodiscard]] const std::vector<LoadCall>& Loads() const { return m_Loads; }
    // Every advert handed out, in order.
    [[nodiscard]] const std::vector<std::shared_ptr<StandInRewardedAd>>& LoadedAds() const { return m_Ads; }
    [[nodiscard]] int ConsentInfoRequests() const { return m_ConsentInfoRequests; }
    [[nodiscard]] int ConsentFormsShown() const { return m_State->formsShown; }

private:
    struct State {
        bool consentObtained = false;
        int formsShown = 0;
    };
    std::shared_ptr<StandInAdsScript> m_Script;
    std::shared_ptr<State> m_State;
    bool m_OnMainThread = false;
    int m_InitializeCalls = 0;
    std::vector<LoadCall> m_Loads;
    std::vector<std::shared_ptr<StandInRewardedAd>> m_Ads;
    int m_ConsentInfoRequests = 0;
};

}  // namespace engine
