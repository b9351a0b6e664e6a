/*
 * Sends milestone events to the social, analytics and attribution dispatchers, using stored
 * preferences to decide when. The match component counts its own activations and compares before
 * it increments. The onboarding component listens on the event bus from Awake to OnDestroy and
 * sends once, guarded by a stored flag. The roulette handler keeps no state and sends each time it
 * is called.
 */
#include "framework/AnalyticsEvents.hpp"

#include <array>
#include <utility>

#include "engine/EventBus.hpp"
#include "framework/EventDispatchers.hpp"

namespace zk {

void AnalyticsLogMatchEvent::Awake() {
    const int count = GetStoredValue<int>(kMatchPlaysPreference, 0);
    const std::array<std::pair<const std::string*, int>, 3> thresholds = {{{&m_FirstEventName, m_FirstEventMatches},
                                                                           {&m_SecondEventName, m_SecondEventMatches},
                                                                           {&m_ThirdEventName, m_ThirdEventMatches}}};
    // With the default thresholds the stored count runs 0, 1, 2, 3, so the fourth activation sends
    // "Play 3 matches" with value 3 and then stores 4. Thresholds set to the same number each send
    // their event.
    for (const auto& [name, matches] : thresholds) {
        if (count != matches) continue;
        const std::string description = "Play " + std::to_string(count) + " matches";
        const auto value = static_cast<float>(count);
        SocialEventDispatcher::Dispatch(*name, description, value);
        AnalyticsEventDispatcher::Dispatch(*name, description, value);
        AttributionEventDispatcher::Dispatch(*name, description, value);
    }
    StoreValue(kMatchPlaysPreference, count + 1);
}

void AnalyticsLogCompletedTutorialEvent::Awake() {
    m_Token = engine::EventBus::Register(kOnBoardingStepUpdatedEvent, this,
                                         &AnalyticsLogCompletedTutorialEvent::OnBoardingStepUpdated);
}

void AnalyticsLogCompletedTutorialEvent::OnDestroy() {
    if (m_Token != 0) engine::EventBus::Unregister(m_Token);
    // Zero means not registered.
    m_Token = 0;
}

void AnalyticsLogCompletedTutorialEvent::OnBoardingStepUpdated(int step) {
    if (step != kCompletedStep || GetStoredValue<bool>(kCompletedTutorialPreference)) return;
    const std::string description = "Player completes onboarding";
    SocialEventDispatcher::Dispatch("fb_mobile_tutorial_completion", description);
    AnalyticsEventDispatcher::Dispatch("tutorial_completion", description);
    AttributionEventDispatcher::Dispatch("tutorial_completion", description);
    // Written after the dispatches, so an exception from one of them leaves the flag unset and a
    // later step 99 sends again.
    StoreValue(kCompletedTutorialPreference, true);
}

void SocialEventsMainService::RouletteOpened() {
    SocialEventDispatcher::Dispatch("roulette_opened", "Roulette has opened");
}

}  // namespace zk
