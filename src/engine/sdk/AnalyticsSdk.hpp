#pragma once
// The app-analytics and push-messaging service: its start check, events with parameters, log level and
// the push-messaging registration token.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/Task.hpp"

namespace engine {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};
// "Available", "UnavailableMissing", ...
const char* DependencyStatusName(DependencyStatus status);

enum class AnalyticsLogLevel { Verbose, Debug, Info, Warning, Error, Assert };

// A parameter value: text or a double-precision number.
using AnalyticsValue = std::variant<std::string, double>;
struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
    bool operator==(const AnalyticsParameter&) const = default;
};

class AnalyticsSdk {
public:
    AnalyticsSdk() = default;
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;
    virtual ~AnalyticsSdk() = default;

    // Checks (and where it can, fixes) what the service needs on the device. onAnswer may run on a WORKER
    // THREAD: it must touch no game object there, only complete a TaskCompletionSource (or post).
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> onAnswer) = 0;
    virtual void SetLogLevel(AnalyticsLogLevel level) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
    // The push-messaging registration token; the task faults when there is none to be had.
    virtual Task<std::string> GetTokenAsync() = 0;
};

// The app's stand-in and the tests' recording: everything available, every call kept. Main thread, except
// the start check's answer, which comes from a thread of its own unless told otherwise.
class StandInAnalyticsSdk final : public AnalyticsSdk {
public:
    StandInAnalyticsSdk();
    ~StandInAnalyticsSdk() override;  // waits for the answering threads

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> onAnswer) override;
    void SetLogLevel(AnalyticsLogLevel level) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
    Task<std::string> GetTokenAsync() override;

    // Script. The start check's answer (Available unless set); nullopt: it never answers.
    void SetDependencyStatus(std::optional<DependencyStatus> status);
    // True (the default): the answer comes from a new std::thread; false: on the main thread next frame.
    void SetAnswerOnWorkerThread(bool onWorker);
    // The token handed out next frame ("standin-push-token" unless set), or the failure of the token task.
    void SetToken(std::string token);
    void FailToken(std::string error);
    // While set, LogEvent throws std::runtime_error (nothing is recorded).
    void SetThrowOnEvents(bool throwOnEvents);

    // Record.
    struct LoggedEvent {
        std::string name;
        std::vector<AnalyticsParameter> parameters;
    };
    [[nodiscard]] const std::vector<LoggedEvent>& Events() const { return m_Events; }
    [[nodiscard]] int DependencyChecks() const { return m_DependencyChecks; }
    [[nodiscard]] int TokenRequests() const { return m_TokenRequests; }
    // The last level set, if any.
    [[nodiscard]] std::optional<AnalyticsLogLevel> LogLevel() const { return m_LogLevel; }
    // Waits until every answering thread started so far has ended.
    void WaitForWorkers();

private:
    std::optional<DependencyStatus> m_Status = DependencyStatus::Available;
    bool m_OnWorker = true;
    std::string m_Token = "standin-push-token";
    std::optional<std::string> m_TokenError;
    bool m_ThrowOnEvents = false;
    std::vector<LoggedEvent> m_Events;
    int m_DependencyChecks = 0;
    int m_TokenRequests = 0;
    std::optional<AnalyticsLogLevel> m_LogLevel;
    std::vector<std::thread> m_Workers;
};

}  // namespace engine
