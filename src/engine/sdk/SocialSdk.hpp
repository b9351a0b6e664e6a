#pragma once
// The social network's SDK: initialisation, app activation and app events.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class SocialSdk {
public:
    SocialSdk() = default;
    SocialSdk(const SocialSdk&) = delete;
    SocialSdk& operator=(const SocialSdk&) = delete;
    virtual ~SocialSdk() = default;

    [[nodiscard]] virtual bool IsInitialized() const = 0;
    // Starts initialisation. onInitialized runs on the main thread once it has finished, successfully or not
    // (IsInitialized() then tells which); onVisibilityChanged(shown) when the SDK's own screens show or hide.
    virtual void Initialize(std::function<void()> onInitialized, std::function<void(bool)> onVisibilityChanged) = 0;
    // Tells the network that the app was opened.
    virtual void ActivateApp() = 0;
    // An app event: its name, an optional value to sum, and text parameters.
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const std::map<std::string, std::string>& parameters) = 0;
};

// The app's stand-in and the tests' recording: initialises when asked, keeps every call. Main thread.
class StandInSocialSdk final : public SocialSdk {
public:
    enum class InitOutcome { Initialized, NotInitialized, NoAnswer };
    struct AppEvent {
        std::string name;
        std::optional<float> valueToSum;
        std::map<std::string, std::string> parameters;
    };

    StandInSocialSdk();

    [[nodiscard]] bool IsInitialized() const override;
    void Initialize(std::function<void()> onInitialized, std::function<void(bool)> onVisibilityChanged) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const std::map<std::string, std::string>& parameters) override;

    // Script. As though an earlier initialisation had finished (or not).
    void SetInitialized(bool initialized);
    // What the next initialisations report (next frame); Initialized unless set. NoAnswer never calls back.
    void SetInitOutcome(InitOutcome outcome);
    // While set, LogAppEvent throws std::runtime_error, as a failing service would (nothing is recorded).
    void SetThrowOnEvents(bool throwOnEvents);

    // Record.
    [[nodiscard]] int InitializeCalls() const;
    [[nodiscard]] int ActivateCalls() const;
    [[nodiscard]] const std::vector<AppEvent>& Events() const;

private:
    struct State;
    std::shared_ptr<State> m_State;
};

}  // namespace engine
