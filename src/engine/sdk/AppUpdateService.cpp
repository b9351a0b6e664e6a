/*
 * Answers update queries and flow starts from scripted values, with no store behind them. Each
 * call is recorded at once and its outcome is fixed during the call; the returned task settles
 * later, in a notice sent through PostSdkNotice.
 */
#include "engine/sdk/AppUpdateService.hpp"

#include <stdexcept>

#include "engine/Log.hpp"
#include "engine/sdk/Notice.hpp"

namespace engine {

Task<AppUpdateInfo> StandInAppUpdateService::GetAppUpdateInfo() {
    ++m_InfoRequests;
    TaskCompletionSource<AppUpdateInfo> done;
    AppUpdateInfo info{m_Availability, m_Availability == UpdateAvailability::UpdateAvailable ? 2 : 0};
    // The answer is copied into the notice, so a script change before the next frame affects only
    // later requests.
    PostSdkNotice([done, info, error = m_QueryError]() mutable {
        if (error)
            done.TrySetException(std::make_exception_ptr(std::runtime_error(*error)));
        else
            done.TrySetResult(info);
    });
    return done.Task();
}

Task<void> StandInAppUpdateService::StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options) {
    m_Updates.push_back(options);
    TaskCompletionSource<void> done;
    std::optional<std::string> error = m_FlowError;
    // A scripted error wins. Otherwise the caller's info decides, not m_Availability, so a default
    // AppUpdateInfo (Unknown) makes the task fault.
    if (!error && info.availability != UpdateAvailability::UpdateAvailable &&
        info.availability != UpdateAvailability::DeveloperTriggeredUpdateInProgress)
        error = "no update is available";
    if (!error)
        Log::Info(std::string("[sdk] app update: the ") + (options.immediate ? "immediate" : "flexible") +
                  " update flow would run now");
    PostSdkNotice([done, error]() mutable {
        if (error)
            done.TrySetException(std::make_exception_ptr(std::runtime_error("[sdk] app update: " + *error)));
        else
            done.TrySetResult();
    });
    return done.Task();
}

}  // namespace engine
