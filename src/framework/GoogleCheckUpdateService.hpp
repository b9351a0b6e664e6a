#pragma once
// The store's in-app update check as one awaitable answer: true to carry on (no update available, or the
// store could not be asked), false when an immediate update was started.
//
// The answer is settled once per component, by its first check: a later Execute (the re-update button)
// returns that same answer at once, while its check still runs and opens the store's update flow again when
// an update is still available.
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/sdk/AppUpdateService.hpp"
#include "framework/Controller.hpp"

namespace zk {

class GoogleCheckUpdateService : public Service {
public:
    // Starts the check routine on this component with a new update client and returns the answer's task (true
    // at once, after the engine's error line, when this component is not active).
    engine::Task<bool> Execute();

private:
    // Asks for the update information (polled once a frame); when an update is available, starts the
    // immediate update flow, waits for it and answers false; otherwise answers true.
    static engine::Routine CheckForUpdate(engine::TaskCompletionSource<bool> answer);

    engine::TaskCompletionSource<bool> m_Answer;
};

}  // namespace zk
