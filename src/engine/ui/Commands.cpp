/*
 * Turns one line of text into a ParsedCommand: a filled Command, or an error text for the user.
 * Nothing is carried out here. ParseCommand splits off the verb and passes the rest of the line to
 * that verb's branch or to a helper such as ParseWait or ParseTouch. The readers share a
 * string_view that ReadWord shortens from the front, so each one starts where the last stopped,
 * and whatever remains at the end shows up as surplus arguments.
 */
#include "engine/ui/Commands.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace engine {

namespace {

// Unlike std::isspace, this does not depend on the locale and is defined for negative char values,
// so the bytes of UTF-8 text count as word characters.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Reads one word, or one double-quoted text, from the front of `rest`. Empty when nothing is left.
bool ReadWord(std::string_view& rest, std::string& word, std::string& error) {
    // An empty word with a true result means either the end of the line or an empty quoted text; a
    // caller that must tell them apart has to look further.
    rest = TrimLeft(rest);
    word.clear();
    if (rest.empty()) return true;
    // A quote is special only at the start of a word: ab"c is read as it stands.
    if (rest.front() != '"') {
        std::size_t end = 0;
        while (end < rest.size() && !IsSpace(rest[end])) ++end;
        word.assign(rest.substr(0, end));
        rest.remove_prefix(end);
        return true;
    }
    for (std::size_t i = 1; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            word.push_back(rest[++i]);
        } else if (c == '"') {
            rest.remove_prefix(i + 1);
            // "a"b is refused here rather than read as two words.
            if (!rest.empty() && !IsSpace(rest.front())) {
                error = "text right after a closing quote";
                return false;
            }
            return true;
        } else {
            word.push_back(c);
        }
    }
    // On this path rest has lost only its leading spaces, and word holds the text read so far.
    error = "a quote is not closed";
    return false;
}

// The rest of the line as text; a single quoted text loses its quotes.
std::string RestText(std::string_view rest) {
    rest = Trim(rest);
    if (!rest.empty() && rest.front() == '"') {
        // Reads from a copy, so a line that merely begins with a quoted part stays whole: "a b"
        // becomes a b, but "a" b keeps its quotes. An unclosed quote is plain text here, not an
        // error.
        std::string_view copy = rest;
        std::string word;
        std::string error;
        if (ReadWord(copy, word, error) && Trim(copy).empty()) return word;
    }
    return std::string(rest);
}

// Parses the whole word as a number of type T, or gives nullopt.
template <typename T>
std::optional<T> ParseNumber(std::string_view word) {
    T value{};
    // std::from_chars does not accept a leading plus sign, so it is dropped first and +5 reads as
    // 5.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must use up the word, so 10px fails, and so does 1.5 when T is int. The isfinite
    // test turns away inf and nan, which from_chars accepts for floating-point types.
    if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Case matters here, unlike in the verb: On gives nullopt.
std::optional<bool> ParseOnOff(std::string_view word) {
    if (word == "on" || word == "true" || word == "1") return true;
    if (word == "off" || word == "false" || word == "0") return false;
    return std::nullopt;
}

ParsedCommand Error(std::string text) { return ParsedCommand{Command{}, std::move(text)}; }

ParsedCommand Usage(const char* usage) { return Error(std::string("usage: ") + usage); }

// Reads the PATH word; false when it is missing or malformed.
bool ReadPath(std::string_view& rest, Command& command, std::string& error) {
    if (!ReadWord(rest, command.path, error)) return false;
    // A missing path returns false with error still empty. The callers rely on that to choose
    // between the usage line and the error text.
    return !command.path.empty();
}

bool ReadSeconds(std::string_view word, Command& command, std::string& error) {
    // No word means no time-out was given, so command.seconds keeps its default. Zero is accepted,
    // a negative number is not.
    if (word.empty()) return true;
    auto seconds = ParseNumber<double>(word);
    if (!seconds || *seconds < 0) {
        error = "'" + std::string(word) + "' is not a number of seconds";
        return false;
    }
    command.seconds = *seconds;
    return true;
}

ParsedCommand ParseWait(std::string_view rest) {
    constexpr const char* kUsage = "wait scene NAME [SECONDS] | wait text TEXT [SECONDS]";
    std::string which;
    std::string error;
    if (!ReadWord(rest, which, error)) return Error(error);
    Command command;
    std::string word;
    if (which == "scene") {
        command.kind = CommandKind::WaitScene;
        if (!ReadWord(rest, command.text, error)) return Error(error);
        // Also catches a line that ends right after the word scene, since ReadWord succeeds with
        // an empty word there.
        if (command.text.empty()) return Usage(kUsage);
        if (!ReadWord(rest, word, error) || !ReadSeconds(word, command, error)) return Error(error);
        if (!Trim(rest).empty()) return Usage(kUsage);
        return {command, {}};
    }
    if (which != "text") return Usage(kUsage);
    command.kind = CommandKind::WaitText;
    rest = Trim(rest);
    // The closing quote marks where the text ends, so digits inside it stay text: "level 5" 3
    // waits for level 5 with a time-out of 3 seconds.
    if (!rest.empty() && rest.front() == '"') {
        if (!ReadWord(rest, command.text, error)) return Error(error);
        if (!ReadWord(rest, word, error) || !ReadSeconds(word, command, error)) return Error(error);
        if (!Trim(rest).empty()) return Usage(kUsage);
    } else {
        // A last word that is a number is the time-out.
        auto space = std::find_if(rest.rbegin(), rest.rend(), IsSpace);
        // rend() - space is the index just after the last space. In level ready 5 that space is at
        // index 11, so last starts at 12 and is 5. Without a space the difference is 0 and last is
        // the whole text.
        std::string_view last = rest.substr(static_cast<std::size_t>(rest.rend() - space));
        // A single word is never taken as the time-out: wait text 5 looks for the text 5.
        if (space != rest.rend() && ParseNumber<double>(last)) {
            // A negative last number ends in an error here instead of becoming part of the text.
            if (!ReadSeconds(last, command, error)) return Error(error);
            rest = Trim(rest.substr(0, static_cast<std::size_t>(rest.rend() - space)));
        }
        command.text.assign(rest);
    }
    if (command.text.empty()) return Usage(kUsage);
    return {command, {}};
}

// The words left on the line, each one word or one quoted text.
bool ReadWords(std::string_view rest, std::vector<std::string>& words, std::string& error) {
    std::string word;
    while (true) {
        if (!ReadWord(rest, word, error)) return false;
        // An empty word ends the list only when nothing follows it, so "" ahead of other words
        // keeps its place as an empty entry.
        if (word.empty() && TrimLeft(rest).empty()) return true;
        words.push_back(word);
    }
}

ParsedCommand ParseStick(std::string_view rest) {
    constexpr const char* kUsage = "stick [PATH] X Y";
    std::vector<std::string> words;
    std::string error;
    if (!ReadWords(rest, words, error)) return Error(error);
    if (words.size() != 2 && words.size() != 3) return Usage(kUsage);
    Command command;
    command.kind = CommandKind::Stick;
    // X and Y are counted from the end, so both forms share the code below: Canvas/Stick 0.5 -1
    // gives that path with x 0.5 and y -1. The values are not clamped here.
    if (words.size() == 3) command.path = words[0];
    auto x = ParseNumber<float>(words[words.size() - 2]);
    auto y = ParseNumber<float>(words[words.size() - 1]);
    if (!x || !y) return Usage(kUsage);
    command.x = *x;
    command.y = *y;
    return {command, {}};
}

ParsedCommand ParseTouch(std::string_view rest) {
    constexpr const char* kUsage = "touch down|move X Y [FINGER] | touch up|cancel [FINGER]";
    std::vector<std::string> words;
    std::string error;
    if (!ReadWords(rest, words, error)) return Error(error);
    if (words.empty()) return Usage(kUsage);
    Command command;
    command.kind = CommandKind::Touch;
    const std::string& what = words[0];
    // The index in words where the optional finger number would stand. Each branch sets it after
    // limiting the word count, so at most that one word is left to read.
    std::size_t fingerAt = 0;
    if (what == "down" || what == "move") {
        command.mode = what == "down" ? InputMode::Down : InputMode::Move;
        // The second word picks the form: touch down 100 200 1 is a point with finger 1, while
        // touch down Canvas/Play 1 is a path with finger 1.
        if (words.size() >= 2 && !ParseNumber<float>(words[1])) {
            // The path form: the finger goes to the centre of the on-screen object at PATH.
            if (words.size() > 3) return Usage(kUsage);
            command.path = words[1];
            fingerAt = 2;
        } else {
            // A bare down or move also lands here, and the count refuses it before words[1] is
            // read.
            if (words.size() != 3 && words.size() != 4) return Usage(kUsage);
            auto x = ParseNumber<float>(words[1]);
            auto y = ParseNumber<float>(words[2]);
            if (!x || !y) return Usage(kUsage);
            command.x = *x;
            command.y = *y;
            fingerAt = 3;
        }
    } else if (what == "up" || what == "cancel") {
        command.mode = what == "up" ? InputMode::Up : InputMode::Cancel;
        if (words.size() > 2) return Usage(kUsage);
        fingerAt = 1;
    } else {
        return Usage(kUsage);
    }
    // Without a finger word, command.finger keeps its default.
    if (words.size() > fingerAt) {
        auto finger = ParseNumber<int>(words[fingerAt]);
        if (!finger || *finger < 0) return Error("'" + words[fingerAt] + "' is not a finger number (0 or more)");
        command.finger = *finger;
    }
    return {command, {}};
}

ParsedCommand ParseKey(std::string_view rest) {
    constexpr const char* kUsage = "key NAME [down|up]";
    std::vector<std::string> words;
    std::string error;
    if (!ReadWords(rest, words, error)) return Error(error);
    if (words.empty() || words.size() > 2) return Usage(kUsage);
    Command command;
    command.kind = CommandKind::Key;
    // The name is not checked against known keys, so a misspelt one still parses.
    command.text = words[0];
    // With no second word, command.mode keeps its default; that is the form the help describes as
    // a press followed by a release.
    if (words.size() == 2) {
        if (words[1] != "down" && words[1] != "up") return Usage(kUsage);
        command.mode = words[1] == "down" ? InputMode::Down : InputMode::Up;
    }
    return {command, {}};
}

}  // namespace

ParsedCommand ParseCommand(std::string_view line) {
    line = Trim(line);
    // Both give a default result, not an error. A # counts only as the first character after
    // trimming; later in a line it is ordinary text.
    if (line.empty() || line.front() == '#') return {};
    std::size_t end = 0;
    while (end < line.size() && !IsSpace(line[end])) ++end;
    std::string verb(line.substr(0, end));
    // Only the verb is folded, and only A to Z, so CLICK Canvas/Play works while the path keeps
    // its case.
    std::transform(verb.begin(), verb.end(), verb.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    std::string_view rest = Trim(line.substr(end));

    Command command;
    std::string error;
    std::string word;
    if (verb == "click") {
        command.kind = CommandKind::Click;
        if (!rest.empty() && rest.front() == '"') {
            // A badly closed quote has its own message; an empty path or text after the closing
            // quote leaves error empty and gets the usage line.
            if (!ReadPath(rest, command, error) || !Trim(rest).empty())
                return error.empty() ? Usage("click PATH") : Error(error);
        } else {
            // The path is the only argument, so it may hold spaces without quotes: click
            // Canvas/Play Button. In the verbs that take more after the path, an unquoted path
            // ends at the first space.
            command.path.assign(rest);
        }
        if (command.path.empty()) return Usage("click PATH");
    } else if (verb == "type" || verb == "choose") {
        const bool type = verb == "type";
        command.kind = type ? CommandKind::Type : CommandKind::Choose;
        if (!ReadPath(rest, command, error))
            return error.empty() ? Usage(type ? "type PATH TEXT" : "choose PATH OPTION") : Error(error);
        command.text = RestText(rest);
        // An empty text is valid for type, which replaces what the field holds, but a choice needs
        // an option to look for.
        if (!type && command.text.empty()) return Usage("choose PATH OPTION");
    } else if (verb == "toggle") {
        command.kind = CommandKind::Toggle;
        if (!ReadPath(rest, command, error)) return error.empty() ? Usage("toggle PATH on|off") : Error(error);
        if (!ReadWord(rest, word, error)) return Error(error);
        auto on = ParseOnOff(word);
        // A missing word reaches ParseOnOff as an empty one, gives nullopt and so ends in the
        // usage line as well.
        if (!on || !Trim(rest).empty()) return Usage("toggle PATH on|off");
        command.on = *on;
    } else if (verb == "slide" || verb == "scroll") {
        const bool slide = verb == "slide";
        const char* usage = slide ? "slide PATH VALUE" : "scroll PATH Y";
        command.kind = slide ? CommandKind::Slide : CommandKind::Scroll;
        if (!ReadPath(rest, command, error)) return error.empty() ? Usage(usage) : Error(error);
        if (!ReadWord(rest, word, error)) return Error(error);
        auto value = ParseNumber<float>(word);
        // Checks only that there is exactly one finite number; no range is applied to it here.
        if (!value || !Trim(rest).empty()) return Usage(usage);
        command.value = *value;
    } else if (verb == "wait") {
        return ParseWait(rest);
    } else if (verb == "press" || verb == "release") {
        command.kind = verb == "press" ? CommandKind::Press : CommandKind::Release;
        // Takes the whole rest of the line, so an action name with spaces needs no quotes.
        command.text = RestText(rest);
        if (command.text.empty()) return Usage(verb == "press" ? "press ACTION" : "release ACTION");
    } else if (verb == "stick") {
        return ParseStick(rest);
    } else if (verb == "touch") {
        return ParseTouch(rest);
    } else if (verb == "key") {
        return ParseKey(rest);
    } else if (verb == "joysticks") {
        // Names hold spaces ("Xbox Wireless Controller"): a comma parts them.
        command.kind = CommandKind::Joysticks;
        const std::string all = RestText(rest);
        // A view into all, which therefore has to outlive the loop.
        std::string_view names = all;
        // With nothing after the verb the loop is skipped and the list stays empty. Otherwise the
        // condition stays true, and the loop ends at the break after the last name or at the
        // return for an empty one.
        while (!Trim(all).empty()) {
            const std::size_t comma = names.find(',');
            // For a, b the first pass takes a and leaves the rest after the comma; the second
            // finds no comma, and substr up to npos takes b. A doubled or trailing comma yields an
            // empty name and the usage line.
            const std::string_view name = Trim(names.substr(0, comma));
            if (name.empty()) return Usage("joysticks [NAME, NAME...]");
            command.names.emplace_back(name);
            if (comma == std::string_view::npos) break;
            names.remove_prefix(comma + 1);
        }
    } else if (verb == "show" || verb == "help" || verb == "quit") {
        command.kind = verb == "show" ? CommandKind::Show : verb == "help" ? CommandKind::Help : CommandKind::Quit;
        if (!rest.empty()) return Error(verb + " takes no arguments");
    } else {
        return Error("unknown command '" + verb + "' (help lists the commands)");
    }
    return {command, {}};
}

// The text is separate from the parser: a verb or argument changed in ParseCommand or its helpers
// has to be changed here too, and in the usage strings. The adjacent literals join into one string
// with static lifetime, so the caller has nothing to free.
const char* CommandHelp() {
    return "  click PATH                 click a button (or flip a toggle)\n"
           "  type PATH TEXT             replace an input field's text and end the edit\n"
           "  choose PATH OPTION         choose a dropdown option by its text, else by its index\n"
           "  toggle PATH on|off         set a toggle\n"
           "  slide PATH VALUE           set a slider\n"
           "  scroll PATH Y              set a scroll view's vertical position (0 bottom .. 1 top)\n"
           "  wait scene NAME [SECONDS]  wait until the scene is active (default 10 s)\n"
           "  wait text TEXT [SECONDS]   wait until a visible text contains TEXT (default 10 s)\n"
           "  press ACTION               press an action of the input map (by name or id) until released\n"
           "  release ACTION             release it\n"
           "  stick [PATH] X Y           move an on-screen joystick (default: the first one); 0 0 lets go\n"
           "  touch down|move X Y [FINGER]  a finger (default 0) goes down at or moves to X Y (pixels)\n"
           "  touch down|move PATH [FINGER]  the same at the centre of the on-screen control at PATH\n"
           "  touch up|cancel [FINGER]   the finger lifts, or its touch is cancelled\n"
           "  key NAME [down|up]         a key by its engine name (Space, Alpha1, LeftArrow, Mouse0...);\n"
           "                             without down/up, pressed and released a frame later\n"
           "  joysticks [NAME, NAME...]  the game controllers the device reports, by name (comma between);\n"
           "                             without names, none (a gamepad switches the match to its controls)\n"
           "  show                       print the visible widgets now\n"
           "  help                       print this list\n"
           "  quit                       quit\n"
           "PATH is an object path such as Canvas/Panel/Play; quote it when it holds spaces.\n"
           "Blank lines and lines starting with # are ignored.\n";
}

}  // namespace engine
