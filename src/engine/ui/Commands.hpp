#pragma once
// The text presenter's command lines:
//   click PATH                 show                     help
//   type PATH TEXT             wait scene NAME [SECONDS]
//   choose PATH OPTION         wait text TEXT [SECONDS]
//   toggle PATH on|off         quit
//   slide PATH VALUE
//   scroll PATH Y
// PATH is one word; put it in double quotes when it holds spaces (click alone takes the rest of the
// line). TEXT and OPTION are the rest of the line, quotes optional. In wait text, a last word that is a
// number is the time-out: quote the text when it ends in a number. Inside quotes, \" and \\ stand for
// " and \. Blank lines and lines starting with '#' do nothing.
#include <string>
#include <string_view>

namespace engine {

enum class CommandKind { None, Click, Type, Choose, Toggle, Slide, Scroll, WaitScene, WaitText, Show, Help, Quit };

struct Command {
    static constexpr double kDefaultWaitSeconds = 10.0;

    CommandKind kind = CommandKind::None;
    std::string path;                      // the widget's object path
    std::string text;                      // typed text, option, scene name or awaited text
    bool on = false;                       // toggle
    float value = 0;                       // slide, scroll
    double seconds = kDefaultWaitSeconds;  // wait time-out
};

struct ParsedCommand {
    Command command;
    // Why the line could not be read; empty when it could.
    std::string error;

    [[nodiscard]] bool Ok() const { return error.empty(); }
};

ParsedCommand ParseCommand(std::string_view line);

// The command list, one command a line, for --help and the help command.
const char* CommandHelp();

}  // namespace engine
