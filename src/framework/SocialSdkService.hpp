#pragma once
// The start step of the social-network SDK, awaited by the first scene: initialise it (once) and tell it
// that the app was opened.
#include "engine/Task.hpp"
#include "framework/Controller.hpp"

namespace zk {

class SocialSdkService : public Service {
public:
    // Already initialised: activates the app and answers true at once. Otherwise starts the initialisation
    // (unless this component's is still running) and returns the component's one task: true once the SDK
    // reports itself initialised (the app activated), false with a warning line when it does not. The task is
    // settled by the first answer; a later start's answer only shows in IsInitialized().
    engine::Task<bool> Execute();

private:
    engine::TaskCompletionSource<bool> m_Initialized;
    bool m_Initializing = false;
};

}  // namespace zk
