#pragma once
// The platform's native share sheet: a subject, a text and one attached file.
#include <string>
#include <vector>

namespace engine {

struct ShareRequest {
    std::string subject;
    std::string text;
    std::string filePath;  // empty: nothing attached
};

class ShareSheet {
public:
    ShareSheet() = default;
    ShareSheet(const ShareSheet&) = delete;
    ShareSheet& operator=(const ShareSheet&) = delete;
    virtual ~ShareSheet() = default;

    // Opens the share sheet; what the player does with it is the platform's.
    virtual void Share(const ShareRequest& request) = 0;
};

// The app's stand-in and the tests' recording: opens nothing, writes one log line and keeps the request.
// A request whose file does not exist is refused with an error line and not kept. Main thread.
class StandInShareSheet final : public ShareSheet {
public:
    void Share(const ShareRequest& request) override;
    [[nodiscard]] const std::vector<ShareRequest>& Shared() const { return m_Shared; }

private:
    std::vector<ShareRequest> m_Shared;
};

}  // namespace engine
