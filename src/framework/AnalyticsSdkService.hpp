#pragma once
// The start step of the app-analytics and push-messaging service, awaited by the first scene, and the
// push-messaging token.
#include <stdexcept>
#include <string>

#include "engine/Task.hpp"
#include "engine/sdk/AnalyticsSdk.hpp"
#include "framework/Controller.hpp"

namespace zk {

// The analytics service's dependencies are not available on this device.
class AnalyticsUnavailable : public std::runtime_error {
public:
    explicit AnalyticsUnavailable(engine::DependencyStatus status)
        : std::runtime_error(std::string("[analytics] the analytics service is not available: ") +
                             engine::DependencyStatusName(status)),
          m_Status(status) {}
    [[nodiscard]] engine::DependencyStatus Status() const { return m_Status; }

private:
    engine::DependencyStatus m_Status;
};

class AnalyticsSdkService : public Service {
public:
    // Asks the service to check and fix its dependencies. "Available": the log level goes to debug and the
    // task answers true; any other status fails it with AnalyticsUnavailable. The answer may come on a worker
    // thread; the task's awaiters resume on the main thread.
    static engine::Task<bool> Run();
    engine::Task<bool> Execute() { return Run(); }

    // The push-messaging registration token.
    static engine::Task<std::string> GetTokenAsync();
};

}  // namespace zk
