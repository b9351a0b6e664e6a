#pragma once
// The text presenter's command lines:
//   click PATH                 show                     help
//   type PATH TEXT             wait scene NAME [SECONDS]
//   choose PATH OPTION         wait text TEXT [SECONDS]
//   toggle PATH on|off         quit
//   slide PATH VALUE
//   scroll PATH Y
//   press ACTION | release ACTION             (an action of the input map, by name or id)
//   stick [PATH] X Y                          (an on-screen joystick; 0 0 lifts the finger)
//   touch down|move X Y [FINGER] | touch down|move PATH [FINGER] | touch up|cancel [FINGER]
//                                             (PATH: the centre of that on-screen control)
//   key NAME [down|up]                        (an engine key name; without down/up, a press and release)
//   joysticks [NAME, NAME...]                 (the connected controllers' names; none without names)
// PATH is one word; put it in double quotes when it holds spaces (click alone takes the rest of the
// line). TEXT and OPTION are the rest of the line, quotes optional. In wait text, a last word that is a
// number is the time-out: quote the text when it ends in a number. Inside quotes, \" and \\ stand for
// " and \. Blank lines and lines starting with '#' do nothing.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class CommandKind {
    None,
    Click,
    Type,
    Choose,
    Toggle,
    Slide,
    Scroll,
    WaitScene,
    WaitText,
    Show,
    Help,
    Quit,
    Press,
    Release,
    Stick,
    Touch,
    Key,
    Joysticks,
};

// What a touch or key command does: a key tap is a press and, one frame later, a release.
enum class InputMode { Tap, Down, Move, Up, Cancel };

struct Command {
    static constexpr double kDefaultWaitSeconds = 10.0;

    CommandKind kind = CommandKind::None;
    std::string path;                      // the widget's object path
    std::string text;                      // typed text, option, scene name, awaited text, action or key
    bool on = false;                       // toggle
    float value = 0;                       // slide, scroll
    double seconds = kDefaultWaitSeconds;  // wait time-out
    float x = 0, y = 0;                    // stick value, touch position
    int finger = 0;                        // touch
    InputMode mode = InputMode::Tap;       // touch, key
    std::vector<std::string> names;        // joysticks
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
