#pragma once
// Presents the UI as text: prints the visible widgets whenever they change and runs command lines
// (Commands.hpp) against them through InputDriver. Main thread only; the app hands it the lines its
// reader thread reads and calls OnFrame after every frame.
//
// Output: a listing is a header "== <active scene> ==" and one line per visible widget (FormatWidgetLine).
// It is printed when what it shows changes: at once for a new scene, a widget that appears or goes, a
// new text or state; a change of nothing but moving values (a slider's value, an image's fill, a scroll
// position, a text whose figures alone change, such as a percentage) at most every kMovingInterval
// seconds of engine real time. So a loading bar and its percentage moving each frame are shown a few
// times a second, and their last values once they stop, before a command is echoed, and when the run ends.
// Each command is echoed as "> line" before it runs. Errors (a bad line, a refused action, a failed
// wait) go to the error stream as "error: ...".
//
// Commands run one per frame, in order; a wait holds the queue until its condition holds or its
// time-out (on the engine's real time) passes. A failed wait ends the run with exit code 1; the end of
// input, once every command before it has run, ends it with exit code 0, as does quit. The presenter
// asks the engine to quit when the run ends.
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Commands.hpp"
#include "engine/ui/InputDriver.hpp"

namespace engine {

// "Canvas/Start  Button  "Start"  [click]": path, kind, value (texts quoted), detail in
// parentheses, then the command that acts on it, or [not interactable].
std::string FormatWidgetLine(const WidgetInfo& info);

class TextPresenter {
public:
    static constexpr double kMovingInterval = 0.25;

    TextPresenter(std::ostream& out, std::ostream& err);

    // Queues one command line.
    void AddLine(std::string line);
    // No more lines will come: the run ends once the queue has run.
    void EndInput();

    // After each frame: prints the widgets when they changed, then goes on with the queued commands.
    void OnFrame();
    // Prints the listing now.
    void PrintWidgets();

    [[nodiscard]] bool Finished() const { return m_Finished; }
    [[nodiscard]] int ExitCode() const { return m_ExitCode; }

private:
    struct Waiting {
        Command command;
        double deadline;
    };

    void Run(const Command& command, const std::string& line);
    [[nodiscard]] bool WaitHolds(const Command& command) const;
    void Finish(int exitCode);
    // "error: " and the text as one write: the log's lines from other threads go to the same stream.
    void ErrorLine(const std::string& text);
    [[nodiscard]] static double Now();

    std::ostream& m_Out;
    std::ostream& m_Err;
    std::deque<std::string> m_Lines;
    bool m_InputEnded = false;
    std::optional<Waiting> m_Waiting;
    void Print(std::vector<WidgetInfo> widgets, std::string scene);
    // Prints the listing when it changed; moving values only once the interval has passed, or now.
    void Refresh(bool now);

    std::vector<WidgetInfo> m_Shown;
    std::string m_ShownScene;
    bool m_EverShown = false;
    double m_ShownAt = 0;
    bool m_Finished = false;
    int m_ExitCode = 0;
};

}  // namespace engine
