#include "app/Options.hpp"

#include <charconv>

#include "engine/ui/Commands.hpp"

namespace app {

namespace {
constexpr int kMaxFps = 1000;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--offline") {
            o.offline = true;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) return parsed;
            if (o.dataDir.empty()) {
                parsed.error = "--data-dir needs a folder";
                return parsed;
            }
        } else if (arg == "--version-text") {
            if (!value(text)) return parsed;
            o.versionText = text;
        } else if (arg == "--fps") {
            if (!value(text)) return parsed;
            int fps = 0;
            auto result = std::from_chars(text.data(), text.data() + text.size(), fps);
            if (result.ec != std::errc() || result.ptr != text.data() + text.size() || fps < 1 || fps > kMaxFps) {
                parsed.error =
                    "--fps needs a whole number from 1 to " + std::to_string(kMaxFps) + ", not '" + text + "'";
                return parsed;
            }
            o.fps = fps;
        } else {
            parsed.error = "unknown option '" + arg + "'";
            return parsed;
        }
    }
    return parsed;
}

std::string HelpText() {
    return std::string(
               "usage: zentrik [options]\n"
               "Runs the client and presents its UI as text: the visible widgets are printed to standard output\n"
               "whenever they change, commands are read from standard input, the engine log goes to standard error.\n"
               "\n"
               "options:\n"
               "  --data-dir DIR      folder of the preferences file (default: $XDG_DATA_HOME/zentrik,\n"
               "                      else ~/.local/share/zentrik)\n"
               "  --version-text V    the application version (default 2.4.3)\n"
               "  --fps N             frames per second (default 60)\n"
               "  --offline           report the network as not reachable\n"
               "  --help              print this text\n"
               "\n"
               "commands:\n") +
           engine::CommandHelp() +
           "\n"
           "At the end of input zentrik quits; the exit code is 1 when a wait failed, else 0.\n";
}

}  // namespace app
