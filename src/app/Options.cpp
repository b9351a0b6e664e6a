/*
 * Turns the argument list into an Options value and builds the help text. ParseOptions walks the
 * arguments from left to right; an option with a value takes the next argument too, and numbers
 * pass through a strict range check. The first argument that does not fit ends the walk with an
 * error text. Callers must look at that text first, since the options then hold only what was read
 * up to that point.
 */
#include "app/Options.hpp"

#include <charconv>
#include <optional>

#include "engine/ui/Commands.hpp"

namespace app {

namespace {

// Each limit serves both the check and its error message, so the two stay in step.
constexpr int kMaxFps = 1000;
constexpr int kMaxPort = 65535;

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A whole number in [low, high], or nothing.
std::optional<int> Number(const std::string& text, int low, int high) {
    // from_chars takes no leading space or plus sign and reports overflow through ec. The end
    // pointer must reach the end of the text, so "60" passes while "60x", "" and "99999999999"
    // give nothing.
    int value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i onto the value, so that the loop does not read it as an option. The next
        // argument is taken whatever it looks like: in "--fps --help" the value is "--help", which
        // Number then refuses.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        // Help does not end the walk: "--help --bogus" still comes back with an error.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--offline") {
            o.offline = true;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) return parsed;
            // An empty dataDir stands for the default folder, so an empty value given on purpose
            // is refused.
            if (o.dataDir.empty()) {
                parsed.error = "--data-dir needs a folder";
                return parsed;
            }
        } else if (arg == "--version-text") {
            if (!value(text)) return parsed;
            // Set even for an empty text, which stays distinct from the option being left out.
            o.versionText = text;
        } else if (arg == "--fps") {
            if (!value(text)) return parsed;
            std::optional<int> fps = Number(text, 1, kMaxFps);
            if (!fps) {
                parsed.error =
                    "--fps needs a whole number from 1 to " + std::to_string(kMaxFps) + ", not '" + text + "'";
                return parsed;
            }
            o.fps = *fps;
        } else if (arg == "--backend") {
            if (!value(o.backend)) return parsed;
            // This also refuses an empty value, so after the loop an empty backend means that the
            // option was not given.
            if (!StartsWith(o.backend, "http://") && !StartsWith(o.backend, "https://")) {
                parsed.error = "--backend needs an http:// or https:// address, not '" + o.backend + "'";
                return parsed;
            }
        } else if (arg == "--ws") {
            if (!value(o.ws)) return parsed;
            if (!StartsWith(o.ws, "ws://") && !StartsWith(o.ws, "wss://")) {
                parsed.error = "--ws needs a ws:// or wss:// address, not '" + o.ws + "'";
                return parsed;
            }
        } else if (arg == "--room-port") {
            if (!value(text)) return parsed;
            std::optional<int> port = Number(text, 1, kMaxPort);
            if (!port) {
                parsed.error =
                    "--room-port needs a port from 1 to " + std::to_string(kMaxPort) + ", not '" + text + "'";
                return parsed;
            }
            // Number has kept the port within 1 to 65535, so the cast to 16 bits loses nothing.
            o.roomPort = static_cast<std::uint16_t>(*port);
        } else {
            parsed.error = "unknown option '" + arg + "'";
            return parsed;
        }
    }
    // Checked after the loop so that the order of the options does not matter: --ws may come
    // before --backend.
    if (o.backend.empty() && (!o.ws.empty() || o.roomPort)) parsed.error = "--ws and --room-port go with --backend";
    return parsed;
}

std::string HelpText() {
    return std::string(
               "usage: zentrik [options]\n"
               "Runs the client and presents its UI as text: the visible widgets are printed to standard output\n"
               "whenever they change, commands are read from standard input, the engine log goes to standard error.\n"
               "Without --backend the local backend (REST, WebSocket and room server) runs in the same process on\n"
               "loopback, and the client plays against it.\n"
               "\n"
               "options:\n"
               "  --data-dir DIR      folder of the preferences file (default: $XDG_DATA_HOME/zentrik,\n"
               "                      else ~/.local/share/zentrik)\n"
               "  --version-text V    the application version (default 2.4.3)\n"
               "  --fps N             frames per second (default 60)\n"
               "  --offline           report the network as not reachable\n"
               "  --backend URL       play against the backend at URL (http or https) instead of the local one\n"
               "  --ws URL            with --backend: its WebSocket address (ws or wss)\n"
               "  --room-port N       with --backend: the port of its room servers\n"
               "  --help              print this text\n"
               "\n"
               "settings (with --backend): the settings file (ZK_SETTINGS, else settings.ini in the data folder)\n"
               "and the environment set what the options leave out, \"key = value\" a line:\n"
               "  roomServiceFallback (ZK_ROOM_SERVICE_FALLBACK)  the room server used when the chosen region's\n"
               "                      cannot be reached or no region answers (default localhost)\n"
               "  roomServiceVersion (ZK_ROOM_SERVICE_VERSION)    the room service's version (default 1)\n"
               "The log's \"[settings]\" line shows the addresses in use.\n"
               "\n"
               "commands:\n") +
           engine::CommandHelp() +
           "\n"
           "At the end of input zentrik quits; the exit code is 1 when a wait failed, else 0.\n";
}

}  // namespace app
