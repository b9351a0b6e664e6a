/*
 * Bridges engine operations that report by callback to awaitable tasks: GetTask settles the task
 * at once for a finished operation and otherwise leaves that to a completion handler.
 */
#include "framework/ExtensionMethods.hpp"

#include <exception>

#include "engine/Log.hpp"

namespace zk {

namespace {

void Settle(engine::TaskCompletionSource<void>& source, const engine::AsyncOperation& op) {
    if (op.Failed())
        source.TrySetException(std::make_exception_ptr(AsyncOperationFailed(op.Error())));
    else
        source.TrySetResult();
}

}  // namespace

engine::Task<void> ExtensionMethods::GetTask(const std::shared_ptr<engine::AsyncOperation>& asyncOp) {
    engine::TaskCompletionSource<void> source;
    if (!asyncOp) {
        engine::Log::Error("[tasks] GetTask was given no operation");
        // The error travels in the task, so it surfaces at the await and not at this call.
        source.SetException(std::make_exception_ptr(std::invalid_argument("no asynchronous operation")));
        return source.Task();
    }
    // The completion notice is raised once: an operation already done would never complete the task.
    if (asyncOp->IsDone()) {
        Settle(source, *asyncOp);
        return source.Task();
    }
    engine::Task<void> task = source.Task();
    // The handler holds its own copy of the source, because the local one is gone when the notice
    // arrives; mutable lets Settle change that copy.
    asyncOp->Completed.Add([source](engine::AsyncOperation& op) mutable { Settle(source, op); });
    return task;
}

}  // namespace zk
