/*
 * Downloads the content labels one after another and derives progress and speed from the download
 * in flight. Execute() starts a coroutine that publishes each label's handle in m_CurrentHandle;
 * Update() samples that handle for the speed and Progress() reads it for the bar, so neither has
 * to know which label is running. The sizes come from a separate pass over their own label list,
 * which touches no member.
 */
#include "backend/DownloadAddressablesService.hpp"

#include <array>
#include <cstdio>
#include <utility>

#include "engine/Time.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/assets/AssetExceptions.hpp"

namespace zk {

void DownloadAddressablesService::Awake() {
    m_LastDownloadedBytes = 0;
    m_LastTime = engine::Time::GameTime();
}

void DownloadAddressablesService::Update() {
    if (engine::Time::FrameCount() % kSpeedSampleFrames != 0 || !m_CurrentHandle.IsValid()) return;
    const std::int64_t downloaded = m_CurrentHandle.GetDownloadStatus().DownloadedBytes;
    const double now = engine::Time::GameTime();
    // Two samples at the same game time would divide by zero, so the previous speed stays.
    // Example: 5242880 more bytes over 2 seconds give 5242880 / 2 / 1048576 = 2.5 MB/s.
    if (now > m_LastTime)
        m_DownloadSpeed = static_cast<float>(static_cast<double>(downloaded - m_LastDownloadedBytes) /
                                             (now - m_LastTime) / kBytesPerMegabyte);
    m_LastTime = now;
    m_LastDownloadedBytes = downloaded;
}

engine::Task<std::int64_t> DownloadAddressablesService::DownloadSize() { return SizeOf(m_SizeLabelNames); }

// The labels are taken by value so that the coroutine owns them across its awaits, whatever
// happens to the component.
engine::Task<std::int64_t> DownloadAddressablesService::SizeOf(std::vector<std::string> labels) {
    std::int64_t total = 0;
    for (const std::string& label : labels) {
        engine::Task<std::int64_t> size = engine::Addressables::GetDownloadSizeAsync(label).Task();
        const std::int64_t bytes = co_await size;
        total += bytes;
    }
    co_return total;
}

engine::Task<void> DownloadAddressablesService::Execute() {
    m_CurrentLabel = 1;
    return Pass(engine::Ref<DownloadAddressablesService>(this), m_LabelNames);
}

engine::Task<void> DownloadAddressablesService::Pass(engine::Ref<DownloadAddressablesService> self,
                                                     std::vector<std::string> labels) {
    for (const std::string& label : labels) {
        if (!self) co_return;
        self->m_Label = label;
        engine::AsyncOperationHandle<bool> handle = engine::Addressables::DownloadDependenciesAsync(label, true);
        self->m_CurrentHandle = handle;
        engine::Task<bool> download = handle.Task();
        co_await download;
        // The component can be destroyed during the await; its reference then tests false and the
        // pass ends without touching it.
        if (!self) co_return;
        // With three labels the number ends at 4, one above TotalLabels().
        ++self->m_CurrentLabel;
    }
    if (self) self->m_DownloadFinished = true;
}

// Rethrowing is how the stored exception's type is recovered; a null pointer throws nothing and
// falls through to "no verdict".
std::optional<bool> DownloadAddressablesService::IsRetryable(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const engine::RemoteProviderException& remote) {
        return remote.RequestResult().ShouldRetryDownloadError();
    } catch (...) {
    }
    return std::nullopt;
}

float DownloadAddressablesService::Progress() const {
    if (!m_CurrentHandle.IsValid()) return 0;
    const engine::DownloadStatus status = m_CurrentHandle.GetDownloadStatus();
    if (status.TotalBytes == 0) return 0.9f;
    return status.Percent();
}

std::string DownloadAddressablesService::CalculateDownloadSpeed() const {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.2f", static_cast<double>(m_DownloadSpeed));
    return std::string(buffer.data()) + "MB/s";
}

}  // namespace zk
