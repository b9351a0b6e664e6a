// Runs the built zentrik with a piped script, as a player at a terminal would. Every run starts on the start-up
// scene "Intro", whose launch sequence plays a short intro before it hands over to "Initial" (or "Auth").
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/PreferenceStore.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/state/GameState.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

struct AppRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zk-app-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    fs::path DataDir() const { return m_Dir / "data"; }

    // Runs zentrik with the script on standard input; --data-dir points into the test's folder unless
    // the arguments are given in full. `env` holds NAME=value assignments for the run.
    AppRun Run(const std::string& script, std::vector<std::string> args = {}, bool addDataDir = true,
               const std::vector<std::string>& env = {}) {
        if (addDataDir) {
            args.insert(args.begin(), DataDir().string());
            args.insert(args.begin(), "--data-dir");
        }
        const fs::path in = m_Dir / "script.txt", out = m_Dir / "out.txt", err = m_Dir / "err.txt";
        std::ofstream(in, std::ios::binary) << script;
        std::string command = "timeout 60 env";
        for (const auto& assignment : env) command += " " + ShellQuoted(assignment);
        command += " " + ShellQuoted(ZK_APP_BINARY);
        for (const auto& a : args) command += " " + ShellQuoted(a);
        command +=
            " < " + ShellQuoted(in.string()) + " > " + ShellQuoted(out.string()) + " 2> " + ShellQuoted(err.string());
        int status = std::system(command.c_str());
        AppRun run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

private:
    fs::path m_Dir;
};

// The first lines of every script that acts on the next scene's placeholder screen.
constexpr const char* kToInitial = "wait scene Initial 10\n";

TEST_F(AppTest, StartUpRunsAgainstTheLocalBackendAndHandsOverToTheNextScene) {
    localbackend::BackendOptions options;
    options.mode = localbackend::BackendMode::Stateful;
    localbackend::LocalBackend backend(options);
    backend.Start();
    const std::vector<std::string> env = {"ZK_API=" + backend.BaseUrl(), "ZK_WS=" + backend.WebSocketUrl()};

    AppRun first = Run("show\nwait scene Initial 10\nquit\n", {}, true, env);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_THAT(first.out,
                HasSubstr("== Intro ==\nCanvas/Title  Text  \"Zentrik\"\nCanvas/Version  Text  \"2.4.3\"\n"));
    EXPECT_THAT(first.out, HasSubstr("== Initial ==\n"));
    EXPECT_THAT(first.err, HasSubstr("[scenes] 'Initial' is a placeholder until sign-in comes"));
    // The first-run event went out once: its flag is in the preferences file.
    {
        auto prefs = engine::PreferenceStore::OpenFile((DataDir() / "prefs.db").string());
        EXPECT_EQ(prefs->GetInt("first_initial_sended"), 1);
        // The first-run flow's end, as "Initial" will store it.
        prefs->SetInt("has_initial", 1);
    }
    // The backend heard of the new player's scenes.
    auto received = [&backend](const std::string& description) {
        for (const auto& event : backend.State()->DiagnosticEvents())
            if (event.event == "scene_loaded_for_new_user" && event.description == description) return true;
        return false;
    };
    EXPECT_TRUE(received("2.4.3 - Scene:Intro."));
    EXPECT_TRUE(received("2.4.3 - Scene:Initial."));

    AppRun second = Run("wait scene Auth 10\nquit\n", {}, true, env);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_THAT(second.err, HasSubstr("[scenes] 'Auth' is a placeholder until sign-in comes"));
    EXPECT_THAT(second.err, Not(HasSubstr("'Initial' is a placeholder")));
}

TEST_F(AppTest, TheStartButtonAnswers) {
    AppRun run = Run(std::string(kToInitial) + "show\nclick Canvas/Start\nwait text Started 2\nquit\n");

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("== Initial ==\n"));
    EXPECT_THAT(run.out, HasSubstr("Canvas/Title  Text  \"Zentrik\"\n"));
    EXPECT_THAT(run.out, HasSubstr("Canvas/Start  Button  \"Start\"  [click]\n"));
    EXPECT_THAT(run.out, HasSubstr("Canvas/Name  InputField  \"\"  [type]\n"));
    EXPECT_THAT(run.out, HasSubstr("> click Canvas/Start\n"));
    EXPECT_THAT(run.out, HasSubstr("Canvas/Status  Text  \"Started\"\n"));
    EXPECT_THAT(run.err, HasSubstr("[scenes] loaded 'Intro'")) << "the engine log goes to standard error";
    EXPECT_THAT(run.out, Not(HasSubstr("[scenes]")));
}

TEST_F(AppTest, AFailedWaitStopsTheScriptWithANonZeroExit) {
    AppRun run = Run("wait text Nowhere 0.3\nclick Canvas/Start\n");

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("error: wait text 'Nowhere' failed"));
    EXPECT_THAT(run.out, Not(HasSubstr("> click")));
}

TEST_F(AppTest, EndOfInputQuitsCleanly) {
    EXPECT_EQ(Run("").exitCode, 0);
    // A last line without a newline still runs, and its effect is shown before the end.
    AppRun run = Run(std::string(kToInitial) + "type Canvas/Name Ada\nclick Canvas/Start");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Canvas/Status  Text  \"Started. Welcome, Ada!\"\n"));
}

TEST_F(AppTest, BadCommandsAreReportedAndTheScriptGoesOn) {
    AppRun run = Run(std::string(kToInitial) +
                     "dance\nclick Canvas/Nowhere\nclick Canvas/Title\nclick Canvas/Start\nwait text Started 2\n");

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("error: unknown command 'dance'"));
    EXPECT_THAT(run.err, HasSubstr("error: click Canvas/Nowhere: no object at 'Canvas/Nowhere'"));
    EXPECT_THAT(run.err, HasSubstr("error: click Canvas/Title: 'Canvas/Title' has no Button or Toggle"));
    EXPECT_THAT(run.out, HasSubstr("\"Started\""));
}

TEST_F(AppTest, InputCommandsReachTheEngineInput) {
    AppRun run = Run(std::string(kToInitial) +
                     "key Space\nkey LeftArrow down\nkey LeftArrow up\ntouch down 10 20\ntouch move 12 20\ntouch up\n"
                     "key Spacebar\ntouch up 4\npress Deploy\nstick 0 1\nclick Canvas/Start\nwait text Started 2\n");

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("> touch move 12 20\n"));
    EXPECT_THAT(run.err, HasSubstr("error: key Spacebar: no key named 'Spacebar'"));
    EXPECT_THAT(run.err, HasSubstr("error: touch up 4: finger 4 is not down"));
    EXPECT_THAT(run.err, HasSubstr("error: press Deploy: no action named 'Deploy' in the input map"));
    EXPECT_THAT(run.err, HasSubstr("error: stick 0 1: no on-screen joystick is active"));
    EXPECT_THAT(run.err, Not(HasSubstr("error: key Space\n")));
    EXPECT_THAT(run.err, Not(HasSubstr("error: touch down")));
}

TEST_F(AppTest, OptionsReachTheApplication) {
    // Offline, the start-up scene stays on its retry text.
    AppRun offline = Run("wait text No internet connection 5\nwait text 9.9.9-test 1\nshow\n",
                         {"--version-text", "9.9.9-test", "--offline", "--fps", "120"});
    EXPECT_EQ(offline.exitCode, 0) << offline.out << offline.err;
    EXPECT_THAT(offline.out, HasSubstr("Canvas/NoInternet/Retry  Button  \"Retry\"  [click]\n"));
    EXPECT_THAT(offline.out, Not(HasSubstr("== Initial ==")));

    AppRun online = Run(std::string(kToInitial) + "wait text v2.4.3 online 2\n");
    EXPECT_EQ(online.exitCode, 0) << online.out << online.err;
}

TEST_F(AppTest, PreferencesLiveInTheDataFolder) {
    AppRun first = Run(std::string(kToInitial) + "type Canvas/Name Ada\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(fs::exists(DataDir() / "prefs.db"));

    AppRun second = Run(std::string(kToInitial) + "click Canvas/Start\nwait text Welcome, Ada 2\n");
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_THAT(second.out, HasSubstr("Canvas/Name  InputField  \"Ada\"  [type]\n"));
}

TEST_F(AppTest, HelpListsOptionsAndCommands) {
    AppRun run = Run("", {"--help"}, false);

    EXPECT_EQ(run.exitCode, 0);
    for (const char* item : {"--data-dir DIR", "--version-text V", "--fps N", "--offline", "--help", "click PATH",
                             "type PATH TEXT", "choose PATH OPTION", "toggle PATH on|off", "slide PATH VALUE",
                             "wait scene NAME [SECONDS]", "wait text TEXT [SECONDS]", "show", "quit"})
        EXPECT_THAT(run.out, HasSubstr(item));
    for (const char* item : {"press ACTION", "release ACTION", "stick [PATH] X Y", "touch down|move X Y [FINGER]",
                             "touch up|cancel [FINGER]", "key NAME [down|up]"})
        EXPECT_THAT(run.out, HasSubstr(item));
    EXPECT_EQ(run.err, "");
}

TEST_F(AppTest, BadOptionsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--fps"}, {"--fps", "0"}, {"--fps", "fast"}, {"--data-dir"}, {"--data-dir", ""}, {"extra"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        AppRun run = Run("", args, false);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, HasSubstr("zentrik: "));
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
