#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/TextPresenter.hpp"
#include "engine/ui/Widgets.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Scene;
using engine::TextPresenter;
using engine::WidgetInfo;
using engine::WidgetKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// "Menu": Canvas/Title, Canvas/Start (a button that sets the status after `delay` seconds), Canvas/Status;
// "Game": a text "Hud/Score".
class TextPresenterTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Scenes().RegisterScene("Game", [](Scene& scene) {
            scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
            GameObject::Create("Score", &scene.CreateGameObject("Hud")).AddComponent<engine::Text>("0");
        });
        LoadScene("Menu", [this](Scene& scene) {
            scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
            GameObject& canvas = scene.CreateGameObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            GameObject::Create("Title", &canvas).AddComponent<engine::Text>("Zentrik");
            auto& start = GameObject::Create("Start", &canvas).AddComponent<engine::Button>();
            auto& status = GameObject::Create("Status", &canvas).AddComponent<engine::Text>("Ready");
            engine::Ref<engine::Text> ref(&status);
            start.OnClick().AddPersistent(engine::Ref<engine::Object>(&status), [this, ref] {
                if (!ref) return;
                ref->Invoke(
                    [ref] {
                        if (ref) ref->SetText("Started");
                    },
                    delay);
            });
            auto& play = GameObject::Create("Play", &canvas).AddComponent<engine::Button>();
            play.OnClick().AddListener([] { engine::Scenes().LoadScene("Game"); });
        });
    }

    // Steps frames, calling the presenter after each, until it finishes or the budget runs out.
    bool RunScript(const std::vector<std::string>& script, bool endInput = true, int maxFrames = 2000) {
        for (const auto& line : script) presenter.AddLine(line);
        if (endInput) presenter.EndInput();
        for (int i = 0; i < maxFrames && !presenter.Finished(); ++i) {
            Engine().Step(kFrame);
            presenter.OnFrame();
        }
        return presenter.Finished();
    }

    float delay = 0.0f;
    std::ostringstream out;
    std::ostringstream err;
    TextPresenter presenter{out, err};
};

TEST_F(TextPresenterTest, ClickThenWaitForTheText) {
    delay = 1.0f;
    ASSERT_TRUE(RunScript({"click Canvas/Start", "wait text Started 2", "quit"}));

    EXPECT_EQ(presenter.ExitCode(), 0);
    EXPECT_TRUE(Engine().QuitRequested());
    EXPECT_EQ(err.str(), "");
    EXPECT_THAT(Lines(out.str()), ElementsAre("== Menu ==",                           //
                                              "Canvas/Title  Text  \"Zentrik\"",      //
                                              "Canvas/Start  Button  \"\"  [click]",  //
                                              "Canvas/Status  Text  \"Ready\"",       //
                                              "Canvas/Play  Button  \"\"  [click]",   //
                                              "> click Canvas/Start",                 //
                                              "> wait text Started 2",                //
                                              "== Menu ==",                           //
                                              "Canvas/Title  Text  \"Zentrik\"",      //
                                              "Canvas/Start  Button  \"\"  [click]",  //
                                              "Canvas/Status  Text  \"Started\"",     //
                                              "Canvas/Play  Button  \"\"  [click]",   //
                                              "> quit"));
}

TEST_F(TextPresenterTest, AFailedWaitEndsTheRunWithExitCodeOne) {
    delay = 5.0f;
    const double start = Engine().RealNow();
    ASSERT_TRUE(RunScript({"click Canvas/Start", "wait text Started 2", "click Canvas/Play"}));

    EXPECT_EQ(presenter.ExitCode(), 1);
    EXPECT_NEAR(Engine().RealNow() - start, 2.0, 0.1) << "the time-out runs on real time";
    EXPECT_THAT(err.str(), HasSubstr("error: wait text 'Started' failed"));
    EXPECT_THAT(out.str(), Not(HasSubstr("> click Canvas/Play"))) << "nothing runs after a failed wait";
    EXPECT_EQ(Scenes().GetActiveScene()->Name(), "Menu");
}

TEST_F(TextPresenterTest, WaitSceneFollowsALoad) {
    ASSERT_TRUE(RunScript({"click Canvas/Play", "wait scene Game", "wait text 0 1", "wait scene Menu 0.5"}));

    EXPECT_EQ(presenter.ExitCode(), 1);
    EXPECT_THAT(out.str(), HasSubstr("== Game ==\nHud/Score  Text  \"0\"\n"));
    EXPECT_THAT(err.str(), HasSubstr("error: wait scene 'Menu' failed: the active scene is 'Game'"));
}

TEST_F(TextPresenterTest, EndOfInputQuitsWithExitCodeZeroAfterShowingTheLastChange) {
    ASSERT_TRUE(RunScript({"click Canvas/Start"}));
    EXPECT_EQ(presenter.ExitCode(), 0);
    EXPECT_THAT(Lines(out.str()).back(), "Canvas/Play  Button  \"\"  [click]");
    EXPECT_THAT(out.str(), HasSubstr("Canvas/Status  Text  \"Started\""));
}

TEST_F(TextPresenterTest, BadLinesAndRefusedActionsAreReportedAndTheRunGoesOn) {
    ASSERT_TRUE(
        RunScript({"fly away", "click Canvas/Nowhere", "", "# a note", "click Canvas/Start", "wait text Started 1"}));

    EXPECT_EQ(presenter.ExitCode(), 0);
    EXPECT_THAT(Lines(err.str()), ElementsAre("error: unknown command 'fly' (help lists the commands)",
                                              "error: click Canvas/Nowhere: no object at 'Canvas/Nowhere'"));
    EXPECT_THAT(out.str(), Not(HasSubstr("> # a note")));
}

TEST_F(TextPresenterTest, PrintsOnlyWhenTheWidgetsChange) {
    ASSERT_FALSE(RunScript({}, false, 30));
    EXPECT_EQ(Lines(out.str()).size(), 5u) << "one listing for thirty quiet frames";

    GameObject::Find("Canvas/Title")->GetComponent<engine::Text>()->SetText("Renamed");
    ASSERT_FALSE(RunScript({"show"}, false, 5));
    auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 16u) << out.str();
    EXPECT_EQ(lines[5], "== Menu ==");
    EXPECT_EQ(lines[6], "Canvas/Title  Text  \"Renamed\"");
    EXPECT_EQ(lines[10], "> show");
    EXPECT_EQ(lines[11], "== Menu ==");
    EXPECT_EQ(presenter.ExitCode(), 0);
}

int Listings(const std::string& text) {
    int count = 0;
    for (const auto& line : Lines(text))
        if (line.rfind("== ", 0) == 0) ++count;
    return count;
}

// A loading bar and its percentage moving every frame at 40 frames a second are shown a few times a second,
// not every frame; a new helper text and a widget that appears meanwhile are shown in that very frame, and
// the bar's last values once it stops.
TEST_F(TextPresenterTest, AMovingBarIsReprintedAFewTimesASecond) {
    GameObject* canvas = GameObject::Find("Canvas");
    auto& bar = GameObject::Create("Bar", canvas).AddComponent<engine::Slider>();
    auto& percentage = GameObject::Create("Percentage", &bar.GetGameObject()).AddComponent<engine::Text>("0%");
    presenter.OnFrame();
    const std::size_t start = out.str().size();

    constexpr float kStep = 0.025f;  // 40 frames a second
    for (int frame = 1; frame <= 120; ++frame) {
        bar.SetValue(static_cast<float>(frame) / 120.0f);
        percentage.SetText(std::to_string(frame * 100 / 120) + "%");
        if (frame == 31) GameObject::Find("Canvas/Status")->GetComponent<engine::Text>()->SetText("Downloading");
        if (frame == 61) GameObject::Create("Hint", canvas).AddComponent<engine::Text>("Almost there");
        Engine().Step(kStep);
        presenter.OnFrame();
        if (frame == 31) {
            const std::string last = out.str().substr(out.str().rfind("== "));
            EXPECT_THAT(last, HasSubstr("Canvas/Status  Text  \"Downloading\"")) << "news is shown at once";
            EXPECT_THAT(last, HasSubstr("\"25%\""));
        }
        if (frame == 61) {
            EXPECT_EQ(Lines(out.str()).back(), "Canvas/Hint  Text  \"Almost there\"") << out.str();
            EXPECT_THAT(out.str().substr(out.str().rfind("== ")), HasSubstr("\"50%\""));
        }
    }
    const std::string moving = out.str().substr(start);
    EXPECT_GE(Listings(moving), 6) << "the bar is still shown moving";
    EXPECT_LE(Listings(moving), 3 * 4 + 2) << moving;

    // Stopped at 1: shown within the interval, then nothing more.
    for (int frame = 0; frame < 40; ++frame) {
        Engine().Step(kStep);
        presenter.OnFrame();
    }
    const std::string after = out.str();
    EXPECT_THAT(after.substr(after.rfind("== ")), HasSubstr("Canvas/Bar  Slider  1  (0..1)  [slide]")) << after;
    EXPECT_THAT(after.substr(after.rfind("== ")), HasSubstr("\"100%\""));
    for (int frame = 0; frame < 40; ++frame) {
        Engine().Step(kStep);
        presenter.OnFrame();
    }
    EXPECT_EQ(out.str(), after) << "nothing changed, nothing printed";
}

TEST_F(TextPresenterTest, CommandsRunOnePerFrame) {
    int clicks = 0;
    GameObject::Find("Canvas/Start")->GetComponent<engine::Button>()->OnClick().AddListener([&clicks] { ++clicks; });
    presenter.AddLine("click Canvas/Start");
    presenter.AddLine("click Canvas/Start");
    presenter.AddLine("click Canvas/Start");
    presenter.OnFrame();
    EXPECT_EQ(clicks, 1);
    presenter.OnFrame();
    EXPECT_EQ(clicks, 2);
}

TEST(TextPresenterFormat, WidgetLines) {
    struct Case {
        WidgetInfo info;
        const char* line;
    };
    const std::vector<Case> cases = {
        {{"Canvas/Title", WidgetKind::Text, "Say \"hi\"\nnow", "", false, false, {}},
         "Canvas/Title  Text  \"Say \\\"hi\\\"\\nnow\""},
        {{"Canvas/Play", WidgetKind::Button, "Play", "", true, true, {}}, "Canvas/Play  Button  \"Play\"  [click]"},
        {{"Canvas/Old", WidgetKind::Button, "Old", "", true, false, {}},
         "Canvas/Old  Button  \"Old\"  [not interactable]"},
        {{"Canvas/Music", WidgetKind::Toggle, "on", "Music", true, true, {}},
         "Canvas/Music  Toggle  on  (Music)  [toggle]"},
        {{"Canvas/Volume", WidgetKind::Slider, "0.5", "0..1", true, true, {}},
         "Canvas/Volume  Slider  0.5  (0..1)  [slide]"},
        {{"Canvas/Name", WidgetKind::InputField, "***", "", true, true, {}},
         "Canvas/Name  InputField  \"***\"  [type]"},
        {{"Canvas/Quality", WidgetKind::Dropdown, "Low", "Low|High", true, true, {}},
         "Canvas/Quality  Dropdown  \"Low\"  (Low|High)  [choose]"},
        {{"Canvas/List", WidgetKind::ScrollRect, "x=0 y=1", "", true, true, {}},
         "Canvas/List  ScrollRect  x=0 y=1  [scroll]"},
        {{"Canvas/Logo", WidgetKind::Image, "logo", "fill 0.5", false, false, {}},
         "Canvas/Logo  Image  \"logo\"  (fill 0.5)"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::FormatWidgetLine(c.info), c.line);
}

}  // namespace
