/*
 * Checks a request's attachment, if it has one, then logs and records the request.
 */
#include "engine/sdk/ShareSheet.hpp"

#include <filesystem>
#include <system_error>

#include "engine/Log.hpp"

namespace engine {

void StandInShareSheet::Share(const ShareRequest& request) {
    if (!request.filePath.empty()) {
        std::error_code error;
        // With the error_code overload a path that cannot be examined counts as no file instead of
        // throwing. A directory is refused too.
        if (!std::filesystem::is_regular_file(request.filePath, error)) {
            Log::Error("[sdk] share sheet: no file at '" + request.filePath + "'");
            return;
        }
    }
    Log::Info("[sdk] share sheet: \"" + request.subject + "\"" +
              (request.filePath.empty() ? std::string() : " with " + request.filePath));
    m_Shared.push_back(request);
}

}  // namespace engine
