/*
 * Checks how one line of text becomes a command, and what is reported when it cannot. Tables pair
 * input lines with expected results, and loops send them through ParseCommand with no scene or
 * frame involved. An accepted line is compared field by field, so a field the command does not use
 * must keep its default. A refused line must carry a reason and leave the kind at None. The help
 * text and the comma-separated joystick names have tests of their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Commands.hpp"

namespace {

using engine::Command;
using engine::CommandKind;
using engine::ParseCommand;
using ::testing::HasSubstr;

// One accepted line and the fields it must produce. The defaults are part of the check: the row
// for "click Canvas/Start" also demands finger 0, mode Tap and the default wait. Rows without
// designators fill the members in this order, so a new member belongs at the end.
struct Good {
    const char* line;
    CommandKind kind;
    const char* path = "";
    const char* text = "";
    // Rows that give value or on by position must fill this in too and write 10, so they pass only
    // while a command without a wait time carries 10 seconds.
    double seconds = Command::kDefaultWaitSeconds;
    float value = 0;
    bool on = false;
    float x = 0, y = 0;
    int finger = 0;
    engine::InputMode mode = engine::InputMode::Tap;
};

constexpr auto kDown = engine::InputMode::Down;
constexpr auto kMove = engine::InputMode::Move;
constexpr auto kUp = engine::InputMode::Up;

// Case does not matter in the verb, and blanks or a carriage return at the ends are dropped. An
// unquoted path may hold spaces in click, where nothing follows it, but ends at the first space in
// type and choose. Inside quotes blanks are kept and a backslash escapes a quote or another
// backslash; quotes in the middle of unquoted text stay as they are.
TEST(UiCommands, ReadsEveryCommand) {
    // A last number is a wait time only if something is left to wait for: "wait text Started 2"
    // waits 2 seconds for Started, while "wait text 5" waits for the text 5 itself. Quotes keep a
    // number in the text, as in "Level 5". A path replaces the two coordinates of touch but comes
    // in front of those of stick.
    const std::vector<Good> cases = {
        {"click Canvas/Start", CommandKind::Click, "Canvas/Start", ""},
        {"  click   Canvas/Play Button  ", CommandKind::Click, "Canvas/Play Button", ""},
        {"click \"Canvas/Play Button\"", CommandKind::Click, "Canvas/Play Button", ""},
        {"CLICK Canvas/Start\r", CommandKind::Click, "Canvas/Start", ""},
        {"type Canvas/Name Ada Lovelace", CommandKind::Type, "Canvas/Name", "Ada Lovelace"},
        {"type \"Canvas/Full Name\" \"  padded  \"", CommandKind::Type, "Canvas/Full Name", "  padded  "},
        {"type Canvas/Name say \"hi\" twice", CommandKind::Type, "Canvas/Name", "say \"hi\" twice"},
        {"type Canvas/Name \"a \\\"quoted\\\" \\\\ word\"", CommandKind::Type, "Canvas/Name", "a \"quoted\" \\ word"},
        {"type Canvas/Name", CommandKind::Type, "Canvas/Name", ""},
        {"choose Canvas/Quality Very High", CommandKind::Choose, "Canvas/Quality", "Very High"},
        {"choose Canvas/Quality 2", CommandKind::Choose, "Canvas/Quality", "2"},
        {"toggle Canvas/Music on", CommandKind::Toggle, "Canvas/Music", "", 10, 0, true},
        {"toggle Canvas/Music off", CommandKind::Toggle, "Canvas/Music", "", 10, 0, false},
        {"slide Canvas/Volume 0.75", CommandKind::Slide, "Canvas/Volume", "", 10, 0.75f},
        {"slide Canvas/Volume -3", CommandKind::Slide, "Canvas/Volume", "", 10, -3.0f},
        {"scroll Canvas/List 0", CommandKind::Scroll, "Canvas/List", "", 10, 0.0f},
        {"wait scene Lobby", CommandKind::WaitScene, "", "Lobby"},
        {"wait scene \"Main Menu\" 2.5", CommandKind::WaitScene, "", "Main Menu", 2.5},
        {"wait text Started", CommandKind::WaitText, "", "Started"},
        {"wait text Started 2", CommandKind::WaitText, "", "Started", 2},
        {"wait text Welcome back, Ada 0.5", CommandKind::WaitText, "", "Welcome back, Ada", 0.5},
        {"wait text \"Level 5\"", CommandKind::WaitText, "", "Level 5"},
        {"wait text \"Level 5\" 3", CommandKind::WaitText, "", "Level 5", 3},
        {"wait text 5", CommandKind::WaitText, "", "5"},
        {"show", CommandKind::Show, "", ""},
        {"help", CommandKind::Help, "", ""},
        {"quit", CommandKind::Quit, "", ""},
        {"", CommandKind::None, "", ""},
        {"   \t", CommandKind::None, "", ""},
        {"# click Canvas/Start", CommandKind::None, "", ""},
        {"press Interact", CommandKind::Press, "", "Interact"},
        {"press Switch Camera Target", CommandKind::Press, "", "Switch Camera Target"},
        {"press \"Switch Camera Target\"", CommandKind::Press, "", "Switch Camera Target"},
        {"release 55", CommandKind::Release, "", "55"},
        {.line = "stick 0 1", .kind = CommandKind::Stick, .x = 0, .y = 1},
        {.line = "stick -0.5 0.25", .kind = CommandKind::Stick, .x = -0.5f, .y = 0.25f},
        {.line = "stick Hud/Stick 1 0", .kind = CommandKind::Stick, .path = "Hud/Stick", .x = 1},
        {.line = "stick \"Hud/Move Stick\" 0 0", .kind = CommandKind::Stick, .path = "Hud/Move Stick"},
        {.line = "touch down 120 340", .kind = CommandKind::Touch, .x = 120, .y = 340, .mode = kDown},
        {.line = "touch move 130.5 340 2",
         .kind = CommandKind::Touch,
         .x = 130.5f,
         .y = 340,
         .finger = 2,
         .mode = kMove},
        {.line = "touch down WeaponControls/Fire 3",
         .kind = CommandKind::Touch,
         .path = "WeaponControls/Fire",
         .finger = 3,
         .mode = kDown},
        {.line = "touch move \"Hud/Look Area\"", .kind = CommandKind::Touch, .path = "Hud/Look Area", .mode = kMove},
        {.line = "touch up", .kind = CommandKind::Touch, .mode = kUp},
        {.line = "touch cancel 1", .kind = CommandKind::Touch, .finger = 1, .mode = engine::InputMode::Cancel},
        {.line = "key Space", .kind = CommandKind::Key, .text = "Space"},
        {.line = "KEY Alpha1 down", .kind = CommandKind::Key, .text = "Alpha1", .mode = kDown},
        {.line = "key LeftArrow up", .kind = CommandKind::Key, .text = "LeftArrow", .mode = kUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = ParseCommand(c.line);
        // A refused line ends the whole test here, as its fields are not worth comparing. The
        // checks below carry on after a mismatch, so one run shows all the wrong fields of a row.
        ASSERT_TRUE(parsed.Ok()) << parsed.error;
        EXPECT_EQ(parsed.command.kind, c.kind);
        EXPECT_EQ(parsed.command.path, c.path);
        EXPECT_EQ(parsed.command.text, c.text);
        EXPECT_DOUBLE_EQ(parsed.command.seconds, c.seconds);
        EXPECT_FLOAT_EQ(parsed.command.value, c.value);
        EXPECT_EQ(parsed.command.on, c.on);
        EXPECT_FLOAT_EQ(parsed.command.x, c.x);
        EXPECT_FLOAT_EQ(parsed.command.y, c.y);
        EXPECT_EQ(parsed.command.finger, c.finger);
        EXPECT_EQ(parsed.command.mode, c.mode);
    }
}

TEST(UiCommands, RefusesMalformedLinesWithAReason) {
    // Being readable is not enough for a number: nan and inf are refused, a wait time or finger
    // may not be negative, and 0.5x fails as a whole instead of being read as 0.5. An unquoted
    // scene name ends at the first space, so in "wait scene Lobby soon" the last word has to be a
    // number.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"jump Canvas/Start", "unknown command 'jump'"},
        {"click", "usage: click PATH"},
        {"click \"Canvas/Start", "a quote is not closed"},
        {"click \"Canvas/Start\" extra", "usage: click PATH"},
        {"type", "usage: type PATH TEXT"},
        {"type \"Canvas/Name\"x hi", "text right after a closing quote"},
        {"choose Canvas/Quality", "usage: choose PATH OPTION"},
        {"toggle Canvas/Music", "usage: toggle PATH on|off"},
        {"toggle Canvas/Music maybe", "usage: toggle PATH on|off"},
        {"toggle Canvas/Music on now", "usage: toggle PATH on|off"},
        {"slide Canvas/Volume loud", "usage: slide PATH VALUE"},
        {"slide Canvas/Volume nan", "usage: slide PATH VALUE"},
        {"slide Canvas/Volume 0.5x", "usage: slide PATH VALUE"},
        {"scroll Canvas/List", "usage: scroll PATH Y"},
        {"wait", "usage: wait scene"},
        {"wait forever", "usage: wait scene"},
        {"wait scene", "usage: wait scene"},
        {"wait scene Lobby soon", "'soon' is not a number of seconds"},
        {"wait scene Lobby -1", "not a number of seconds"},
        {"wait scene Lobby 1 2", "usage: wait scene"},
        {"wait text", "usage: wait scene"},
        {"wait text \"Level 5\" soon", "'soon' is not a number of seconds"},
        {"quit now", "quit takes no arguments"},
        {"show everything", "show takes no arguments"},
        {"press", "usage: press ACTION"},
        {"release", "usage: release ACTION"},
        {"stick", "usage: stick [PATH] X Y"},
        {"stick 0.5", "usage: stick [PATH] X Y"},
        {"stick Hud/Stick up 1", "usage: stick [PATH] X Y"},
        {"stick Hud/Stick 0 nan", "usage: stick [PATH] X Y"},
        {"stick a b c d", "usage: stick [PATH] X Y"},
        {"touch", "usage: touch down|move X Y [FINGER]"},
        {"touch tap 1 2", "usage: touch down|move X Y [FINGER]"},
        {"touch down 1", "usage: touch down|move X Y [FINGER]"},
        {"touch down 1 2 3 4", "usage: touch down|move X Y [FINGER]"},
        {"touch move 1 inf", "usage: touch down|move X Y [FINGER]"},
        {"touch up 0 1", "usage: touch down|move X Y [FINGER]"},
        {"touch down 1 2 -1", "'-1' is not a finger number"},
        {"touch up one", "'one' is not a finger number"},
        {"key", "usage: key NAME [down|up]"},
        {"key Space sideways", "usage: key NAME [down|up]"},
        {"key Space down now", "usage: key NAME [down|up]"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        auto parsed = ParseCommand(line);
        EXPECT_FALSE(parsed.Ok());
        // Part of the message is enough, so "usage: wait scene" also stands for the refusals of
        // "wait text".
        EXPECT_THAT(parsed.error, HasSubstr(reason));
        // An empty line or a # comment gives None as well, so only Ok() tells a refused line from
        // one with nothing to do.
        EXPECT_EQ(parsed.command.kind, CommandKind::None);
    }
}

TEST(UiCommands, HelpListsEveryCommand) {
    std::string help = engine::CommandHelp();
    // These usage strings are listed by hand: a new command is covered only once it is added here.
    // Matching substrings leaves the order and layout of the help free.
    for (const char* verb : {"click PATH", "type PATH TEXT", "choose PATH OPTION", "toggle PATH on|off",
                             "slide PATH VALUE", "scroll PATH Y", "wait scene NAME", "wait text TEXT", "show", "quit",
                             "press ACTION", "release ACTION", "stick [PATH] X Y", "touch down|move X Y [FINGER]",
                             "touch up|cancel [FINGER]", "key NAME [down|up]", "joysticks [NAME, NAME...]"})
        EXPECT_THAT(help, HasSubstr(verb));
}

// No names at all is valid and gives an empty list. Blanks around a comma are dropped while those
// inside a name stay, and quotes wrap the whole list, not one name: "Pad, Two" still splits in
// two.
TEST(UiCommands, JoysticksTakesNamesApartByCommas) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"joysticks", {}},
        {"joysticks   ", {}},
        {"joysticks Xbox Wireless Controller", {"Xbox Wireless Controller"}},
        {"joysticks Gamepad , uinput-goodix", {"Gamepad", "uinput-goodix"}},
        {"JOYSTICKS \"Pad, Two\"", {"Pad", "Two"}},
    };
    for (const auto& [line, names] : cases) {
        SCOPED_TRACE(line);
        auto parsed = ParseCommand(line);
        ASSERT_TRUE(parsed.Ok()) << parsed.error;
        EXPECT_EQ(parsed.command.kind, CommandKind::Joysticks);
        EXPECT_EQ(parsed.command.names, names);
    }
    // An empty name is an error wherever the stray comma stands: at the end, at the start or
    // between two names.
    for (const char* line : {"joysticks Pad,", "joysticks ,Pad", "joysticks A,,B"}) {
        auto parsed = ParseCommand(line);
        EXPECT_FALSE(parsed.Ok()) << line;
        EXPECT_THAT(parsed.error, HasSubstr("usage: joysticks"));
    }
}

}  // namespace
