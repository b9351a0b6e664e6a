#pragma once
// A whole `zentrik` client as a child process: a presenter script on its standard input, its screens (standard
// output) and its log (standard error) kept in files of its own folder, against a backend the test runs.
#include <filesystem>
#include <string>

namespace testsupport {

struct AppEndpoints {
    std::string backend;  // REST
    std::string webSocket;
    int roomPort = 0;
};

struct AppRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    // The last characters of the log, for a failure's message.
    [[nodiscard]] std::string ErrTail(std::size_t size = 3000) const {
        return err.substr(err.size() > size ? err.size() - size : 0);
    }
};

std::string ReadFile(const std::filesystem::path& path);

// Runs the client with its data in `dir` ("data"; the script, "out.txt" and "err.txt" beside it) until it quits,
// or is killed after `seconds`; in the time zone named (TZ), else the test's own.
AppRun RunApp(const std::string& binary, const std::filesystem::path& dir, const std::string& script, int seconds,
              const AppEndpoints& endpoints, const std::string& timeZone = {});

// The last value the presenter printed for the widget at `path` ("Text  \"...\"" and what follows), or "".
std::string LastValue(const std::string& out, const std::string& path);

}  // namespace testsupport
