// The lobby's reveal and its play button.
#include <gtest/gtest.h>

#include "FlowFixture.hpp"
#include "engine/media/Animator.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/ChangeModeService.hpp"
#include "heroes/GameModeData.hpp"
#include "lobby/play/MainLoaderService.hpp"
#include "lobby/play/PlayButtonController.hpp"

namespace {

using flowtest::FlowFixture;
using zk::Controller;
using zk::MainLoaderService;
using zk::PlayButtonController;

// Needs only the engine, with neither backend nor room server, because the reveal depends on
// nothing but widgets reporting and frames passing.
class MainLoaderTest : public testsupport::EngineFixture {
protected:
    struct Reveal {
        MainLoaderService* loader = nullptr;
        engine::Animator* animator = nullptr;
        std::vector<Controller*> widgets;  // the first `listed` are in the loader's list
    };
    // Builds the widgets W0, W1 and so on and puts those whose indices are in listed on the
    // loader's list. Each index must be below widgets. Build(3, {0, 1}) makes three widgets of
    // which W2 is left off the list.
    Reveal Build(int widgets, const std::vector<int>& listed) {
        Reveal r;
        LoadScene("Main", [&](engine::Scene& scene) {
            r.animator = &scene.CreateGameObject("Lobby").AddComponent<engine::Animator>();
            // The lobby's controller declares the trigger.
            r.animator->SetTrigger(MainLoaderService::kLoadTrigger);
            // Setting the trigger declared it; it is reset at once so that Revealed starts out
            // false and turns true only through the loader.
            r.animator->ResetTrigger(MainLoaderService::kLoadTrigger);
            for (int i = 0; i < widgets; ++i)
                r.widgets.push_back(&scene.CreateGameObject("W" + std::to_string(i)).AddComponent<Controller>());
            r.loader = &scene.CreateGameObject("MainLoader").AddComponent<MainLoaderService>();
            r.loader->m_Animator = r.animator;
            for (int i : listed) r.loader->m_ControllersToAwait.emplace_back(r.widgets[static_cast<std::size_t>(i)]);
        });
        return r;
    }
    static bool Revealed(const Reveal& r) {
        return r.animator->IsTriggerSet(engine::Animator::StringToHash(MainLoaderService::kLoadTrigger));
    }
};

// The list has two entries. W2 is not on it, so its report leaves the count alone; W0 brings it to
// 1, and W0 again to 2, which equals the list's length. The reveal follows although W1 never
// reported.
TEST_F(MainLoaderTest, ReportsAreCountedNotWidgets) {
    Reveal r = Build(3, {0, 1});
    r.widgets[2]->Initialize(zk::ParamsPtr{});  // not listed
    r.widgets[0]->Initialize(zk::ParamsPtr{});
    Frames(2);
    EXPECT_FALSE(Revealed(r));
    EXPECT_EQ(r.loader->m_CurrentLoaded, 1);
    r.widgets[0]->Initialize(zk::ParamsPtr{});  // twice: the count reaches the list's length
    EXPECT_FALSE(Revealed(r));                  // at the end of the frame, not at once
    Frames(1);
    EXPECT_TRUE(Revealed(r));
}

// The loader acts on reports from listed widgets only. With none listed no report can arrive, so
// the count stays at 0 and the comparison with a length of 0 is never made.
TEST_F(MainLoaderTest, AnEmptyListNeverReveals) {
    Reveal r = Build(1, {});
    r.widgets[0]->Initialize(zk::ParamsPtr{});
    Frames(3);
    EXPECT_FALSE(Revealed(r));
    EXPECT_EQ(r.loader->m_CurrentLoaded, 0);
}

class PlayButtonTest : public FlowFixture {
protected:
    // Pointers into the scene made by Build. The icons are in the order in which the controller
    // lists them: index 0 carries mode 3, index 1 carries mode 5.
    struct Button {
        PlayButtonController* controller = nullptr;
        engine::Button* button = nullptr;
        engine::Text* label = nullptr;
        std::vector<engine::GameObject*> icons;
        zk::GameStarterService* starter = nullptr;
    };
    void SetUp() override {
        FlowFixture::SetUp();
        // An empty scene is enough: the tests only ask whether it became active, and without a
        // room controller in it no room is looked for.
        Scenes().RegisterScene(zk::GameStarterService::kLoaderScene, [](engine::Scene&) {});
    }
    // Stores both the category, which decides on the NFT-only check, and the mode, which the
    // button shows. Call it before Build, since the button takes its first label and icon from
    // here while the scene loads.
    static void StoreMode(int categoryId, int modeId, const std::string& shortName) {
        auto category = std::make_shared<zk::CategoryModeData>();
        category->m_Id = categoryId;
        auto mode = std::make_shared<zk::GameModeData>();
        mode->m_ModeId = modeId;
        mode->m_ShortGameModeName = shortName;
        zk::SharedData<zk::CategoryModeData>::Instance().Store(zk::SharedDataKeys::CategoryModeData, category);
        zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, mode);
    }
    Button Build() {
        Button b;
        LoadScene("Main", [&b](engine::Scene& scene) {
            b.starter = &scene.CreateGameObject("GameStarter").AddComponent<zk::GameStarterService>();
            auto& object = scene.CreateGameObject("Play");
            b.button = &object.AddComponent<engine::Button>();
            b.label = &scene.CreateGameObject("Mode").AddComponent<engine::Text>();
            for (int id : {3, 5}) b.icons.push_back(&scene.CreateGameObject("Icon" + std::to_string(id)));
            // Added after the button, label and icons, and wired within the same loading callback,
            // so its fields are set before the first look at the stored mode.
            b.controller = &object.AddComponent<PlayButtonController>();
            b.controller->m_Button = b.button;
            b.controller->m_GameMode = b.label;
            b.controller->m_PlayButtonIcons = {{b.icons[0], 3}, {b.icons[1], 5}};
        });
        return b;
    }
    [[nodiscard]] std::string ActiveScene() {
        const engine::Scene* active = Scenes().GetActiveScene();
        return active ? active->Name() : "";
    }
};

// Mode 5 matches the second icon, so only that one is active. Mode 9 matches neither 3 nor 5, and
// the controller falls back to the first icon instead of showing none. The label follows the
// stored short name in both cases.
TEST_F(PlayButtonTest, TheButtonShowsTheChosenModeAndFollowsEachChoice) {
    StoreMode(2, 5, "TDM");
    Button b = Build();
    EXPECT_EQ(b.label->GetText(), "TDM");
    EXPECT_FALSE(b.icons[0]->ActiveSelf());
    EXPECT_TRUE(b.icons[1]->ActiveSelf());

    StoreMode(2, 9, "BR");  // no icon carries it: the first is shown
    // Announces the choice to the button. Label and icons are checked right after it without a
    // frame in between, so the refresh has to happen within this call.
    zk::ChangeModeService::OnModeSelected();
    EXPECT_EQ(b.label->GetText(), "BR");
    EXPECT_TRUE(b.icons[0]->ActiveSelf());
    EXPECT_FALSE(b.icons[1]->ActiveSelf());
}

TEST_F(PlayButtonTest, PlayingLoadsTheLoaderScenePublicly) {
    StoreMode(2, 5, "TDM");
    Button b = Build();
    // Remains of an earlier private match. StartGame must clear both, or the public room would be
    // created invisible and its old tag handed on.
    zk::RoomController::IsPrivate = true;
    zk::RoomController::CreatedPrivateRoomTag = "OLD";
    b.controller->StartGame();
    EXPECT_FALSE(b.button->Interactable());
    EXPECT_FALSE(zk::RoomController::IsPrivate);
    EXPECT_TRUE(zk::RoomController::CreatedPrivateRoomTag.empty());
    ASSERT_TRUE(UntilIo([&] { return ActiveScene() == zk::GameStarterService::kLoaderScene; }));
}

TEST_F(PlayButtonTest, ARefusedStartLeavesTheLobbyWithTheButtonOff) {
    // The NFT-only category with no army stored is refused just like a loadout with a non-NFT
    // hero, and that gives exactly one notice.
    StoreMode(zk::kCryptoCategoryId, 5, "TDM");  // no loadout: not all NFT heroes
    Button b = Build();
    int notices = 0;
    zk::NotificationBridge::Instance().Listen([&notices](const std::string&, const std::string&, std::optional<bool>,
                                                         const zk::NotificationActionPtr&) { ++notices; });
    b.controller->StartGame();
    ASSERT_TRUE(UntilIo([&] { return notices == 1; }));
    // The notice marks the refusal; the extra frames would let a scene change that came anyway
    // show up.
    Frames(5);
    EXPECT_EQ(ActiveScene(), "Main");
    EXPECT_FALSE(b.button->Interactable());
}

}  // namespace
