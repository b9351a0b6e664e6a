/*
 * Takes an operation from pending to its single outcome, success or failure. The status and any
 * error are stored first, then the task form is settled, then the completion callbacks run, so
 * whoever is notified already sees the final state. Abandoning takes neither path and leaves the
 * status at None.
 */
#include "engine/assets/AsyncOperationHandle.hpp"

#include <stdexcept>

#include "engine/Log.hpp"

namespace engine {

const char* AsyncOperationStatusName(AsyncOperationStatus status) {
    switch (status) {
        case AsyncOperationStatus::None: return "None";
        case AsyncOperationStatus::Succeeded: return "Succeeded";
        case AsyncOperationStatus::Failed: return "Failed";
    }
    return "?";
}

float DownloadStatus::Percent() const {
    // Guards the division. Otherwise 50 of 200 bytes gives 0.25, and the value is not clamped.
    if (TotalBytes <= 0) return IsDone ? 1.0f : 0.0f;
    return static_cast<float>(static_cast<double>(DownloadedBytes) / static_cast<double>(TotalBytes));
}

namespace detail {

DownloadStatus OperationStateBase::GetDownloadStatus() const {
    return DownloadStatus{m_TotalBytes, m_DownloadedBytes, IsDone()};
}

void OperationStateBase::SetDownloadStatus(std::int64_t total, std::int64_t downloaded) {
    m_TotalBytes = total;
    m_DownloadedBytes = downloaded;
    // Also drives PercentComplete() until the operation is done; an unknown or zero total shows as
    // 0.
    m_Percent = total > 0 ? static_cast<float>(static_cast<double>(downloaded) / static_cast<double>(total)) : 0.0f;
}

void OperationStateBase::Fail(std::exception_ptr error) {
    // The first outcome wins; later calls change nothing and raise no second notice.
    if (IsDone()) return;
    // Ensures that a failed operation has an exception to hand to its task and a text for its
    // error.
    if (!error) error = std::make_exception_ptr(std::logic_error("an operation failed without an error"));
    m_Exception = std::move(error);
    m_Error = ErrorText(m_Exception);
    m_Status = AsyncOperationStatus::Failed;
    Log::Error("[assets] " + m_DebugName + " failed: " + m_Error);
    SettleTask();
    RaiseCompleted();
}

void OperationStateBase::FinishSucceeded() {
    if (IsDone()) return;
    m_Status = AsyncOperationStatus::Succeeded;
    SettleTask();
    RaiseCompleted();
}

void OperationStateBase::RaiseCompleted() {
    // Callbacks are dropped once they ran: what they hold must not outlive the notice.
    m_Completed.Invoke();
    m_Completed.Clear();
    // Set after the callbacks, so the handle they receive still counts as valid while they run.
    if (m_AutoRelease) m_Released = true;
}

void OperationStateBase::Abandon() {
    if (IsDone()) return;
    DropTask();
    m_Completed.Clear();
}

std::string ErrorText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        // An exception_ptr cannot be inspected directly; rethrowing it is how its text is reached.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace detail
}  // namespace engine
