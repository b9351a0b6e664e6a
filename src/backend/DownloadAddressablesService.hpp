#pragma once
// The content download of the Loading scene: the download size of the content labels, and one download pass
// over them, label after label, with its progress and speed for the loading bar.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.hpp"
#include "engine/assets/AsyncOperationHandle.hpp"
#include "framework/Controller.hpp"

namespace zk {

class DownloadAddressablesService : public Service {
public:
    static constexpr int kSpeedSampleFrames = 60;
    static constexpr double kBytesPerMegabyte = 1048576.0;
    static constexpr int kRetries = 3;

    // Designer-set: the labels downloaded, in order, and those whose size is asked.
    std::vector<std::string> m_LabelNames{"default", "scenes", "maps"};
    std::vector<std::string> m_SizeLabelNames{"default", "scenes", "maps"};

    // The label in progress and its 1-based number.
    std::string m_Label;
    int m_CurrentLabel = 1;
    float m_DownloadSpeed = 0;  // MB/s, the last sample
    bool m_DownloadFinished = false;
    // Automatic retries left, for the whole process: refilled only by the retry button.
    static inline int m_RetryCount = kRetries;

    // The sum of the labels' download sizes, asked one after the other; a failing query fails the task.
    engine::Task<std::int64_t> DownloadSize();
    // One pass: every label downloaded in order (labels already on the device finish at once); fails with
    // the first download's error. Sets m_DownloadFinished after the last label.
    engine::Task<void> Execute();
    // 0 without a valid current download; else its fraction done, or 0.9 while it counts no bytes at all.
    [[nodiscard]] float Progress() const;
    // "1.25MB/s".
    [[nodiscard]] std::string CalculateDownloadSpeed() const;
    [[nodiscard]] bool DownloadFinished() const { return m_DownloadFinished; }
    [[nodiscard]] int TotalLabels() const { return static_cast<int>(m_LabelNames.size()); }
    [[nodiscard]] int CurrentLabel() const { return m_CurrentLabel; }

    // Whether a failed pass is worth another try: the asset system's verdict on the web request of a remote
    // download failure (network failures yes, errors of the request itself no); none for any other failure.
    static std::optional<bool> IsRetryable(const std::exception_ptr& failure);

protected:
    // When the object is first active: the speed samples start from now.
    void Awake() override;
    // Every frame whose count is a multiple of 60, while a download runs: a speed sample.
    void Update() override;

private:
    static engine::Task<std::int64_t> SizeOf(std::vector<std::string> labels);
    static engine::Task<void> Pass(engine::Ref<DownloadAddressablesService> self, std::vector<std::string> labels);

    engine::AsyncOperationHandle<bool> m_CurrentHandle;
    std::int64_t m_LastDownloadedBytes = 0;
    double m_LastTime = 0;
};

}  // namespace zk
