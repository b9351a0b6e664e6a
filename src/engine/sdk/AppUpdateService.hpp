#pragma once
// The store's in-app update service: whether an update of the app is available, and the update flow.
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.hpp"

namespace engine {

enum class UpdateAvailability { Unknown, UpdateNotAvailable, UpdateAvailable, DeveloperTriggeredUpdateInProgress };

struct AppUpdateInfo {
    UpdateAvailability availability = UpdateAvailability::Unknown;
    int availableVersionCode = 0;
};

struct AppUpdateOptions {
    bool immediate = true;  // the blocking flow; false: the flexible one
    bool allowAssetPackDeletion = false;
};

class AppUpdateService {
public:
    AppUpdateService() = default;
    AppUpdateService(const AppUpdateService&) = delete;
    AppUpdateService& operator=(const AppUpdateService&) = delete;
    virtual ~AppUpdateService() = default;

    // The app's update information; the task faults when the store could not be asked.
    virtual Task<AppUpdateInfo> GetAppUpdateInfo() = 0;
    // Starts the update flow for that information; completes when the flow's operation ends, faults when it fails.
    virtual Task<void> StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options) = 0;
};

// The app's stand-in and the tests' recording: no update available unless scripted. Answers next frame. Main thread.
class StandInAppUpdateService final : public AppUpdateService {
public:
    Task<AppUpdateInfo> GetAppUpdateInfo() override;
    Task<void> StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options) override;

    // Script. UpdateNotAvailable unless set.
    void SetAvailability(UpdateAvailability availability) { m_Availability = availability; }
    // Set: the information request fails with this message; nullopt: it succeeds again.
    void SetQueryError(std::optional<std::string> error) { m_QueryError = std::move(error); }
    // Set: the update flow fails with this message (the player cancelled it, say).
    void SetUpdateFlowError(std::optional<std::string> error) { m_FlowError = std::move(error); }

    // Record.
    [[nodiscard]] int InfoRequests() const { return m_InfoRequests; }
    // The options of every update flow started, in order.
    [[nodiscard]] const std::vector<AppUpdateOptions>& UpdatesStarted() const { return m_Updates; }

private:
    UpdateAvailability m_Availability = UpdateAvailability::UpdateNotAvailable;
    std::optional<std::string> m_QueryError;
    std::optional<std::string> m_FlowError;
    int m_InfoRequests = 0;
    std::vector<AppUpdateOptions> m_Updates;
};

}  // namespace engine
