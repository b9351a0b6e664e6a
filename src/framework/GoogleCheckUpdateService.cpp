/*
 * Runs the store's update check as a routine that reports through a completion source. Execute
 * starts the routine and hands out the task; the routine waits for the query, then for the update
 * flow if there is one, and settles the answer on each way out.
 */
#include "framework/GoogleCheckUpdateService.hpp"

#include <exception>
#include <string>

#include "engine/Log.hpp"
#include "engine/sdk/Sdk.hpp"

namespace zk {

namespace {

// An exception_ptr cannot be read directly, so it is rethrown here to reach its message.
std::string Describe(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown error";
    }
    return "no error";
}

}  // namespace

engine::Task<bool> GoogleCheckUpdateService::Execute() {
    // A check that cannot run (the engine says why) must not hold the scene: carry on as without an update.
    if (StartRoutine(CheckForUpdate(m_Answer)) == 0) m_Answer.TrySetResult(true);
    return m_Answer.Task();
}

engine::Routine GoogleCheckUpdateService::CheckForUpdate(engine::TaskCompletionSource<bool> answer) {
    // The store's update client, asked afresh for every check.
    engine::Task<engine::AppUpdateInfo> query = engine::Sdk::AppUpdate().GetAppUpdateInfo();
    // The predicate refers to query by reference, so query must stay a local of this routine,
    // whose frame lives across the wait.
    engine::WaitUntil queried{[&query] { return query.IsCompleted(); }};
    co_await queried;
    if (query.IsFaulted()) {
        engine::Log::Warning("[update] the store's update information could not be read (" +
                             Describe(query.Exception()) + "): carrying on");
        answer.TrySetResult(true);
        co_return;
    }
    const engine::AppUpdateInfo info = query.Result();
    if (info.availability != engine::UpdateAvailability::UpdateAvailable) {
        answer.TrySetResult(true);
        co_return;
    }
    engine::Task<void> flow = engine::Sdk::AppUpdate().StartUpdate(
        info, engine::AppUpdateOptions{.immediate = true, .allowAssetPackDeletion = false});
    engine::WaitUntil updated{[&flow] { return flow.IsCompleted(); }};
    co_await updated;
    // A failed flow is only logged and still answers false, so the caller does not carry on past
    // an available update.
    if (flow.IsFaulted())
        engine::Log::Warning("[update] the store's update flow ended without updating: " + Describe(flow.Exception()));
    answer.TrySetResult(false);
}

}  // namespace zk
