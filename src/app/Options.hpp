#pragma once
// The command-line options of zentrik.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    std::string dataDir;                     // --data-dir: the preferences folder; empty for the default
    std::optional<std::string> versionText;  // --version-text: the application version setting
    int fps = 60;                            // --fps
    bool offline = false;                    // --offline: reachability NotReachable
    // --backend: another backend's REST address (http or https); empty: the local backend runs in-process.
    std::string backend;
    std::string ws;                          // --ws: that backend's WebSocket address (ws or wss)
    std::optional<std::uint16_t> roomPort;   // --room-port: its room servers' port
    bool help = false;                       // --help
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the arguments could be read
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The --help text: usage, options and the presenter's commands.
std::string HelpText();

}  // namespace app
