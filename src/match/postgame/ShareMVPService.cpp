/*
 * Runs one share as a coroutine that TakeScreenshot starts and does not wait for: grab the drawn
 * frame, encode it, write it, clear out older pictures, open the share sheet. An empty encoding or
 * a failed write ends it early, so earlier pictures are deleted and m_Shared grows only after a
 * complete write.
 */
#include "match/postgame/ShareMVPService.hpp"

#include <chrono>
#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/render/Picture.hpp"
#include "engine/render/Screen.hpp"
#include "engine/sdk/Sdk.hpp"

namespace zk {

namespace {

bool IsShareFile(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return name.rfind(ShareMVPService::kPrefix, 0) == 0 && path.extension() == ".png";
}

}  // namespace

// The stamp is 19 characters and fits the buffer. It resolves to seconds, so two shares within one
// second get the same name and the second overwrites the first.
std::string ShareMVPService::FileName(const std::tm& localTime) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &localTime);
    return std::string(kPrefix) + stamp + ".png";
}

std::vector<std::filesystem::path> ShareMVPService::ShareFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code, a folder that can't be opened gives an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && IsShareFile(entry.path())) files.push_back(entry.path());
    return files;
}

void ShareMVPService::TakeScreenshot() { StartRoutine(Capture(engine::Ref<ShareMVPService>(this))); }

engine::Routine ShareMVPService::Capture(engine::Ref<ShareMVPService> self) {
    co_await engine::EndOfFrame{};  // the frame fully drawn
    // The component may have been destroyed while the routine waited for the frame's end.
    if (!self) co_return;
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    engine::Picture shot(width, height);
    shot.ReadPixels({0, 0, width, height}, 0, 0);
    shot.Apply();
    const std::vector<std::uint8_t> png = shot.EncodeToPNG();
    if (png.empty()) co_return;  // the encoder has said why

    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    const std::filesystem::path folder = engine::Application::PersistentDataPath();
    const std::filesystem::path file = folder / FileName(local);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // Closed before the test so that a failure while flushing buffered bytes shows in the
        // stream's state too.
        out.close();
        if (!out) {
            engine::Log::Error("[postgame] the share picture could not be written to " + file.string());
            co_return;
        }
    }
    // Only the newest picture stays: earlier shares would pile up in the app's folder.
    for (const std::filesystem::path& earlier : ShareFiles(folder)) {
        // The new picture matches the share pattern as well, so the listing contains it.
        if (earlier == file) continue;
        std::error_code error;
        // A file already gone returns false without an error and needs no warning.
        if (!std::filesystem::remove(earlier, error) && error)
            engine::Log::Warning("[postgame] an earlier share picture stays: " + earlier.string() + " (" +
                                 error.message() + ")");
    }
    engine::Sdk::Share().Share({kSubject, self->message, file.string()});
    ++self->m_Shared;
}

}  // namespace zk
