/*
 * Forwards named events to three outside services. Each Dispatch makes its whole service call,
 * from fetching the service to building the parameters, inside a lambda that Swallowing runs, so
 * an exception from those steps ends there. The Register methods of AppAnalytic call the analytics
 * service directly and let exceptions through.
 */
#include "framework/EventDispatchers.hpp"

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/sdk/Sdk.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

namespace {

// Reporting is fire and forget: whatever the service throws stays here.
void Swallowing(const std::function<void()>& send) noexcept {
    // The catch-all also takes exceptions not derived from std::exception; one that escaped this
    // noexcept function would terminate the program.
    try {
        send();
    } catch (...) {  // NOLINT(bugprone-empty-catch)
    }
}

}  // namespace

void SocialEventDispatcher::Dispatch(const std::string& m_EventName, const std::string& m_Description) {
    // Capturing by reference works because Swallowing runs the lambda before it returns; a version
    // that queued the call would need copies.
    Swallowing([&] {
        // An absent value is passed as nullopt, which stays distinct from a reported value of 0.
        engine::Sdk::Social().LogAppEvent(m_EventName, std::nullopt, {{"fb_description", m_Description}});
    });
}

void SocialEventDispatcher::Dispatch(const std::string& m_EventName, const std::string& m_Description, float m_Value) {
    Swallowing([&] { engine::Sdk::Social().LogAppEvent(m_EventName, m_Value, {{"fb_description", m_Description}}); });
}

void AnalyticsEventDispatcher::Dispatch(const std::string& m_EventName, const std::string& m_Description) {
    Swallowing([&] { engine::Sdk::Analytics().LogEvent(m_EventName, {{"description", m_Description}}); });
}

void AnalyticsEventDispatcher::Dispatch(const std::string& m_EventName, const std::string& m_Description,
                                        float m_Value) {
    Swallowing([&] {
        // Widening keeps the float's exact value, so 0.5f arrives as 0.5 but 0.1f as roughly
        // 0.1000000015.
        engine::Sdk::Analytics().LogEvent(m_EventName,
                                          {{"description", m_Description}, {"value", static_cast<double>(m_Value)}});
    });
}

void AttributionEventDispatcher::Dispatch(const std::string& m_EventName, const std::string& m_Description) {
    Swallowing([&] { engine::Sdk::Attribution().TrackEvent(m_EventName, {{"description", m_Description}}); });
}

void AttributionEventDispatcher::Dispatch(const std::string& m_EventName, const std::string& m_Description,
                                          float m_Value) {
    Swallowing([&] {
        // The number goes out as text here, unlike the double sent to analytics.
        engine::Sdk::Attribution().TrackEvent(
            m_EventName, {{"description", m_Description}, {"value", engine::FormatFloat(m_Value)}});
    });
}

void AppAnalytic::Register(const std::string& eventName, const std::string& parameterName, float parameterValue) {
    // The cast selects the double overload; without it this function would call itself endlessly.
    Register(eventName, parameterName, static_cast<double>(parameterValue));
}

void AppAnalytic::Register(const std::string& eventName, const std::string& parameterName,
                           const std::string& parameterValue) {
    engine::Sdk::Analytics().LogEvent(eventName, {{parameterName, parameterValue}});
}

void AppAnalytic::Register(const std::string& eventName, const std::string& parameterName, double parameterValue) {
    engine::Sdk::Analytics().LogEvent(eventName, {{parameterName, parameterValue}});
}

}  // namespace zk
