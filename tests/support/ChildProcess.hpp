#pragma once
// An executable the tests run as a child process (the local backend, mostly), with a pipe on its standard
// output. Killed with SIGKILL when it goes while still running.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    ChildProcess(const std::string& binary, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The lines printed up to and including "ready" (fewer when the output closes or limit passes first).
    std::vector<std::string> LinesUntilReady(std::chrono::seconds limit);
    // Sends the signal and waits for the exit: its status, -1 when it did not exit normally or was not running.
    int Stop(int signal);

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
};

}  // namespace testsupport
