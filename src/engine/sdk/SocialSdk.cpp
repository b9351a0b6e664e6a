#include "engine/sdk/SocialSdk.hpp"

#include <stdexcept>

#include "engine/sdk/Notice.hpp"

namespace engine {

struct StandInSocialSdk::State {
    bool initialized = false;
    InitOutcome outcome = InitOutcome::Initialized;
    bool throwOnEvents = false;
    int initializeCalls = 0;
    int activateCalls = 0;
    std::vector<AppEvent> events;
};

StandInSocialSdk::StandInSocialSdk() : m_State(std::make_shared<State>()) {}

bool StandInSocialSdk::IsInitialized() const { return m_State->initialized; }

void StandInSocialSdk::Initialize(std::function<void()> onInitialized, std::function<void(bool)> onVisibilityChanged) {
    (void)onVisibilityChanged;  // the stand-in has no screens of its own
    ++m_State->initializeCalls;
    InitOutcome outcome = m_State->outcome;
    // The call is already counted, so InitializeCalls rises even when no callback will follow.
    if (outcome == InitOutcome::NoAnswer) return;
    PostSdkNotice([state = m_State, outcome, done = std::move(onInitialized)] {
        // The flag is set before the callback, which can therefore read IsInitialized.
        // NotInitialized leaves the flag alone, so an earlier success stands.
        if (outcome == InitOutcome::Initialized) state->initialized = true;
        if (done) done();
    });
}

void StandInSocialSdk::ActivateApp() { ++m_State->activateCalls; }

void StandInSocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                   const std::map<std::string, std::string>& parameters) {
    if (m_State->throwOnEvents) throw std::runtime_error("[sdk] social network: event '" + name + "' failed");
    m_State->events.push_back(AppEvent{name, valueToSum, parameters});
}

void StandInSocialSdk::SetInitialized(bool initialized) { m_State->initialized = initialized; }
void StandInSocialSdk::SetInitOutcome(InitOutcome outcome) { m_State->outcome = outcome; }
void StandInSocialSdk::SetThrowOnEvents(bool throwOnEvents) { m_State->throwOnEvents = throwOnEvents; }
int StandInSocialSdk::InitializeCalls() const { return m_State->initializeCalls; }
int StandInSocialSdk::ActivateCalls() const { return m_State->activateCalls; }
const std::vector<StandInSocialSdk::AppEvent>& StandInSocialSdk::Events() const { return m_State->events; }

}  // namespace engine
