/*
 * Spawns an executable with its standard output on a pipe, collects its lines until it reports
 * ready, and ends it with a signal. A positive m_Pid marks a child not yet waited for; the
 * destructor relies on this to kill only what Stop has not already ended.
 */
#include "support/ChildProcess.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

ChildProcess::ChildProcess(const std::string& binary, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    // posix_spawn wants writable pointers closed by a null one. They point into the strings of
    // `all`, which must not change before the call.
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_Pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // With the parent's write end closed, reading meets end of file once the child's copies are
    // gone too.
    m_Out = fds[0];
}

ChildProcess::~ChildProcess() {
    Stop(SIGKILL);
    if (m_Out >= 0) ::close(m_Out);
}

std::vector<std::string> ChildProcess::LinesUntilReady(std::chrono::seconds limit) {
    std::vector<std::string> lines;
    std::string current;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (m_Pid > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{m_Out, POLLIN, 0};
        // Waiting 50 ms at most lets the loop check the deadline even when the child prints
        // nothing.
        if (::poll(&p, 1, 50) <= 0) continue;
        char c = 0;
        // Reading byte by byte leaves whatever follows "ready" in the pipe. At end of file an
        // unfinished line is dropped.
        if (::read(m_Out, &c, 1) != 1) break;
        if (c != '\n') {
            current += c;
            continue;
        }
        lines.push_back(current);
        if (current == "ready") break;
        current.clear();
    }
    return lines;
}

int ChildProcess::Stop(int signal) {
    if (m_Pid <= 0) return -1;
    ::kill(m_Pid, signal);
    int status = 0;
    ::waitpid(m_Pid, &status, 0);
    // Once reaped, the pid may be given to another process, so it must not be signalled again.
    m_Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
