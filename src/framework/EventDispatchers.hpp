#pragma once
// Product analytics: one class-wide dispatcher per outside service, each with one event form with and one
// without a value. They keep no state and never let an error out: a failing or absent service affects no
// caller. Callers that report one event to all three call social, analytics, attribution, in that order.
//
//   SocialEventDispatcher::Dispatch("first_initial_app", "First initial app");
//   AnalyticsEventDispatcher::Dispatch("jugador", "Play 3 matches", 3.0f);
//
// Main thread only.
#include <string>

namespace zk {

// The social-network SDK: app event `name`, value to sum (the value form only), {"fb_description": description}.
class SocialEventDispatcher {
public:
    SocialEventDispatcher() = delete;
    static void Dispatch(const std::string& m_EventName, const std::string& m_Description);
    static void Dispatch(const std::string& m_EventName, const std::string& m_Description, float m_Value);
};

// The analytics service: event `name` with ("description", text) and, in the value form, ("value", the value
// widened to double precision).
class AnalyticsEventDispatcher {
public:
    AnalyticsEventDispatcher() = delete;
    static void Dispatch(const std::string& m_EventName, const std::string& m_Description);
    static void Dispatch(const std::string& m_EventName, const std::string& m_Description, float m_Value);
};

// The attribution service: event `name` with {"description": text} and, in the value form, "value": the value
// as text in the default number format ("3", "0.5").
class AttributionEventDispatcher {
public:
    AttributionEventDispatcher() = delete;
    static void Dispatch(const std::string& m_EventName, const std::string& m_Description);
    static void Dispatch(const std::string& m_EventName, const std::string& m_Description, float m_Value);
};

// One analytics-service event with one named parameter; errors reach the caller. Nothing in the game calls it.
class AppAnalytic {
public:
    AppAnalytic() = delete;
    static void Register(const std::string& eventName, const std::string& parameterName, float parameterValue);
    static void Register(const std::string& eventName, const std::string& parameterName,
                         const std::string& parameterValue);
    static void Register(const std::string& eventName, const std::string& parameterName, double parameterValue);
};

}  // namespace zk
