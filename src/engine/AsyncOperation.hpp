#pragma once
// An asynchronous engine operation (scene load or unload): progress, done flag, activation gate
// and a completion notice raised on the main thread from the frame loop.
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.hpp"

namespace engine {

class AsyncOperation {
public:
    [[nodiscard]] float Progress() const { return m_Progress; }
    [[nodiscard]] bool IsDone() const { return m_Done; }
    // A failed operation is done at once, with the reason in Error() (and in the log).
    [[nodiscard]] bool Failed() const { return !m_Error.empty(); }
    [[nodiscard]] const std::string& Error() const { return m_Error; }

    // While false, a load stops at 0.9 and does not activate its scene.
    [[nodiscard]] bool AllowSceneActivation() const { return m_AllowActivation; }
    void SetAllowSceneActivation(bool allow) { m_AllowActivation = allow; }
    int priority = 0;

    // Raised once, when the operation is done (check IsDone() before subscribing late).
    Event<AsyncOperation&> Completed;

    // Plumbing for the operation's owner.
    void SetProgress(float p) { m_Progress = p; }
    void Finish();
    void Fail(std::string error);

private:
    float m_Progress = 0.0f;
    bool m_Done = false;
    bool m_AllowActivation = true;
    std::string m_Error;
};

}  // namespace engine
