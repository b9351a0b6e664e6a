#pragma once
// The attribution service: started once, then events with text values.
#include <map>
#include <string>
#include <vector>

namespace engine {

class AttributionSdk {
public:
    AttributionSdk() = default;
    AttributionSdk(const AttributionSdk&) = delete;
    AttributionSdk& operator=(const AttributionSdk&) = delete;
    virtual ~AttributionSdk() = default;

    virtual void Start() = 0;
    [[nodiscard]] virtual bool IsStarted() const = 0;
    virtual void TrackEvent(const std::string& name, const std::map<std::string, std::string>& values) = 0;
};

// The app's stand-in and the tests' recording. Main thread.
class StandInAttributionSdk final : public AttributionSdk {
public:
    struct TrackedEvent {
        std::string name;
        std::map<std::string, std::string> values;
    };

    void Start() override { ++m_StartCalls; }
    [[nodiscard]] bool IsStarted() const override { return m_StartCalls > 0; }
    // Events are kept whether or not Start was called (the service queues them).
    void TrackEvent(const std::string& name, const std::map<std::string, std::string>& values) override;

    // Script: while set, TrackEvent throws std::runtime_error (nothing is recorded).
    void SetThrowOnEvents(bool throwOnEvents) { m_ThrowOnEvents = throwOnEvents; }

    // Record.
    [[nodiscard]] int StartCalls() const { return m_StartCalls; }
    [[nodiscard]] const std::vector<TrackedEvent>& Events() const { return m_Events; }

private:
    int m_StartCalls = 0;
    bool m_ThrowOnEvents = false;
    std::vector<TrackedEvent> m_Events;
};

}  // namespace engine
