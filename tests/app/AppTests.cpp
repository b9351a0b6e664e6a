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
#include "localbackend/LocalServices.hpp"
#include "localbackend/state/GameState.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Result of one finished process. Both streams are copied into strings because the next Run() of
// the same test overwrites the files they came from.
struct AppRun {
    // Stays -1 when the command did not exit normally, so it matches neither of the codes the
    // tests expect: 0, 1 and 2.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads the file in one go, in binary mode so that the bytes are compared as they were written. A
// file that can't be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes one shell word out of any text. Inside single quotes the shell takes each character
// literally except the quote itself, so that one is written as close, escaped quote, reopen: it's
// becomes 'it'\''s'. Empty text becomes '', which still counts as an argument; the --data-dir case
// with an empty value needs this.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Gives each test its own temporary folder. Runs within one test share that folder, so a second
// Run() finds the preferences the first one left, while separate tests can't see each other's
// data.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place and creates the folder, so the pattern
        // has to be a writable string and holds the real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "zk-app-XXXXXX").string();
        // A fatal failure here skips the test body. m_Dir is then still empty, and the removal in
        // TearDown finds nothing to delete.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure through it where the other overload
        // would throw, so a leftover file doesn't turn into a test failure.
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    // The fixture only names this folder and doesn't create it. It lies below m_Dir, apart from
    // the script and output files, and goes away with them in TearDown.
    fs::path DataDir() const { return m_Dir / "data"; }

    // Runs zentrik with the script on standard input; --data-dir points into the test's folder unless
    // the arguments are given in full. `env` holds NAME=value assignments for the run.
    AppRun Run(const std::string& script, std::vector<std::string> args = {}, bool addDataDir = true,
               const std::vector<std::string>& env = {}) {
        // Tests of the option parsing pass false here, so that zentrik gets exactly the arguments
        // they list.
        if (addDataDir) {
            // Both inserts go to the front, so the value goes in first and the option name second;
            // the result reads --data-dir, folder, then the caller's arguments.
            args.insert(args.begin(), DataDir().string());
            args.insert(args.begin(), "--data-dir");
        }
        // The names are the same for every run of a test, so runs have to follow one another and
        // can't overlap.
        const fs::path in = m_Dir / "script.txt", out = m_Dir / "out.txt", err = m_Dir / "err.txt";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the command below reads it.
        std::ofstream(in, std::ios::binary) << script;
        // A run that hangs is ended after 60 seconds and timeout then exits with 124, so the test
        // fails on its exit code and doesn't block the suite. The limit covers the whole script:
        // its waits together have to fit into it.
        std::string command = "timeout 60 env";
        // Quoted as a whole, the assignment reaches env as one word. env sets the variables for
        // this run only and leaves the test process's own environment as it is.
        for (const auto& assignment : env) command += " " + ShellQuoted(assignment);
        command += " " + ShellQuoted(ZK_APP_BINARY);
        for (const auto& a : args) command += " " + ShellQuoted(a);
        command +=
            " < " + ShellQuoted(in.string()) + " > " + ShellQuoted(out.string()) + " 2> " + ShellQuoted(err.string());
        // Blocks until the process has ended, so both output files are complete when they are read
        // below. The value is a wait status, not an exit code, and has to be unpacked with the
        // WIFEXITED and WEXITSTATUS macros.
        int status = std::system(command.c_str());
        AppRun run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

private:
    // Set only once mkdtemp has succeeded; TearDown deletes everything below it.
    fs::path m_Dir;
};

// The first lines of the scripts that act on the first-run scene, and on the sign-in scene after it (the
// automatic region choice pings the local backend's one region).
constexpr const char* kToInitial = "wait scene Initial 10\n";
// Needs a data folder whose first-run flow isn't finished yet. After that flow the start-up scene
// goes straight to "Auth", and the first wait here would run out and stop the script. The closing
// newline lets a test append its own commands.
constexpr const char* kToAuth = "wait scene Initial 10\nclick Canvas/Language/Continue\nwait scene Auth 10\n";

// The local backend of a test, outside the client: its REST, WebSocket and room addresses as zentrik's options.
class ExternalBackend {
public:
    // The services run from construction on, so Args() can read their addresses at once. They live
    // as long as this object, so accounts made in one Run() are still known to the backend in the
    // next.
    ExternalBackend() : m_Services(Options()) { m_Services.Start(); }
    // Hands over all three addresses together, because --ws or --room-port without --backend is
    // rejected, as BadOptionsExitWithTwo checks.
    std::vector<std::string> Args() {
        return {"--backend",   m_Services.Backend().BaseUrl(),           "--ws", m_Services.Backend().WebSocketUrl(),
                "--room-port", std::to_string(m_Services.Rooms().Port())};
    }
    // Lets a test look at what the backend recorded, such as requests and diagnostic events, next
    // to what the client printed.
    localbackend::LocalBackend& Backend() { return m_Services.Backend(); }

private:
    // Static because it is called while m_Services is still being built, so it must not depend on
    // the object.
    static localbackend::LocalServicesOptions Options() {
        localbackend::LocalServicesOptions options;
        options.backend.mode = localbackend::BackendMode::Stateful;
        // Zero is only the setting before the start. Args() asks the running room service for its
        // port, and zentrik would refuse a --room-port of 0.
        options.rooms.port = 0;
        return options;
    }
    localbackend::LocalServices m_Services;
};

TEST_F(AppTest, StartUpRunsAgainstAnotherBackendAndHandsOverToTheNextScene) {
    ExternalBackend external;
    // The show comes before the wait, so it prints the screen while "Intro" is still the active
    // scene.
    AppRun first = Run("show\nwait scene Initial 10\nquit\n", external.Args());
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_THAT(first.out,
                HasSubstr("== Intro ==\nCanvas/Title  Text  \"Zentrik\"\nCanvas/Version  Text  \"2.4.3\"\n"));
    EXPECT_THAT(first.out, HasSubstr("== Initial ==\n"));
    // This line is logged when zentrik starts a backend of its own, as the default run's test
    // expects; with --backend it must be missing.
    EXPECT_THAT(first.err, Not(HasSubstr("the local backend runs in this process")));
    // The settings line names the addresses in use, the command line's over the defaults.
    EXPECT_THAT(first.err, HasSubstr("[settings] REST " + external.Backend().BaseUrl() + ", WebSocket " +
                                     external.Backend().WebSocketUrl() + ", room port "));
    EXPECT_THAT(first.err, Not(HasSubstr("[settings] REST https://localhost:444")));
    // The first-run event went out once: its flag is in the preferences file.
    {
        // The enclosing block ends the store's life before the second run opens the same file from
        // another process.
        auto prefs = engine::PreferenceStore::OpenFile((DataDir() / "prefs.db").string());
        EXPECT_EQ(prefs->GetInt("first_initial_sended"), 1);
        // The first-run flow's end, as "Initial" stores it.
        prefs->SetInt("has_initial", 1);
    }
    // The backend heard of the new player's scenes.
    auto received = [&external](const std::string& description) {
        // The name and the full description both have to match, so the version text and the scene
        // name are checked along with the event.
        for (const auto& event : external.Backend().State()->DiagnosticEvents())
            if (event.event == "scene_loaded_for_new_user" && event.description == description) return true;
        return false;
    };
    EXPECT_TRUE(received("2.4.3 - Scene:Intro."));
    EXPECT_TRUE(received("2.4.3 - Scene:Initial."));

    // The stored has_initial flag makes this run skip "Initial", so its script waits for "Auth"
    // directly and can't use kToAuth.
    AppRun second = Run("wait scene Auth 10\nquit\n", external.Args());
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_THAT(second.out, Not(HasSubstr("== Initial ==")));
}

TEST_F(AppTest, AClickAnswers) {
    // The last number of a wait is its limit in seconds and the words before it are the text: here
    // "Choose a server" within 2 seconds.
    AppRun run =
        Run(std::string(kToInitial) + "show\nclick Canvas/Language/ChooseServer\nwait text Choose a server 2\nquit\n");

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("== Initial ==\n"));
    EXPECT_THAT(run.out, HasSubstr("Canvas/Title  Text  \"Zentrik\"\n"));
    EXPECT_THAT(run.out, HasSubstr("Canvas/Language/ChooseServer  Button  \"Choose server\"  [click]\n"));
    // Each command that is run is echoed with "> ", which other tests use to tell whether a
    // command was reached.
    EXPECT_THAT(run.out, HasSubstr("> click Canvas/Language/ChooseServer\n"));
    EXPECT_THAT(run.out, HasSubstr("Canvas/Regions/Prompt  Text  \"Choose a server\"\n"));
    EXPECT_THAT(run.err, HasSubstr("[scenes] loaded 'Intro'")) << "the engine log goes to standard error";
    // The screen goes to standard output and the log to standard error, so checks on one stream
    // aren't disturbed by the other.
    EXPECT_THAT(run.out, Not(HasSubstr("[scenes]")));
}

TEST_F(AppTest, AFailedWaitStopsTheScriptWithANonZeroExit) {
    // The limit may be a fraction of a second. The click after the wait is there only to show that
    // it isn't run.
    AppRun run = Run("wait text Nowhere 0.3\nclick Canvas/Language/Continue\n");

    // Exit code 1 stands for a script that failed while running; unusable options give 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("error: wait text 'Nowhere' failed"));
    EXPECT_THAT(run.out, Not(HasSubstr("> click")));
}

TEST_F(AppTest, EndOfInputQuitsCleanly) {
    // An empty script reaches its end at once, which counts as a normal quit.
    EXPECT_EQ(Run("").exitCode, 0);
    // A last line without a newline still runs, and its effect is shown before the end.
    AppRun run = Run(std::string(kToAuth) + "click Canvas/Modes/Email\ntype Canvas/Form/Email ada@example.com");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Canvas/Form/Email  InputField  \"ada@example.com\"  [type]\n"));
}

TEST_F(AppTest, BadCommandsAreReportedAndTheScriptGoesOn) {
    // Three different mistakes: an unknown command, a path with no object, and an object that
    // exists but can't be clicked. The valid click and the wait after them show that the script
    // went on; a failed wait would have made the exit code 1.
    AppRun run = Run(std::string(kToInitial) +
                     "dance\nclick Canvas/Nowhere\nclick Canvas/Title\nclick Canvas/Language/ChooseServer\n"
                     "wait text Choose a server 2\n");

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("error: unknown command 'dance'"));
    EXPECT_THAT(run.err, HasSubstr("error: click Canvas/Nowhere: no object at 'Canvas/Nowhere'"));
    EXPECT_THAT(run.err, HasSubstr("error: click Canvas/Title: 'Canvas/Title' has no Button or Toggle"));
    EXPECT_THAT(run.out, HasSubstr("\"Choose a server\""));
}

TEST_F(AppTest, InputCommandsReachTheEngineInput) {
    // Mixes valid input with a wrong key name, a finger that was never put down, an unknown action
    // and a stick without a joystick. Touch commands without a finger number share a default
    // finger, so down, move and up belong together here.
    AppRun run = Run(std::string(kToInitial) +
                     "key Space\nkey LeftArrow down\nkey LeftArrow up\ntouch down 10 20\ntouch move 12 20\ntouch up\n"
                     "key Spacebar\ntouch up 4\npress NoSuchAction\npress Deploy\nstick 0 1\n"
                     "click Canvas/Language/ChooseServer\nwait text Choose a server 2\n");

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("> touch move 12 20\n"));
    EXPECT_THAT(run.err, HasSubstr("error: key Spacebar: no key named 'Spacebar'"));
    EXPECT_THAT(run.err, HasSubstr("error: touch up 4: finger 4 is not down"));
    EXPECT_THAT(run.err, HasSubstr("error: press NoSuchAction: no action named 'NoSuchAction' in the input map"));
    EXPECT_THAT(run.err, HasSubstr("error: stick 0 1: no on-screen joystick is active"));
    EXPECT_THAT(run.err, Not(HasSubstr("error: key Space\n")));
    EXPECT_THAT(run.err, Not(HasSubstr("error: touch down")));
    // Together with the NoSuchAction check this shows that action names are looked up in the map,
    // and not all accepted or all refused.
    EXPECT_THAT(run.err, Not(HasSubstr("error: press Deploy")));  // the game's input map has it
}

TEST_F(AppTest, OptionsReachTheApplication) {
    // Offline, the start-up scene stays on its retry text.
    AppRun offline = Run("wait text No internet connection 5\nwait text 9.9.9-test 1\nshow\n",
                         {"--version-text", "9.9.9-test", "--offline", "--fps", "120"});
    EXPECT_EQ(offline.exitCode, 0) << offline.out << offline.err;
    EXPECT_THAT(offline.out, HasSubstr("Canvas/NoInternet/Retry  Button  \"Retry\"  [click]\n"));
    EXPECT_THAT(offline.out, Not(HasSubstr("== Initial ==")));

    // The same data folder still leads to "Initial", because the offline run never got past the
    // start-up scene. Without --version-text the built-in version is shown again.
    AppRun online = Run(std::string(kToInitial));
    EXPECT_EQ(online.exitCode, 0) << online.out << online.err;
    EXPECT_THAT(online.out, HasSubstr("Canvas/Version  Text  \"2.4.3\"\n"));
}

TEST_F(AppTest, PreferencesLiveInTheDataFolder) {
    // The first run ends its first-run flow (language, region) and stores it; the next one starts on "Auth".
    AppRun first = Run(std::string(kToAuth) + "quit\n");
    // Fatal, because the second run only makes sense once the first has stored its choices.
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(fs::exists(DataDir() / "prefs.db"));

    AppRun second = Run("wait scene Auth 10\nshow\n");
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_THAT(second.out, Not(HasSubstr("== Initial ==")));
    EXPECT_THAT(second.out, HasSubstr("Canvas/Modes/Guest  Button  \"Play as guest\"  [click]\n"));
}

TEST_F(AppTest, TheDefaultRunPlaysAGuestIntoTheLobbyAgainstItsOwnBackend) {
    AppRun run =
        Run(std::string(kToAuth) + "click Canvas/Modes/Guest\nwait scene Loading 10\nwait scene Main 30\nquit\n");

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The text stops before the port number, which the test doesn't fix.
    EXPECT_THAT(run.err, HasSubstr("[app] the local backend runs in this process: REST http://127.0.0.1:"));
    EXPECT_THAT(run.out, HasSubstr("== Loading ==\n"));
    // The loading bar's texts and values as the steps go by.
    for (const char* line :
         {"Canvas/Bar/Helper  Text  \"Getting download size...\"\n", "Canvas/Bar/Helper  Text  \"Connecting...\"\n",
          "Canvas/Bar/Percentage  Text  \"99%\"\n", "Canvas/Bar  Slider  0.99  (0..1)  [not interactable]\n"})
        EXPECT_THAT(run.out, HasSubstr(line));
    EXPECT_THAT(run.out, HasSubstr("== Main ==\n"));
    // Only the start of the name is compared; what follows "guest" is left open.
    EXPECT_THAT(run.out, HasSubstr("Canvas/Player  Text  \"guest"));
    EXPECT_THAT(run.err, HasSubstr("[loading] Custom authentication response: user "));
}

TEST_F(AppTest, TheLobbysRewardScreensArePlayedThroughThePresenter) {
    // Each wait names a text the next screen has to show before the script clicks on. In "wait
    // text 1 vs 1 10" only the last number is the limit, so the text is "1 vs 1" and the time 10
    // seconds.
    AppRun run =
        Run(std::string(kToAuth) +
            "click Canvas/Modes/Guest\nwait scene Main 30\n"
            "click Canvas/Menu/LevelRewards\nwait text x50 10\nclick Canvas/LevelRewardsPopup/Track/Level 1/Claim\n"
            "wait text claimed 10\nclick Canvas/LevelRewardsPopup/Close\n"
            "click Canvas/ProfileRow/BattlePass/Open\nwait text GOLD pass not bought 10\n"
            "click Canvas/BattlePassPopup/ClaimAll\nclick Canvas/BattlePassPopup/Close\n"
            "click Canvas/Menu/ChangeMode\nclick Canvas/GameModePopup/Categories/Classic\n"
            "wait text 1 vs 1 10\nclick Canvas/GameModePopup/Modes/1 vs 1/Select\nshow\nquit\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Canvas/LevelRewardsPopup/Track/Level 1/Claimed/Mark  Text  \"claimed\""));
    // Rich-text tags are printed as they are, so the expected text includes the colour tag.
    EXPECT_THAT(run.out,
                HasSubstr("Canvas/GameModePopup/Modes/Base defense/UnlockAt  Text  \"Reach <color=yellow>150"));
}

TEST_F(AppTest, AReturningPlayerSignsInAgainThroughTheStoredRefreshToken) {
    ExternalBackend external;
    // Signs in as a guest once, which leaves the account in the backend and the token in the
    // test's data folder. The second run needs both.
    AppRun first = Run(std::string(kToAuth) + "click Canvas/Modes/Guest\nwait scene Main 30\nquit\n", external.Args());
    ASSERT_EQ(first.exitCode, 0) << first.err;

    // Clicks nothing, so it can reach "Main" only if zentrik signs in by itself.
    AppRun second = Run("wait scene Main 30\nquit\n", external.Args());
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_THAT(second.out, Not(HasSubstr("== Initial ==")));
    EXPECT_THAT(second.out, HasSubstr("== Loading ==\n"));
    EXPECT_THAT(second.out, Not(HasSubstr("Canvas/Modes/Guest"))) << "the forms stay behind the overlay";
    std::size_t refreshes = 0;
    // The comparison adds 1 for each matching request and 0 for the others. The count covers both
    // runs, so it also shows that the first one, with no stored token, sent no refresh.
    for (const auto& request : external.Backend().Requests()) refreshes += request.path == "/auth/signin/refresh";
    EXPECT_EQ(refreshes, 1u);
}

TEST_F(AppTest, ANotificationIsShownWithTheScreen) {
    AppRun run = Run(std::string(kToAuth) +
                     "click Canvas/Modes/Email\ntype Canvas/Form/Email nobody@example.com\n"
                     "type Canvas/Form/Password wrong-password\nclick Canvas/Form/SignIn\n"
                     "wait text Invalid credentials 10\nquit\n");

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Notifications have a root of their own beside Canvas; the number in the panel's name is part
    // of the path used to click its buttons.
    EXPECT_THAT(run.out, HasSubstr("Notifications/NotificationPanel 0/Title  Text  \"Invalid credentials\"\n"));
    EXPECT_THAT(run.out, HasSubstr("Notifications/NotificationPanel 0/Close  Button  \"Close\"  [click]\n"));
    // The field prints one star for each typed character: "wrong-password" has 14, so 14 stars
    // appear and the text itself doesn't.
    EXPECT_THAT(run.out, HasSubstr("Canvas/Form/Password  InputField  \"**************\"  [type]\n"));
    // A refused sign-in has to stay on "Auth" and not start loading.
    EXPECT_THAT(run.out, Not(HasSubstr("== Loading ==")));
}

// zentrik keeps its backend's accounts beside its preferences.
TEST_F(AppTest, TheDefaultRunsSecondLaunchSignsInAgainThroughItsOwnBackend) {
    AppRun first = Run(std::string(kToAuth) + "click Canvas/Modes/Guest\nwait scene Main 30\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The first process and the backend inside it are gone by now, so the account can only come
    // from files in the shared data folder.
    AppRun second = Run("wait scene Main 30\nquit\n");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_THAT(second.out, HasSubstr("== Loading ==\n"));
    // The script reaches "Main" without a click, and this check makes sure the stored token was
    // accepted on the way.
    EXPECT_THAT(second.err, Not(HasSubstr("POST /auth/signin/refresh failed")));
}

TEST_F(AppTest, HelpListsOptionsAndCommands) {
    AppRun run = Run("", {"--help"}, false);

    EXPECT_EQ(run.exitCode, 0);
    // Looks for each entry on its own, so the help text may change its layout and explanations
    // without breaking the test.
    for (const char* item : {"--data-dir DIR", "--version-text V", "--fps N", "--offline", "--backend URL", "--ws URL",
                             "--room-port N", "--help", "roomServiceFallback", "ZK_ROOM_SERVICE_FALLBACK", "click PATH",
                             "type PATH TEXT", "choose PATH OPTION", "toggle PATH on|off", "slide PATH VALUE",
                             "wait scene NAME [SECONDS]", "wait text TEXT [SECONDS]", "show", "quit"})
        EXPECT_THAT(run.out, HasSubstr(item));
    for (const char* item : {"press ACTION", "release ACTION", "stick [PATH] X Y", "touch down|move X Y [FINGER]",
                             "touch up|cancel [FINGER]", "key NAME [down|up]"})
        EXPECT_THAT(run.out, HasSubstr(item));
    // Help that was asked for is normal output; standard error stays empty.
    EXPECT_EQ(run.err, "");
}

TEST_F(AppTest, BadOptionsExitWithTwo) {
    // Covers unknown options, missing and empty values, numbers that are zero or not numeric, a
    // stray argument, wrong address schemes, and backend details given without --backend.
    const std::vector<std::vector<std::string>> cases = {{"--bogus"},
                                                         {"--fps"},
                                                         {"--fps", "0"},
                                                         {"--fps", "fast"},
                                                         {"--data-dir"},
                                                         {"--data-dir", ""},
                                                         {"extra"},
                                                         {"--backend", "ftp://example.com"},
                                                         {"--backend", "http://a", "--ws", "http://a"},
                                                         {"--backend", "http://a", "--room-port", "0"},
                                                         {"--ws", "ws://a"},
                                                         {"--room-port", "5055"}};
    for (const auto& args : cases) {
        std::string trace;
        for (const std::string& arg : args) trace += arg + " ";
        // Adds the arguments of this round to any failure message, as the checks below look the
        // same for all cases. The trace ends with the loop body.
        SCOPED_TRACE(trace);
        // No data folder is added, so the --data-dir cases aren't mixed up with a valid one.
        AppRun run = Run("", args, false);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, HasSubstr("zentrik: "));
        // Options are checked before anything is shown, so a refused start prints no screen.
        EXPECT_EQ(run.out, "");
    }
}

// The lobby shell is played through the presenter: tabs, pop-ups over pop-ups, and settings kept for the next run.
TEST_F(AppTest, TheShopTabSellsAFreeProductAtOnceAndAPricedBoxThatIsOpenedAndRevealed) {
    // Common start of the shop page's paths, used both in the script and in the checks.
    const std::string shop = "Canvas/Pages/Shop/";
    AppRun run = Run(
        std::string(kToAuth) + "click Canvas/Modes/Guest\nwait scene Main 30\n" +
        "click Canvas/Tabs/Shop\nwait text \"FREE GEMS\" 10\n" +
        // The free gems: preview, then the open button; no dialog. 100 starter gems + 20.
        "click " + shop + "Catalogue/Content/gems/Products/Row1/gems-free/Open\n" +
        "wait text \"Get it free\" 10\nclick " + shop + "Preview/OpenFree\nwait text 120 10\n" +
        // A priced box: preview, purchase, the confirmation and its YES.
        "click " + shop + "Catalogue/Content/boxes/Products/Row1/box-hero/Open\n" + "wait text Buy 10\nclick " + shop +
        "Preview/Purchase\n" + "wait text \"Are you sure you want to spend 100 on HERO BOX?\" 10\n" +
        "click \"Notifications/NotificationPanel 0/Action\"\n" +
        // The bought box is shown; a tap opens it, and the showcase reveals what it gave; skip: the summary.
        "wait text \"Tap to open\" 10\ntouch down 10 10\ntouch up\nwait text Skip 10\nclick Canvas/ShowCase/Skip\n" +
        "show\nquit\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The balance rises from 100 to 120 with the free gems and is spent on the box afterwards. The
    // check still holds because the output keeps each value that was shown.
    EXPECT_THAT(run.out, HasSubstr("Canvas/ProfileRow/Wallet/Gems  Text  \"120\"\n"));
    EXPECT_THAT(run.out, HasSubstr(shop + "Catalogue/Content/boxes/Products/Row1/box-super/Cost  Text  \"250\"\n"));
    EXPECT_THAT(run.out, HasSubstr("Notifications/NotificationPanel 0/Action  Button  \"YES\"  [click]\n"));
    EXPECT_THAT(run.err, Not(HasSubstr("Purchase failed")));
    EXPECT_THAT(run.out, HasSubstr("Canvas/BoxOpener/Box 7/Name  Text  \"Hero Box\"\n"));
    // Compares only the start of the path, so the test doesn't depend on what the box gave.
    EXPECT_THAT(run.out, HasSubstr("Canvas/ShowCase/Summary/"));
    EXPECT_THAT(run.err, Not(HasSubstr("no box opener")));
}

TEST_F(AppTest, TheLobbysTabsAndPopUpsArePlayedAndItsSettingsAreThereOnTheNextRun) {
    ExternalBackend external;
    // Changes one value in each of three places: the volume, which is confirmed with Apply, and
    // the graphics and account switches, whose pop-ups are just closed. All of them have to
    // survive the end of the process.
    AppRun first =
        Run(std::string(kToAuth) +
                "click Canvas/Modes/Guest\nwait scene Main 30\n"
                "click Canvas/Tabs/News\nwait text \"27 Dec\" 5\nwait text \"20 Dec\" 5\nclick Canvas/Tabs/Profile\n"
                "click Canvas/Settings\nclick Canvas/SettingsPopup/Tabs/Sound\n"
                "slide Canvas/SettingsPopup/Pages/Sound/MusicVolume 0.4\n"
                "click Canvas/SettingsPopup/Pages/Sound/Apply\n"
                "click Canvas/SettingsPopup/Graphics\nslide Canvas/GraphicsPopup/Quality 3\n"
                "toggle Canvas/GraphicsPopup/Fps50 on\nclick Canvas/GraphicsPopup/Close\n"
                "click Canvas/SettingsPopup/Account\ntoggle Canvas/AccountPopup/CrossPlay on\n"
                "click Canvas/AccountPopup/Close\nclick Canvas/SettingsPopup/Close\nquit\n",
            external.Args());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("Canvas/Pages/News/Cards/Card1/Open  Button  \"Read more\"  [click]\n"));
    // The counterpart to the first card: a news card can also have a button that is shown but
    // can't be clicked.
    EXPECT_THAT(first.out,
                HasSubstr("Canvas/Pages/News/Cards/Card2/Open  Button  \"Read more\"  [not interactable]\n"));
    EXPECT_THAT(first.out, HasSubstr("Canvas/Pages/Profile/Tag  Text  \"#"));
    // The backend's catalogue holds one free product: the shop button counts it once the lobby has fetched it.
    EXPECT_THAT(first.out, HasSubstr("Canvas/Menu/Shop/Alert/Count  Text  \"1\""));
    EXPECT_THAT(first.out, HasSubstr("Canvas/SettingsPopup/Pages/Sound/MusicVolume  Slider  0.4"));
    EXPECT_THAT(first.out, HasSubstr("Canvas/AccountPopup/CrossPlay  Toggle  on"));

    // Changes nothing, only opens the pop-ups and prints them. It needs two show commands, because
    // the graphics pop-up is closed before the account one is opened.
    AppRun second =
        Run("wait scene Main 30\nclick Canvas/Settings\nclick Canvas/SettingsPopup/Tabs/Sound\n"
            "click Canvas/SettingsPopup/Graphics\nshow\nclick Canvas/GraphicsPopup/Close\n"
            "click Canvas/SettingsPopup/Account\nshow\nquit\n",
            external.Args());
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_THAT(second.out, HasSubstr("Canvas/SettingsPopup/Pages/Sound/MusicVolume  Slider  0.4"));
    EXPECT_THAT(second.out, HasSubstr("Canvas/GraphicsPopup/Quality  Slider  3"));
    EXPECT_THAT(second.out, HasSubstr("Canvas/GraphicsPopup/Fps50  Toggle  on"));
    // The first run switched on only the 50 setting, so the one for 60 has to read off.
    EXPECT_THAT(second.out, HasSubstr("Canvas/GraphicsPopup/Fps60  Toggle  off"));
    EXPECT_THAT(second.out, HasSubstr("Canvas/AccountPopup/CrossPlay  Toggle  on"));
}

TEST_F(AppTest, TheHeroInventoryAndQuestScreensArePlayedAndTheSavedLoadoutIsThereOnTheNextRun) {
    ExternalBackend external;
    // Picks another primary weapon and saves it before leaving the tab, then looks at an inventory
    // item and claims a quest. The wait for "Unsaved changes" makes sure the pick was noticed
    // before Save is clicked.
    AppRun first = Run(std::string(kToAuth) +
                           "click Canvas/Modes/Guest\nwait scene Main 30\n"
                           "click Canvas/Tabs/Heroes\nwait text KRAKEN 10\n"
                           "click Canvas/Pages/Heroes/HeroScreen/Army/Primary\nwait text EMBER 10\n"
                           "click Canvas/Pages/Heroes/HeroScreen/Grid/PrimaryRarity0/EMBER/Pick\n"
                           "wait text \"Unsaved changes\" 10\nclick Canvas/Pages/Heroes/HeroScreen/Save\n"
                           "click Canvas/Tabs/Inventory\nwait text Details 10\n"
                           "click Canvas/Pages/Inventory/InventoryScreen/Grid/Item28/Pick\n"
                           "click Canvas/Menu/Quests\nwait text \"SIGN IN TODAY\" 10\n"
                           "click Canvas/QuestsPopup/QuestScreen/Categories/daily/Quests/daily-login/Claim\n"
                           "wait text Skip 10\nshow\nquit\n",
                       external.Args());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("Canvas/Pages/Heroes/HeroScreen/Army/Primary/Name  Text  \"EMBER\""));
    EXPECT_THAT(first.out, HasSubstr("Canvas/Pages/Inventory/InventoryScreen/Details/Amount  Text  \"3\""));
    EXPECT_THAT(first.out, HasSubstr("Canvas/ShowCase/Skip  Button  \"Skip\"  [click]")) << "the claim's showcase";

    // The backend object and the data folder both outlast the first process, so the loadout has to
    // come from what was saved there.
    AppRun second =
        Run("wait scene Main 30\nclick Canvas/Tabs/Heroes\nwait text KRAKEN 10\nshow\nquit\n", external.Args());
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_THAT(second.out, HasSubstr("Canvas/Pages/Heroes/HeroScreen/Army/Primary/Name  Text  \"EMBER\""));
    // A loadout that was just loaded counts as saved, so the marker must not appear before a new
    // pick.
    EXPECT_THAT(second.out, Not(HasSubstr("Canvas/Pages/Heroes/HeroScreen/Unsaved")));
}

TEST_F(AppTest, TheProfileRankedAndLeaderboardTabsArePlayedAndADeletedAccountReturnsToAuth) {
    // Deleting the account takes two steps, the button and the action in the notification that
    // warns about it. Only then may the last wait find "Auth".
    AppRun run = Run(std::string(kToAuth) +
                     "click Canvas/Modes/Guest\nwait scene Main 30\n"
                     "click Canvas/Tabs/Ranked\nwait text 1850 10\n"
                     "click Canvas/Tabs/Leaderboard\nwait text Add friend 10\n"
                     "click Canvas/Pages/Leaderboard/Types/Kills\nwait text Add friend 10\n"
                     "click Canvas/Tabs/Profile\nclick Canvas/Pages/Profile/Account/DeleteAccount\n"
                     "wait text This action can not be undone 5\nclick Notifications/NotificationPanel 0/Action\n"
                     "wait scene Auth 10\nquit\n");
    // This also carries the return to "Auth": had the last wait of the script failed, the exit
    // code would be 1.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Canvas/Pages/Ranked/League/CostText  Text  \"50\"\n"));
    EXPECT_THAT(run.out, HasSubstr("Canvas/Pages/Leaderboard/List/Content/Row"));
    EXPECT_THAT(run.out, HasSubstr("== Auth ==\n"));
}

}  // namespace
