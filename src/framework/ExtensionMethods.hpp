#pragma once
// Turns an engine asynchronous operation (a scene load or unload) into an awaitable task.
//
//   auto op = engine::Scenes().LoadSceneAsync("Main");
//   co_await ExtensionMethods::GetTask(op);       // resumes once the operation's completion notice is raised
//
// The task completes when the operation does; an operation that is already done gives a completed task.
// A failed operation faults the task with AsyncOperationFailed (its error text), so awaiting code does not
// carry on as if it had succeeded. A null operation faults it with std::invalid_argument (and an error line).
// Don't keep the operation in the awaiting coroutine's frame past the await: an operation that never
// completes would then hold the coroutine for ever.
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/AsyncOperation.hpp"
#include "engine/Task.hpp"

namespace zk {

class AsyncOperationFailed : public std::runtime_error {
public:
    explicit AsyncOperationFailed(const std::string& error) : std::runtime_error(error) {}
};

class ExtensionMethods {
public:
    ExtensionMethods() = delete;

    // A task that completes (with no value) when the operation's completion notice is raised.
    static engine::Task<void> GetTask(const std::shared_ptr<engine::AsyncOperation>& asyncOp);
    // The same task, to be awaited directly: co_await ExtensionMethods::GetAwaiter(op).
    static engine::Task<void> GetAwaiter(const std::shared_ptr<engine::AsyncOperation>& asyncOp) {
        return GetTask(asyncOp);
    }
};

}  // namespace zk
