#include "framework/AnalyticsSdkService.hpp"

#include <exception>

#include "engine/sdk/Sdk.hpp"

namespace zk {

namespace {

engine::Task<bool> OnDependencyAnswer(engine::Task<engine::DependencyStatus> checked) {
    const engine::DependencyStatus status = co_await std::move(checked);
    if (status != engine::DependencyStatus::Available) throw AnalyticsUnavailable(status);
    engine::Sdk::Analytics().SetLogLevel(engine::AnalyticsLogLevel::Debug);
    co_return true;
}

}  // namespace

engine::Task<bool> AnalyticsSdkService::Run() {
    engine::TaskCompletionSource<engine::DependencyStatus> answer;
    engine::Task<engine::DependencyStatus> checked = answer.Task();
    // May run on a worker thread: it only completes the source. The callback holds the only source, so a
    // service that drops it without answering leaves no waiting frame behind.
    engine::Sdk::Analytics().CheckAndFixDependencies(
        [answer = std::move(answer)](engine::DependencyStatus status) mutable { answer.TrySetResult(status); });
    return OnDependencyAnswer(std::move(checked));
}

engine::Task<std::string> AnalyticsSdkService::GetTokenAsync() { return engine::Sdk::Analytics().GetTokenAsync(); }

}  // namespace zk
