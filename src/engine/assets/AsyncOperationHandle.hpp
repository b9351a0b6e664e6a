#pragma once
// The handle of an asset-system operation (an initialisation, an asset or scene load, a size query, a
// download): done flag, status, result, error, progress, download status, a completion notice and an
// awaitable Task form. Handles are cheap copies of one shared operation; a default handle is invalid.
//
//   auto handle = engine::Addressables::LoadAssetAsync<engine::TemplateAsset>("Props/Crate");
//   handle.OnCompleted([](const auto& h) { if (h.Status() == engine::AsyncOperationStatus::Succeeded) ... });
//   std::shared_ptr<engine::TemplateAsset> crate = co_await handle.Task();   // or the operation's exception
//
// Operations complete in the continuation phase of the frame loop, never inside the call that starts them
// (an operation that cannot start at all, when no engine runs, is failed at once).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Event.hpp"
#include "engine/Task.hpp"

namespace engine {

enum class AsyncOperationStatus { None, Succeeded, Failed };

const char* AsyncOperationStatusName(AsyncOperationStatus status);

struct DownloadStatus {
    std::int64_t TotalBytes = 0;
    std::int64_t DownloadedBytes = 0;
    bool IsDone = false;
    // DownloadedBytes / TotalBytes; with nothing to fetch, 1 once done and 0 before.
    [[nodiscard]] float Percent() const;
};

namespace detail {

// What every operation shares, whatever its result type. Main thread only.
class OperationStateBase {
public:
    explicit OperationStateBase(std::string debugName) : m_DebugName(std::move(debugName)) {}
    OperationStateBase(const OperationStateBase&) = delete;
    OperationStateBase& operator=(const OperationStateBase&) = delete;
    virtual ~OperationStateBase() = default;

    [[nodiscard]] const std::string& DebugName() const { return m_DebugName; }
    [[nodiscard]] bool IsDone() const { return m_Status != AsyncOperationStatus::None; }
    [[nodiscard]] AsyncOperationStatus Status() const { return m_Status; }
    [[nodiscard]] std::exception_ptr Exception() const { return m_Exception; }
    [[nodiscard]] const std::string& Error() const { return m_Error; }
    [[nodiscard]] bool Released() const { return m_Released; }
    void Release() { m_Released = true; }
    void SetAutoRelease(bool autoRelease) { m_AutoRelease = autoRelease; }

    [[nodiscard]] float PercentComplete() const { return IsDone() ? 1.0f : m_Percent; }
    void SetPercentComplete(float percent) { m_Percent = percent; }
    [[nodiscard]] DownloadStatus GetDownloadStatus() const;
    void SetDownloadStatus(std::int64_t total, std::int64_t downloaded);

    // Fails the operation (once): stores the exception, writes "[assets] <name> failed: <what>" to the log,
    // completes the task form, then raises the completion notice.
    void Fail(std::exception_ptr error);
    // The engine went away with the operation unfinished: it will never complete, so drop its task
    // source and notice (whoever awaits it is released, as with any task that can never complete).
    void Abandon();

    // Subscribes to the completion notice (called with the handle).
    EventToken AddCompleted(std::function<void()> callback) { return m_Completed.Add(std::move(callback)); }
    bool RemoveCompleted(EventToken token) { return m_Completed.Remove(token); }

protected:
    // Marks success, completes the task form, then raises the completion notice.
    void FinishSucceeded();
    // Completes the task form from the stored outcome.
    virtual void SettleTask() = 0;
    virtual void DropTask() = 0;

private:
    void RaiseCompleted();

    std::string m_DebugName;
    AsyncOperationStatus m_Status = AsyncOperationStatus::None;
    std::exception_ptr m_Exception;
    std::string m_Error;
    float m_Percent = 0;
    std::int64_t m_TotalBytes = 0;
    std::int64_t m_DownloadedBytes = 0;
    bool m_Released = false;
    bool m_AutoRelease = false;
    Event<> m_Completed;
};

template <typename T>
class OperationState final : public OperationStateBase {
public:
    using OperationStateBase::OperationStateBase;

    void Succeed(T value) {
        if (IsDone()) return;
        m_Result = std::move(value);
        FinishSucceeded();
    }
    [[nodiscard]] const T& Result() const { return m_Result; }

    engine::Task<T> MakeTask() {
        if (Status() == AsyncOperationStatus::Succeeded) return engine::Task<T>::FromResult(m_Result);
        if (Status() == AsyncOperationStatus::Failed) return engine::Task<T>::FromException(Exception());
        if (!m_Source) m_Source.emplace();
        return m_Source->Task();
    }

private:
    void SettleTask() override {
        if (!m_Source) return;
        if (Status() == AsyncOperationStatus::Succeeded) m_Source->TrySetResult(m_Result);
        else m_Source->TrySetException(Exception());
        m_Source.reset();
    }
    void DropTask() override { m_Source.reset(); }

    T m_Result{};
    std::optional<TaskCompletionSource<T>> m_Source;
};

std::string ErrorText(const std::exception_ptr& error);

}  // namespace detail

template <typename T>
class AsyncOperationHandle {
public:
    using ResultType = T;

    AsyncOperationHandle() = default;
    explicit AsyncOperationHandle(std::shared_ptr<detail::OperationState<T>> state) : m_State(std::move(state)) {}

    // Refers to an operation that has not been released.
    [[nodiscard]] bool IsValid() const { return m_State && !m_State->Released(); }
    [[nodiscard]] bool IsDone() const { return m_State && m_State->IsDone(); }
    [[nodiscard]] AsyncOperationStatus Status() const {
        return m_State ? m_State->Status() : AsyncOperationStatus::None;
    }
    // The result once succeeded; T's empty value before, after a failure and for an empty handle.
    [[nodiscard]] const T& Result() const {
        static const T empty{};
        return m_State ? m_State->Result() : empty;
    }
    // The failure (an AssetException or one derived from it); null unless failed.
    [[nodiscard]] std::exception_ptr OperationException() const { return m_State ? m_State->Exception() : nullptr; }
    // The failure's text; empty unless failed.
    [[nodiscard]] std::string Error() const { return m_State ? m_State->Error() : std::string(); }
    // 0 to 1; 1 once done.
    [[nodiscard]] float PercentComplete() const { return m_State ? m_State->PercentComplete() : 0.0f; }
    // Bytes of a download (zero for other operations).
    [[nodiscard]] DownloadStatus GetDownloadStatus() const { return m_State ? m_State->GetDownloadStatus() : DownloadStatus{}; }
    [[nodiscard]] std::string DebugName() const { return m_State ? m_State->DebugName() : std::string(); }

    // Calls callback(handle) when the operation completes (in the continuation phase of the frame loop), or at
    // once when it is already done (then the token is 0). The callback is dropped after it ran.
    EventToken OnCompleted(std::function<void(const AsyncOperationHandle&)> callback) const {
        if (!m_State || !callback) return 0;
        if (m_State->IsDone()) {
            callback(*this);
            return 0;
        }
        // Weak: the operation must not keep itself alive through its own notice.
        std::weak_ptr<detail::OperationState<T>> weak = m_State;
        return m_State->AddCompleted([weak, callback = std::move(callback)] {
            if (auto state = weak.lock()) callback(AsyncOperationHandle(state));
        });
    }
    bool RemoveCompleted(EventToken token) const { return m_State && m_State->RemoveCompleted(token); }

    // The awaitable form: completes with Result() or faults with OperationException(). An empty handle
    // gives a task faulted with std::logic_error.
    [[nodiscard]] engine::Task<T> Task() const {
        if (!m_State)
            return engine::Task<T>::FromException(
                std::make_exception_ptr(std::logic_error("[assets] Task() of an empty operation handle")));
        return m_State->MakeTask();
    }

    // Plumbing for the asset system.
    [[nodiscard]] const std::shared_ptr<detail::OperationState<T>>& State() const { return m_State; }

    friend bool operator==(const AsyncOperationHandle& a, const AsyncOperationHandle& b) {
        return a.m_State == b.m_State;
    }

private:
    std::shared_ptr<detail::OperationState<T>> m_State;
};

}  // namespace engine
