#pragma once
// A whole `zentrik` client run by the road tests: a presenter script on its standard input, its standard output
// and error kept in files of its own folder, against a backend given on its command line; and what its output
// showed last of a widget.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct ClientRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    // The last characters of the log, for a failure's message.
    [[nodiscard]] std::string ErrTail(std::size_t size = 3000) const {
        return err.substr(err.size() > size ? err.size() - size : 0);
    }
};

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs `binary` with `args` (its data folder is `dir`/data) and the script on its standard input, for at most
// `seconds`, until it quits; its outputs stay in `dir`/out.txt and `dir`/err.txt. A time zone named (TZ) is
// the client's, else it runs in the test's own.
inline ClientRun RunClient(const std::string& binary, const std::filesystem::path& dir, const std::string& script,
                           int seconds, const std::vector<std::string>& args, const std::string& timeZone = {}) {
    std::filesystem::create_directories(dir);
    const std::filesystem::path in = dir / "script.txt", out = dir / "out.txt", err = dir / "err.txt";
    std::ofstream(in, std::ios::binary) << script;
    std::string command = timeZone.empty() ? std::string() : "TZ=" + ShellQuoted(timeZone) + " ";
    command += "timeout " + std::to_string(seconds) + " " + ShellQuoted(binary) + " --data-dir " +
               ShellQuoted((dir / "data").string());
    for (const std::string& a : args) command += " " + ShellQuoted(a);
    command +=
        " < " + ShellQuoted(in.string()) + " > " + ShellQuoted(out.string()) + " 2> " + ShellQuoted(err.string());
    const int status = std::system(command.c_str());
    ClientRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

// The last value a widget showed, from the presenter's output ("" when it never showed).
inline std::string LastValue(const std::string& out, const std::string& path) {
    const std::string prefix = "\n" + path + "  ";
    const auto at = out.rfind(prefix);
    if (at == std::string::npos) return {};
    const auto end = out.find('\n', at + 1);
    return out.substr(at + prefix.size(), end - at - prefix.size());
}

}  // namespace testsupport
