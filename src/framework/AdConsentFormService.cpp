/*
 * Runs the consent step as a chain of ads SDK callbacks: the information request, then the form,
 * then the OnConsentUpdated notice. An error at either stage ends the chain in Fail.
 */
#include "framework/AdConsentFormService.hpp"

#include "engine/Log.hpp"
#include "engine/sdk/Sdk.hpp"
#include "framework/ServerEventDispatcher.hpp"

namespace zk {

engine::Event<bool> AdConsentFormService::OnConsentUpdated;

bool AdConsentFormService::CanRequestAds() { return engine::Sdk::Ads().CanRequestAds(); }

void AdConsentFormService::UpdateConsent() {
    if (engine::GameObject* loading = m_LoadingConsentForm.Get()) loading->SetActive(true);
    // The callback holds a Ref instead of a bare this: if the component is gone when the answer
    // comes, the chain stops there and no notice is raised.
    engine::Ref<AdConsentFormService> self(this);
    engine::Sdk::Ads().RequestConsentInfoUpdate(engine::ConsentRequestParameters{},
                                                [self](const std::optional<engine::AdError>& error) {
                                                    if (AdConsentFormService* service = self.Get())
                                                        service->OnConsentInfoUpdated(error);
                                                });
}

void AdConsentFormService::OnConsentInfoUpdated(const std::optional<engine::AdError>& consentError) {
    // Hidden before the error check, so a failed request doesn't leave it showing.
    if (engine::GameObject* loading = m_LoadingConsentForm.Get()) loading->SetActive(false);
    if (consentError) {
        Fail(*consentError);
        return;
    }
    // The handler is static, so the form's outcome is announced even if this component is
    // destroyed while the form is open.
    engine::Sdk::Ads().LoadAndShowConsentFormIfRequired(&AdConsentFormService::OnConsentFormDismissed);
}

void AdConsentFormService::OnConsentFormDismissed(const std::optional<engine::AdError>& formError) {
    if (formError) {
        Fail(*formError);
        return;
    }
    OnConsentUpdated.Invoke(true);
}

void AdConsentFormService::Fail(const engine::AdError& error) {
    engine::Log::Warning("[ads] the advertising consent failed: " + error.message);
    OnConsentUpdated.Invoke(false);
    ServerEventDispatcher::Send(kConsentErrorEvent, kConsentErrorText + error.message);
}

}  // namespace zk
