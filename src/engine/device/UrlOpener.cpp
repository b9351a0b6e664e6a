/*
 * Passes web addresses to a replaceable opener, which by default starts an external program. Open
 * checks the address before it reaches the installed opener, and its true result means the address
 * was passed on, not that a program started. The system opener finds its program, spawns it
 * without waiting and keeps the process id, so that later calls can collect the children that have
 * ended.
 */
#include "engine/device/UrlOpener.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/Log.hpp"

extern char** environ;

namespace engine {

namespace {

std::shared_ptr<UrlOpener>& Installed() {
    static std::shared_ptr<UrlOpener> opener;
    return opener;
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// At most this much of a refused address goes into the log.
std::string Shown(std::string_view url) {
    // Control characters become '?' so that a refused address stays on one log line.
    std::string shown;
    for (char c : url.substr(0, 200)) shown.push_back(static_cast<unsigned char>(c) < ' ' || c == 0x7f ? '?' : c);
    if (url.size() > 200) shown += "...";
    return shown;
}

bool IsExecutable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

}  // namespace

bool UrlOpener::IsOpenable(std::string_view url) {
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return false;
    if (url.size() == schemeLength) return false;
    // The cast keeps bytes from 0x80 up, which a signed char would make negative, from counting as
    // control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

bool UrlOpener::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Error("[device] refused to open '" + Shown(url) + "': only http and https addresses are opened");
        return false;
    }
    Current().OpenUrl(url);
    return true;
}

UrlOpener& UrlOpener::Current() {
    auto& opener = Installed();
    // Made on first use, and again if a null opener was installed.
    if (!opener) opener = std::make_shared<SystemUrlOpener>();
    return *opener;
}

void UrlOpener::Install(std::shared_ptr<UrlOpener> opener) { Installed() = std::move(opener); }

SystemUrlOpener::SystemUrlOpener(std::string program) : m_Program(std::move(program)) {}

SystemUrlOpener::~SystemUrlOpener() { ReapFinished(); }

std::string SystemUrlOpener::ResolvedProgram() const {
    if (m_Program.find('/') != std::string::npos) return IsExecutable(m_Program) ? m_Program : std::string();
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        std::size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        // For "/a::/b" the search tries /a, skips the empty entry, then tries /b.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty()) continue;
        std::string candidate = std::string(dir) + "/" + m_Program;
        if (IsExecutable(candidate)) return candidate;
    }
    return {};
}

void SystemUrlOpener::OpenUrl(const std::string& url) {
    // Each open first collects ended children, which would otherwise stay as zombies.
    ReapFinished();
    std::string program = ResolvedProgram();
    if (program.empty()) {
        Log::Info("[device] no '" + m_Program + "' to open addresses with; would open " + url);
        return;
    }
    // argv as separate strings: the address is one argument whatever it holds; no shell sees it.
    std::string arg0 = m_Program;
    std::string arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log::Error("[device] could not start '" + program + "' for " + url + ": " + std::strerror(error));
        return;
    }
    m_Children.push_back(pid);
}

void SystemUrlOpener::ReapFinished() {
    std::erase_if(m_Children, [](int pid) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 while the child runs, which keeps its id; ECHILD means there is no such
        // child left to collect, so the id is dropped.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void SystemUrlOpener::WaitForChildren() {
    for (int pid : m_Children) {
        int status = 0;
        // Blocks until the child ends; a signal only restarts the wait.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    m_Children.clear();
}

}  // namespace engine
