#pragma once
// Opening an address in the system's browser. Game code calls UrlOpener::Open(url); the installed opener
// does the work. Only http and https addresses get through: any other scheme (file:, javascript:, intent:,
// a bare path) or an address with control characters or spaces is refused with an error line and reaches
// no opener.
//
//   engine::UrlOpener::Open("https://example.com/support");
//
// The default opener (SystemUrlOpener) runs xdg-open with the address as its one argument (posix_spawn, no
// shell), or logs the address when xdg-open is not on the PATH. Tests install a RecordingUrlOpener.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
public:
    UrlOpener() = default;
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;
    virtual ~UrlOpener() = default;

    // Hands an address that passed the check to the platform. Main thread.
    virtual void OpenUrl(const std::string& url) = 0;

    // Checks the address and hands it to the installed opener; false (and an error line) when refused.
    static bool Open(const std::string& url);
    // True for http:// and https:// addresses (scheme in any case) with something after the scheme and no
    // control characters or spaces.
    static bool IsOpenable(std::string_view url);

    // The installed opener; a SystemUrlOpener unless one was installed.
    static UrlOpener& Current();
    // Installs an opener; nullptr goes back to a SystemUrlOpener.
    static void Install(std::shared_ptr<UrlOpener> opener);
};

// Runs `program` (default "xdg-open", looked up on the PATH when it has no slash) with the address as its
// one argument. When the program cannot be found, the address is written to the log instead. Children are
// reaped as later addresses are opened, and by WaitForChildren.
class SystemUrlOpener final : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open");
    ~SystemUrlOpener() override;

    void OpenUrl(const std::string& url) override;

    // The program's full path, or empty when it cannot be found.
    [[nodiscard]] std::string ResolvedProgram() const;
    // Waits until every program started so far has ended.
    void WaitForChildren();

private:
    void ReapFinished();

    std::string m_Program;
    std::vector<int> m_Children;
};

// Keeps the addresses it is handed, in order, and opens nothing.
class RecordingUrlOpener final : public UrlOpener {
public:
    void OpenUrl(const std::string& url) override { m_Opened.push_back(url); }
    [[nodiscard]] const std::vector<std::string>& Opened() const { return m_Opened; }

private:
    std::vector<std::string> m_Opened;
};

}  // namespace engine
