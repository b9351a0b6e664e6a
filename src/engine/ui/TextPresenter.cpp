/*
 * Turns the current UI into a printed listing and drives it with queued command lines, one frame
 * at a time. OnFrame first takes a fresh snapshot of the visible widgets and compares it with the
 * last printed one, then settles a pending wait, then runs the next command through Run. Run hands
 * the work to InputDriver or InputSystem and turns a refusal or an exception into one error line,
 * after which the queue goes on. The last printed listing, its scene name and its print time are
 * shared state: each printing replaces them, and the next comparison is made against them. Finish
 * prints the last state, records the exit code and stops further frames from doing anything.
 */
#include "engine/ui/TextPresenter.hpp"

#include <charconv>
#include <exception>
#include <ostream>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"

namespace engine {

namespace {

// Keeps a widget on one output line whatever its text holds. Quotes, backslashes and control bytes
// are escaped, while bytes from 0x80 up pass through, so UTF-8 text stays readable.
std::string QuotedText(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
        // being below 0x20. The unsigned copy prevents that and keeps the two table indexes below
        // within 0 to 15.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    // Two hex digits, high half first: byte 0x1b gives index 1 and index 11, so it
                    // prints as \x1b.
                    out += "\\x";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xf];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// The command word shown in brackets after a widget. Null means that no command acts on the kind,
// so the caller must test the result before building a string from it.
const char* Verb(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Button:
            return "click";
        case WidgetKind::Toggle:
            return "toggle";
        case WidgetKind::Slider:
            return "slide";
        case WidgetKind::InputField:
            return "type";
        case WidgetKind::Dropdown:
            return "choose";
        case WidgetKind::ScrollRect:
            return "scroll";
        case WidgetKind::Text:
        case WidgetKind::Image:
            break;
    }
    return nullptr;
}

// Ordered by urgency: None prints nothing, Moving may wait for the interval, and Shown prints in
// the same frame.
enum class Change { None, Moving, Shown };

// The text without its figures: "10.02%" and "99%" read the same, "Connecting..." does not.
std::string WithoutFigures(const std::string& text) {
    // Signs, percent marks and letters stay. "3:05" and "2:59" both become empty and so match,
    // "Loading." and "Loading.." match too, but "-5" leaves "-" and differs from "5".
    std::string out;
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '.' && c != ',' && c != ':') out += c;
    return out;
}

// A value that ticks while something runs: a bar, a fill, a scroll position, or a text whose figures
// alone change (a percentage, a count-down). Any other change is news and is shown at once.
bool IsMoving(const WidgetInfo& a, const WidgetInfo& b) {
    // Looking at a.kind alone is enough, because Compare has already found both kinds equal. For a
    // slider or scroll position a change of the detail counts as moving as well.
    switch (a.kind) {
        case WidgetKind::Slider:
        case WidgetKind::ScrollRect:
            return true;
        case WidgetKind::Image:
            return a.value == b.value;  // the fill moves; a new sprite is news
        case WidgetKind::Text:
            return a.detail == b.detail && WithoutFigures(a.value) == WithoutFigures(b.value);
        case WidgetKind::Button:
        case WidgetKind::Toggle:
        case WidgetKind::InputField:
        case WidgetKind::Dropdown:
            break;
    }
    return false;
}

// How the listing b differs from a, as a reader sees it (the printed lines).
Change Compare(const std::vector<WidgetInfo>& a, const std::vector<WidgetInfo>& b) {
    // Widgets are paired by position, so a different count means that something appeared or went,
    // and the index below stays valid for both lists.
    if (a.size() != b.size()) return Change::Shown;
    Change change = Change::None;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].SameAs(b[i])) continue;
        if (a[i].path != b[i].path || a[i].kind != b[i].kind || a[i].takesInput != b[i].takesInput ||
            a[i].interactable != b[i].interactable || !IsMoving(a[i], b[i]))
            return Change::Shown;
        // No early return here: a later widget may still hold news, which outranks movement. A
        // moving bar at index 0 and a new button label at index 3 give Shown.
        change = Change::Moving;
    }
    return change;
}

// The placeholder also serves when there is no engine, so the listing header and the comparison in
// Refresh have a name to work with.
std::string ActiveSceneName() {
    Engine* engine = Engine::TryCurrent();
    Scene* scene = engine ? engine->Scenes().GetActiveScene() : nullptr;
    return scene ? scene->Name() : std::string("(no scene)");
}

std::optional<int> ParseIndex(const std::string& text) {
    int value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int. "2" gives 2, while "2nd" stops at the n
    // and gives nothing, as do an overflowing number and a leading space. A negative number
    // passes; its range is left to the caller.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Narrowed to float so that FormatFloat can print the shortest form: 2.5 gives "2.5 s" and 5 gives
// "5 s".
std::string SecondsText(double seconds) { return FormatFloat(static_cast<float>(seconds)) + " s"; }

// InputSystem reports refusals in its own result type. Each of them becomes InvalidArgument with
// the original message, so Run can treat it like a refusal from InputDriver.
UiResult FromInput(const InputResult& result) {
    return result ? UiResult{} : UiResult{UiStatus::InvalidArgument, result.error};
}

// The joystick at path, or the first active one of the loaded scenes when path is empty; moved as a
// finger would: down on the stick, then to the value; 0 0 lifts the finger.
UiResult MoveStick(const std::string& path, Vector2 value) {
    TouchJoystick* stick = nullptr;
    if (path.empty()) {
        // The search takes the first match in the order FindObjectsOfType returns, and passes over
        // joysticks that are inactive or disabled.
        for (TouchJoystick* s : Engine::Current().Scenes().FindObjectsOfType<TouchJoystick>())
            if (s->IsActiveAndEnabled()) {
                stick = s;
                break;
            }
        if (!stick) return {UiStatus::NotFound, "no on-screen joystick is active"};
    } else {
        GameObject* object = GameObject::Find(path);
        if (!object) return {UiStatus::NotFound, "no active object at '" + path + "'"};
        stick = object->GetComponent<TouchJoystick>();
        if (!stick) return {UiStatus::WrongKind, "'" + path + "' is not an on-screen joystick"};
        if (!stick->IsActiveAndEnabled()) return {UiStatus::NotVisible, "the joystick at '" + path + "' is disabled"};
    }
    // Zero is the release and must be caught before TouchDown, or letting go would press the stick
    // again.
    if (value == Vector2::Zero()) {
        stick->TouchUp();
        return {};
    }
    stick->TouchDown();
    stick->SetRawValue(value);
    return {};
}

// A path overrides the coordinates: the touch lands on the centre of that object's screen
// rectangle. The path is looked up for every mode, so a lift or cancel naming an object that is
// not found is refused, although neither uses the position.
UiResult RunTouch(const Command& command) {
    InputSystem& input = InputSystem::Get();
    Vector2 at{command.x, command.y};
    if (!command.path.empty()) {
        GameObject* object = InputDriver::FindObject(command.path);
        const auto* rect = object ? object->GetComponent<RectTransform>() : nullptr;
        if (!rect) return {UiStatus::NotFound, "no on-screen object at '" + command.path + "'"};
        Canvas* canvas = rect->RootCanvas();
        // Without a root canvas, or without an event camera on it, the rectangle is computed with
        // a null camera.
        at = RectTransformUtility::ScreenRect(*rect, canvas ? canvas->EventCamera() : nullptr).Center();
    }
    switch (command.mode) {
        case InputMode::Down:
            return FromInput(input.TouchDown(command.finger, at));
        case InputMode::Move:
            return FromInput(input.TouchMove(command.finger, at));
        case InputMode::Up:
            return FromInput(input.TouchUp(command.finger));
        case InputMode::Cancel:
            return FromInput(input.TouchCancel(command.finger));
        case InputMode::Tap:
            break;
    }
    return {UiStatus::InvalidArgument, "not a touch"};
}

// Down and Up act on the key alone; with any other mode it is pressed and released within the same
// call. The release is sent just when the press was accepted, so the error reported for a refused
// press is that of the press.
UiResult RunKey(const Command& command) {
    auto key = KeyCodeFromName(command.text);
    if (!key || *key == KeyCode::None) return {UiStatus::InvalidArgument, "no key named '" + command.text + "'"};
    InputSystem& input = InputSystem::Get();
    if (command.mode == InputMode::Down) return FromInput(input.KeyDown(*key));
    if (command.mode == InputMode::Up) return FromInput(input.KeyUp(*key));
    UiResult down = FromInput(input.KeyDown(*key));
    return down ? FromInput(input.KeyUp(*key)) : down;
}

}  // namespace

std::string FormatWidgetLine(const WidgetInfo& info) {
    std::string line = info.path + "  " + WidgetKindName(info.kind) + "  ";
    // States and numbers are printed bare and texts quoted, so a toggle's value cannot be mistaken
    // for a label. A slider at HUD/Volume with value 0.5 and detail 0..1 prints as HUD/Volume
    // Slider  0.5  (0..1)  [slide].
    switch (info.kind) {
        case WidgetKind::Toggle:
        case WidgetKind::Slider:
        case WidgetKind::ScrollRect:
            line += info.value;
            break;
        case WidgetKind::Text:
        case WidgetKind::Image:
        case WidgetKind::Button:
        case WidgetKind::InputField:
        case WidgetKind::Dropdown:
            line += QuotedText(info.value);
            break;
    }
    if (!info.detail.empty()) line += "  (" + info.detail + ")";
    if (info.takesInput) {
        const char* verb = Verb(info.kind);
        if (!info.interactable)
            line += "  [not interactable]";
        else if (verb)
            line += std::string("  [") + verb + "]";
    }
    return line;
}

TextPresenter::TextPresenter(std::ostream& out, std::ostream& err) : m_Out(out), m_Err(err) {}

void TextPresenter::AddLine(std::string line) { m_Lines.push_back(std::move(line)); }

void TextPresenter::EndInput() { m_InputEnded = true; }

// Engine real time, or 0 without an engine. In that case the clock stands still: the moving
// interval never elapses and a wait with a positive time-out does not expire.
double TextPresenter::Now() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->RealNow() : 0.0;
}

void TextPresenter::ErrorLine(const std::string& text) {
    m_Err << ("error: " + text + "\n");
    m_Err.flush();
}

// Prints even when nothing changed, and through Print also restarts the interval for moving
// values.
void TextPresenter::PrintWidgets() { Print(InputDriver::VisibleWidgets(), ActiveSceneName()); }

void TextPresenter::Print(std::vector<WidgetInfo> widgets, std::string scene) {
    // The snapshot is stored before it is written, since the loop below reads the stored copy.
    // Refresh later compares against exactly what was printed here.
    m_Shown = std::move(widgets);
    m_ShownScene = std::move(scene);
    m_EverShown = true;
    m_ShownAt = Now();
    m_Out << "== " << m_ShownScene << " ==\n";
    for (const auto& info : m_Shown) m_Out << FormatWidgetLine(info) << '\n';
    m_Out.flush();
}

void TextPresenter::Refresh(bool now) {
    std::vector<WidgetInfo> widgets = InputDriver::VisibleWidgets();
    std::string scene = ActiveSceneName();
    // The first listing is forced, because two empty widget lists compare as equal and the header
    // would not appear. The scene name is compared on its own, as two scenes can show the same
    // widgets.
    const Change change = !m_EverShown || scene != m_ShownScene ? Change::Shown : Compare(m_Shown, widgets);
    // Moving values wait for the interval; a later frame prints them, also once they have stopped.
    if (change == Change::Shown || (change == Change::Moving && (now || Now() - m_ShownAt >= kMovingInterval)))
        Print(std::move(widgets), std::move(scene));
}

void TextPresenter::OnFrame() {
    if (m_Finished) return;
    Refresh(false);

    if (m_Waiting) {
        // The condition is tested before the deadline, so a wait fulfilled in the very frame its
        // time runs out succeeds. Control then falls through, and the next command can run in this
        // same frame.
        if (WaitHolds(m_Waiting->command)) {
            m_Waiting.reset();
        } else if (Now() >= m_Waiting->deadline) {
            // This refers to the command inside m_Waiting, so the message has to be finished
            // before the reset below destroys it.
            const Command& c = m_Waiting->command;
            if (c.kind == CommandKind::WaitScene) {
                ErrorLine("wait scene '" + c.text + "' failed: the active scene is '" + ActiveSceneName() + "' after " +
                          SecondsText(c.seconds));
            } else {
                ErrorLine("wait text '" + c.text + "' failed: no visible text contains it after " +
                          SecondsText(c.seconds));
            }
            m_Err.flush();
            m_Waiting.reset();
            // The lines still queued are not run: once finished, OnFrame returns at its first
            // test.
            Finish(1);
            return;
        } else {
            return;
        }
    }

    // One command a frame, so that each one's effects are carried out (and shown) before the next.
    bool ran = false;
    // Lines that fail to parse or hold no command do not use up the frame; the loop drops them
    // until one command has run. A bad line reports its error without being echoed and without
    // ending the run.
    while (!ran && !m_Lines.empty() && !m_Finished) {
        std::string line = std::move(m_Lines.front());
        m_Lines.pop_front();
        ParsedCommand parsed = ParseCommand(line);
        if (!parsed.Ok()) {
            ErrorLine(parsed.error);
            continue;
        }
        if (parsed.command.kind == CommandKind::None) continue;
        // What the command acts on is shown before it.
        Refresh(true);
        m_Out << "> " << line << '\n';
        m_Out.flush();
        Run(parsed.command, line);
        ran = true;
    }
    // In the frame that runs the last command, ran is true and the run goes on. The end comes in a
    // later frame, after that command's effects have been refreshed. A pending wait also keeps the
    // run open.
    if (!ran && !m_Waiting && m_Lines.empty() && m_InputEnded && !m_Finished) Finish(0);
}

void TextPresenter::Run(const Command& command, const std::string& line) {
    // The default result counts as success. Commands that have nothing to refuse, such as show,
    // help, quit and the waits, leave it untouched.
    UiResult result;
    try {
        switch (command.kind) {
            case CommandKind::Click:
                result = InputDriver::Click(command.path);
                break;
            case CommandKind::Type:
                result = InputDriver::Type(command.path, command.text);
                break;
            case CommandKind::Choose:
                result = InputDriver::Choose(command.path, std::string_view(command.text));
                // Option text is tried first and a number second, so with an option labelled "2"
                // the command picks that label and not index 2. If the text is no number either,
                // the first error stands.
                if (result.status == UiStatus::InvalidArgument) {
                    if (auto index = ParseIndex(command.text)) result = InputDriver::Choose(command.path, *index);
                }
                break;
            case CommandKind::Toggle:
                result = InputDriver::SetToggle(command.path, command.on);
                break;
            case CommandKind::Slide:
                result = InputDriver::SetSlider(command.path, command.value);
                break;
            case CommandKind::Scroll:
                result = InputDriver::Scroll(command.path, command.value);
                break;
            case CommandKind::Press:
                result = FromInput(InputSystem::Get().PressAction(command.text));
                break;
            case CommandKind::Release:
                result = FromInput(InputSystem::Get().ReleaseAction(command.text));
                break;
            case CommandKind::Stick:
                result = MoveStick(command.path, {command.x, command.y});
                break;
            case CommandKind::Touch:
                result = RunTouch(command);
                break;
            case CommandKind::Key:
                result = RunKey(command);
                break;
            case CommandKind::Joysticks:
                InputSystem::Get().SetJoystickNames(command.names);
                break;
            case CommandKind::WaitScene:
            case CommandKind::WaitText:
                // A condition that already holds sets up no wait. Otherwise the deadline is
                // absolute: 5 seconds asked for at time 12 expire at 17. The command is copied,
                // because the caller's one ends with this frame.
                if (!WaitHolds(command)) m_Waiting = Waiting{command, Now() + command.seconds};
                break;
            case CommandKind::Show:
                PrintWidgets();
                break;
            case CommandKind::Help:
                m_Out << CommandHelp();
                break;
            case CommandKind::Quit:
                Finish(0);
                break;
            case CommandKind::None:
                break;
        }
    } catch (const std::exception& e) {
        // Exceptions from the called code stop here, so one failing command does not end the frame
        // loop. The full text goes to the log, and the error stream gets it as an ordinary
        // refusal.
        Log::Exception("[ui] exception while running '" + line + "': " + e.what());
        result = UiResult{UiStatus::InvalidArgument, std::string("an exception was thrown: ") + e.what()};
    } catch (...) {
        Log::Exception("[ui] exception while running '" + line + "'");
        result = UiResult{UiStatus::InvalidArgument, "an exception was thrown"};
    }
    if (!result) {
        ErrorLine(line + ": " + result.message);
    }
    m_Out.flush();
}

// Evaluated afresh on each call, with nothing remembered between frames. A scene must match by its
// whole name, while a text needs to be contained in a visible Text widget, case included; the
// values of other widget kinds are not searched.
bool TextPresenter::WaitHolds(const Command& command) const {
    if (command.kind == CommandKind::WaitScene) {
        Engine* engine = Engine::TryCurrent();
        Scene* scene = engine ? engine->Scenes().GetActiveScene() : nullptr;
        return scene && scene->Name() == command.text;
    }
    for (const auto& info : InputDriver::VisibleWidgets())
        if (info.kind == WidgetKind::Text && info.value.find(command.text) != std::string::npos) return true;
    return false;
}

void TextPresenter::Finish(int exitCode) {
    // The last state is shown before the run ends.
    Refresh(true);
    // Set after the last Refresh and before the engine is asked to quit, so a frame that still
    // follows does nothing.
    m_Finished = true;
    m_ExitCode = exitCode;
    m_Out.flush();
    if (Engine* engine = Engine::TryCurrent()) engine->Quit();
}

}  // namespace engine
