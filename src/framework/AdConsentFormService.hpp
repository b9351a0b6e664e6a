#pragma once
// The player's advertising consent: asks the ads SDK's consent service for it and shows the consent form
// when one is required, announcing the outcome through OnConsentUpdated.
#include <optional>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/sdk/AdsSdk.hpp"
#include "framework/Core.hpp"

namespace zk {

class AdConsentFormService : public Core {
public:
    static constexpr const char* kConsentErrorEvent = "ad_form_consent_error";
    static constexpr const char* kConsentErrorText = "Error accepting ad consent form: ";

    // Designer-set: shown while the consent information is requested.
    engine::Ref<engine::GameObject> m_LoadingConsentForm;

    // True when the consent step ended without an error, false when it failed.
    static engine::Event<bool> OnConsentUpdated;

    // Whether adverts may be requested with the consent obtained so far.
    static bool CanRequestAds();

    // Shows m_LoadingConsentForm and asks for the consent information; the answer goes to OnConsentInfoUpdated.
    void UpdateConsent();
    // Hides the loading object. An error: OnConsentUpdated(false) and the diagnostic event
    // "ad_form_consent_error". Otherwise the consent form when one is required, then OnConsentUpdated(true), or
    // (for a form error) false and the diagnostic event.
    void OnConsentInfoUpdated(const std::optional<engine::AdError>& consentError);

private:
    static void OnConsentFormDismissed(const std::optional<engine::AdError>& formError);
    static void Fail(const engine::AdError& error);
};

}  // namespace zk
