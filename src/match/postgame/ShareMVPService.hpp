#pragma once
// The post-game scene's share button: a PNG of the whole drawn screen, written to the app's persistent data
// folder as "screenshot<yyyy-MM-dd_HH-mm-ss>.png", handed to the platform's share sheet with the fixed
// subject and the designer-set message. The files of earlier shares are removed once the new one is written,
// so the folder keeps only the last picture. Main thread only.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Routine.hpp"

namespace zk {

class ShareMVPService : public engine::Behaviour {
public:
    static constexpr const char* kSubject = "I am the Zentrik MVP!";
    static constexpr const char* kPrefix = "screenshot";

    // Designer-set: the shared text.
    std::string message;

    // Bound to the share button: captures at the end of this frame, then shares.
    void TakeScreenshot();

    // The share file's name for a local time: "screenshot2026-12-27_21-44-00.png".
    [[nodiscard]] static std::string FileName(const std::tm& localTime);
    // The share files in the folder (names "screenshot*.png").
    [[nodiscard]] static std::vector<std::filesystem::path> ShareFiles(const std::filesystem::path& folder);
    // How many shares have been handed to the share sheet by this component.
    [[nodiscard]] int Shared() const { return m_Shared; }

private:
    static engine::Routine Capture(engine::Ref<ShareMVPService> self);

    int m_Shared = 0;
};

}  // namespace zk
