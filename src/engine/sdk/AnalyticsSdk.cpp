/*
 * Stands in for an analytics and push-messaging service: it records calls and answers from values
 * set beforehand. The start check answers either on a new thread or through a posted notice, and
 * the token task is completed by a notice. Worker threads get copies of what they need and do not
 * touch the members, so the recorded state needs no lock. They stay in a list until WaitForWorkers
 * joins them.
 */
#include "engine/sdk/AnalyticsSdk.hpp"

#include <stdexcept>

#include "engine/Log.hpp"
#include "engine/sdk/Notice.hpp"

namespace engine {

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "Unknown";
}

StandInAnalyticsSdk::StandInAnalyticsSdk() = default;

// Joining must happen before the thread list is destroyed, since destroying a joinable std::thread
// ends the program.
StandInAnalyticsSdk::~StandInAnalyticsSdk() { WaitForWorkers(); }

void StandInAnalyticsSdk::CheckAndFixDependencies(std::function<void(DependencyStatus)> onAnswer) {
    ++m_DependencyChecks;
    // The check is counted even when no answer will follow.
    if (!m_Status || !onAnswer) return;
    DependencyStatus status = *m_Status;
    if (!m_OnWorker) {
        PostSdkNotice([status, answer = std::move(onAnswer)] { answer(status); });
        return;
    }
    m_Workers.emplace_back([status, answer = std::move(onAnswer)] {
        try {
            answer(status);
        } catch (const std::exception& e) {
            // Nothing may escape a thread; the log's listeners live on the main thread.
            PostSdkNotice([text = std::string(e.what())] {
                Log::Exception("[sdk] analytics: the start check's answer threw: " + text);
            });
        } catch (...) {
            PostSdkNotice([] { Log::Exception("[sdk] analytics: the start check's answer threw"); });
        }
    });
}

void StandInAnalyticsSdk::SetLogLevel(AnalyticsLogLevel level) { m_LogLevel = level; }

void StandInAnalyticsSdk::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    // Thrown before the push, so a failed event leaves no record.
    if (m_ThrowOnEvents) throw std::runtime_error("[sdk] analytics: event '" + name + "' failed");
    m_Events.push_back(LoggedEvent{name, parameters});
}

Task<std::string> StandInAnalyticsSdk::GetTokenAsync() {
    ++m_TokenRequests;
    TaskCompletionSource<std::string> done;
    // Token and error are captured at the call, so a later SetToken or FailToken affects only
    // later requests. An error wins over the token.
    PostSdkNotice([done, token = m_Token, error = m_TokenError]() mutable {
        if (error)
            done.TrySetException(std::make_exception_ptr(std::runtime_error(*error)));
        else
            done.TrySetResult(token);
    });
    return done.Task();
}

void StandInAnalyticsSdk::SetDependencyStatus(std::optional<DependencyStatus> status) { m_Status = status; }
void StandInAnalyticsSdk::SetAnswerOnWorkerThread(bool onWorker) { m_OnWorker = onWorker; }

void StandInAnalyticsSdk::SetToken(std::string token) {
    m_Token = std::move(token);
    // Clearing the error lets requests succeed again after FailToken, which leaves the stored
    // token in place.
    m_TokenError.reset();
}

void StandInAnalyticsSdk::FailToken(std::string error) { m_TokenError = std::move(error); }
void StandInAnalyticsSdk::SetThrowOnEvents(bool throwOnEvents) { m_ThrowOnEvents = throwOnEvents; }

// Must not be called from an answer running on a worker, as that thread would try to join itself.
// Notices the workers have posted may still be pending when this returns.
void StandInAnalyticsSdk::WaitForWorkers() {
    for (auto& worker : m_Workers)
        if (worker.joinable()) worker.join();
    m_Workers.clear();
}

}  // namespace engine
