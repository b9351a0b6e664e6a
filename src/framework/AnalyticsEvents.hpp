#pragma once
// The analytics events of the framework's own: matches played (post-game scene), onboarding completed
// (lobby) and the roulette opened (bound by the designers to the control that opens it).
#include <string>

#include "engine/Event.hpp"
#include "framework/Controller.hpp"
#include "framework/Core.hpp"

namespace zk {

// Stored int: matches counted so far.
inline constexpr const char* kMatchPlaysPreference = "match_plays";
// Stored bool: the onboarding-completed events were sent.
inline constexpr const char* kCompletedTutorialPreference = "completed_tutorial";
// The bus event (an int step) raised when the backend accepted a new onboarding step.
inline constexpr const char* kOnBoardingStepUpdatedEvent = "OnBoardingStepUpdated";

class AnalyticsLogMatchEvent : public Service {
public:
    // Designer-editable.
    std::string m_FirstEventName = "jugador";
    int m_FirstEventMatches = 3;
    std::string m_SecondEventName = "super_jugador";
    int m_SecondEventMatches = 10;
    std::string m_ThirdEventName = "mega_jugador";
    int m_ThirdEventMatches = 50;

protected:
    // When the object is first active (once per visit of its scene): the count before this match is compared
    // with each threshold in order, a match sending its event ("Play {0} matches", value = the count) to the
    // three services; then the count + 1 is stored.
    void Awake() override;
};

class AnalyticsLogCompletedTutorialEvent : public Core {
public:
    // Onboarding step 99, the first time on this installation: the three onboarding-completed events.
    void OnBoardingStepUpdated(int step);

    static constexpr int kCompletedStep = 99;

protected:
    // When the object is first active: listens to the bus event "OnBoardingStepUpdated" (an int step).
    void Awake() override;
    // When destroyed: stops listening.
    void OnDestroy() override;

private:
    engine::EventToken m_Token = 0;
};

class SocialEventsMainService : public Service {
public:
    // "roulette_opened", "Roulette has opened", to the social SDK only.
    void RouletteOpened();
};

}  // namespace zk
