#include "framework/SocialSdkService.hpp"

#include "engine/Log.hpp"
#include "engine/sdk/Sdk.hpp"

namespace zk {

engine::Task<bool> SocialSdkService::Execute() {
    engine::SocialSdk& sdk = engine::Sdk::Social();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return engine::Task<bool>::FromResult(true);
    }
    // One source for the component's lifetime: a later start (after a failed one) hands out its settled task.
    if (!m_Initializing) {
        m_Initializing = true;
        engine::Ref<SocialSdkService> self(this);
        // The source is copied into the callback: the answer settles the task even after this component went.
        sdk.Initialize(
            [initialized = m_Initialized, self]() mutable {
                if (SocialSdkService* service = self.Get()) service->m_Initializing = false;
                engine::SocialSdk& social = engine::Sdk::Social();
                if (social.IsInitialized()) {
                    social.ActivateApp();
                    initialized.TrySetResult(true);
                } else {
                    engine::Log::Warning("[analytics] the social SDK did not initialise; its events may be lost");
                    initialized.TrySetResult(false);
                }
            },
            [](bool /*shown*/) {});
    }
    return m_Initialized.Task();
}

}  // namespace zk
