/*
 * Runs a client binary through the shell under `timeout`, with its script, output and log
 * redirected to files in the run's folder, then reads both outputs back into an AppRun. LastValue
 * searches such an output afterwards for what a widget showed.
 */
#include "support/AppClient.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

AppRun RunApp(const std::string& binary, const fs::path& dir, const std::string& script, int seconds,
              const AppEndpoints& endpoints, const std::string& timeZone) {
    fs::create_directories(dir);
    const fs::path in = dir / "script.txt", out = dir / "out.txt", err = dir / "err.txt";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the shell opens it.
    std::ofstream(in, std::ios::binary) << script;
    std::string command = timeZone.empty() ? std::string() : "TZ=" + ShellQuoted(timeZone) + " ";
    command += "timeout " + std::to_string(seconds) + " " + ShellQuoted(binary);
    const std::vector<std::string> args{
        "--data-dir", (dir / "data").string(), "--backend",   endpoints.backend,
        "--ws",       endpoints.webSocket,     "--room-port", std::to_string(endpoints.roomPort)};
    for (const std::string& a : args) command += " " + ShellQuoted(a);
    command +=
        " < " + ShellQuoted(in.string()) + " > " + ShellQuoted(out.string()) + " 2> " + ShellQuoted(err.string());
    const int status = std::system(command.c_str());
    AppRun run;
    // A run cut off by `timeout` still exits normally, with status 124.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

std::string LastValue(const std::string& out, const std::string& path) {
    const std::string prefix = "\n" + path + "  ";
    const auto at = out.rfind(prefix);
    if (at == std::string::npos) return {};
    // Starts past the prefix's own newline. On an unfinished last line `end` is npos, and substr
    // clamps the huge count to the text's end.
    const auto end = out.find('\n', at + 1);
    return out.substr(at + prefix.size(), end - at - prefix.size());
}

}  // namespace testsupport
