// The game-mode picker of "Main" against the local backend: categories by the rules, a mode locked for the
// player's trophies that cannot be chosen, the choice stored for the match start, an unlock reward claimed once,
// categories the rules skip, and team changes that never show a mode the designers hid.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "battlepass/LobbyScreenFixture.hpp"
#include "content/scenes/GameModeScreen.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/CategoryModeController.hpp"
#include "heroes/ChangeModeService.hpp"
#include "heroes/GameModesDataContainer.hpp"
#include "heroes/modes/GameModeWidgets.hpp"
#include "lobby/shell/Popups.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/ShowCaseController.hpp"
#include "shop/ShowCaseService.hpp"

namespace {

using engine::GameObject;
using zk::ChangeModeService;
using zk::GameModeController;

// Drives the built game-mode screen and checks which categories and modes are shown, which mode
// can be chosen and what a choice stores. A test calls Open to store a profile, build the screen
// and wait for the category buttons, then OpenCategory to click one and wait for its modes.
// Category and Mode find the live widgets. Handlers on two static events count selections and mode
// builds, and the tests wait on or compare those counts. The choice itself is read back from
// SharedData.
class GameModePickerTest : public testsupport::LobbyScreenFixture {
protected:
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        // Both events are static members of ChangeModeService while the handlers capture this
        // fixture, so the tokens must be kept and removed again in TearDown.
        selectedToken = ChangeModeService::OnModeSelected.Add([this] { ++selected; });
        builtToken = ChangeModeService::OnCategoryGameModesBuilded.Add(
            [this](const std::vector<engine::Ref<GameModeController>>&) { ++modeBuilds; });
    }

    void TearDown() override {
        // Removed before the base teardown, so that no event fired from then on reaches a fixture
        // that is going away.
        ChangeModeService::OnModeSelected.Remove(selectedToken);
        ChangeModeService::OnCategoryGameModesBuilded.Remove(builtToken);
        LobbyScreenFixture::TearDown();
    }

    // Hides the base overload and reuses it: the backend's copy is edited, fetched again and put
    // in SharedData. An open picker is not told, so a test that changes the profile later must
    // trigger a build itself.
    void StoreProfile(int cups, bool crypto) {
        LobbyScreenFixture::StoreProfile([cups, crypto](zk::ProfileHttpResponseData& data) {
            data.profile.cups.total = cups;
            data.profile.wallet.isCrypto = crypto;
        });
    }

    // The profile goes in before the screen is built, so the first categories already follow these
    // trophies and this wallet. The ASSERT macros return from the enclosing function, which is why
    // this helper and OpenCategory return void.
    void Open(int cups, bool crypto = false) {
        StoreProfile(cups, crypto);
        canvas = &scene->CreateGameObject("Canvas");
        picker = &content::BuildGameModeScreen(*canvas, *services, *injector);
        popup = canvas->GetTransform().Find("GameModePopupManager")->GetGameObject().GetComponent<zk::PopupManager>();
        popup->Open();
        ASSERT_TRUE(Until([this] { return !picker->CategoryButtons().empty(); }));
    }

    // Skips empty references and buttons without data, and returns null when no button carries the
    // name.
    zk::CategoryModeController* Category(const std::string& name) const {
        for (const auto& button : picker->CategoryButtons())
            if (button && button->m_CategoryModeData && button->m_CategoryModeData->m_CategoryName == name)
                return button.Get();
        return nullptr;
    }
    // Reads the object's own active flag, not that of its parents. A category with no object at
    // all also counts as not shown.
    bool CategoryShown(const std::string& name) const {
        engine::Transform* found = popup->m_PopupContainer->GetTransform().Find("Categories/" + name);
        return found && found->GetGameObject().ActiveSelf();
    }
    void OpenCategory(const std::string& name) {
        zk::CategoryModeController* button = Category(name);
        ASSERT_TRUE(button) << name;
        // The count is taken before the click, so a build that finishes during the click itself
        // still satisfies the wait.
        const int before = modeBuilds;
        button->Click();
        ASSERT_TRUE(UntilIo([&] { return modeBuilds > before; }));
    }
    // Returns the first live button with this id, or null. Call it again after a rebuild instead
    // of keeping the pointer, since the list may hold other widgets by then.
    GameModeController* Mode(int id) const {
        for (const auto& button : picker->ModeButtons())
            if (button && button->ModeId() == id) return button.Get();
        return nullptr;
    }
    GameObject* canvas = nullptr;
    zk::PopupManager* popup = nullptr;
    ChangeModeService* picker = nullptr;
    int selected = 0;
    int modeBuilds = 0;
    engine::EventToken selectedToken = 0;
    engine::EventToken builtToken = 0;
};

TEST_F(GameModePickerTest, AModeLockedForThePlayersTrophiesCannotBeChosenAndAnUnlockedOneIsStored) {
    Open(100);
    OpenCategory("Classic");
    GameModeController* defense = Mode(3);  // needs 150 trophies
    ASSERT_TRUE(defense);
    EXPECT_FALSE(defense->Unlocked());
    auto* unlockAt = defense->m_GameModeUnlockAtController.Get();
    ASSERT_TRUE(unlockAt);
    EXPECT_EQ(unlockAt->m_Text->GetText(), "Reach <color=yellow>150</color> trophies to unlock");
    EXPECT_FALSE(defense->m_GameModeButton->Click());
    // Select is called directly, past the button, so the lock has to hold in the controller as
    // well as in the click.
    defense->Select();
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(zk::SharedData<zk::GameModeData>::Instance().GetStored(zk::SharedDataKeys::GameModeData));

    GameModeController* duel = Mode(1);
    ASSERT_TRUE(duel && duel->Unlocked());
    ASSERT_TRUE(duel->m_GameModeButton->Click());
    EXPECT_EQ(selected, 1);
    auto stored = zk::SharedData<zk::GameModeData>::Instance().GetStored(zk::SharedDataKeys::GameModeData);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->m_ModeId, 1);
    EXPECT_FALSE(zk::SharedData<bool>::Instance().GetStored(zk::SharedDataKeys::SearchAll));
}

TEST_F(GameModePickerTest, SearchAllStoresTheUnlockedModesOfTheCategory) {
    Open(200);
    OpenCategory("Classic");
    GameModeController* all = nullptr;
    // The search-all entry is found by its reserved id among the mode objects, passing over empty
    // ones and those without a GameModeController.
    for (const auto& object : picker->ModeObjects())
        if (auto* button = object ? object->GetComponent<GameModeController>() : nullptr)
            if (button->ModeId() == zk::kSearchAllModeId) all = button;
    ASSERT_TRUE(all);
    all->Select();
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(zk::SharedData<bool>::Instance().GetStored(zk::SharedDataKeys::SearchAll));
    auto ids = zk::SharedData<std::vector<std::int32_t>>::Instance().GetStored(zk::SharedDataKeys::AvailableModeIds);
    ASSERT_TRUE(ids);
    // Vector equality also fixes the order. With 200 trophies mode 3, which needs 150, is
    // included.
    EXPECT_EQ(*ids, (std::vector<std::int32_t>{1, 2, 7, 3, 6}));  // 5 vs 5 needs 400 trophies
}

TEST_F(GameModePickerTest, AnUnlockRewardIsClaimedOnceRevealedAndTheModesAreRebuilt) {
    Open(300);
    OpenCategory("Classic");
    GameModeController* defense = Mode(3);
    ASSERT_TRUE(defense && defense->Unclaimed());
    auto* claim = defense->m_GameModeUnlockClaimController.Get();
    // Five characters take in the space after the amount, so "x1000" would not pass for "x100 ".
    EXPECT_EQ(claim->m_RewardName->GetText().substr(0, 5), "x100 ");
    EXPECT_FALSE(defense->m_InfoButton->ActiveSelf());
    const double before = Gems();
    // Cleared just before the claim, so the POST counted below can come from nothing earlier.
    backend.ClearRequests();
    ASSERT_TRUE(claim->m_ClaimButton->Click());
    // The second click must be refused while the first claim is still under way; the request count
    // of 1 and the single +100 gems depend on it.
    EXPECT_FALSE(claim->m_ClaimButton->Click());
    const int builds = modeBuilds;
    // Waits for both the reveal and a build later than the clicks, in whichever order they come.
    ASSERT_TRUE(UntilIo([&] { return !showcase->shown.empty() && modeBuilds > builds; }, 20000));
    EXPECT_EQ(Count("POST", "/profile/unlock-mode-rewards"), 1u);
    EXPECT_DOUBLE_EQ(Gems(), before + 100);
    // Looked up afresh, because the rebuild may have replaced the widget behind the earlier
    // pointer.
    ASSERT_TRUE(Mode(3));
    EXPECT_FALSE(Mode(3)->Unclaimed());
}

TEST_F(GameModePickerTest, ACategoryTheRulesNowSkipIsHiddenAndBackShowsOnlyTheLastBuild) {
    Open(0, /*crypto=*/true);
    EXPECT_TRUE(CategoryShown("Crypto"));
    // The wallet stops being a crypto wallet: the next build skips the category and hides its button.
    StoreProfile(0, false);
    // Setting no team is used here to force a build. The checks follow without a wait, so the
    // buttons must be updated before SetTeam returns.
    picker->SetTeam(nullptr);
    EXPECT_FALSE(CategoryShown("Crypto"));
    EXPECT_TRUE(CategoryShown("Classic"));
    OpenCategory("Classic");
    EXPECT_FALSE(CategoryShown("Classic"));
    // Opening a category hid the category buttons. Going back must restore those of the last
    // build, not every button ever made, or "Crypto" would reappear here.
    picker->BackToCategories();
    EXPECT_TRUE(CategoryShown("Classic"));
    EXPECT_FALSE(CategoryShown("Crypto"));
}

TEST_F(GameModePickerTest, LeavingATeamShowsTheSoloModesAgainButNeverAModeTheDesignersHid) {
    // 500 trophies is above the 150 and 400 that modes in this category ask for, so those locks do
    // not blur the visibility checks.
    Open(500);
    auto* container = picker->m_GameModesDataContainer.Get();
    // The flag is changed in the container's data before the category is opened, so the modes are
    // built with it already off.
    for (const auto& category : container->m_CategoryModeData)
        for (const auto& mode : category->m_GameModeDatas)
            if (mode->m_ModeId == 7) mode->m_Showed = false;  // deathmatch, solo only
    OpenCategory("Classic");
    // Searches again at each call, so it stays valid across team changes; a missing button and an
    // inactive one both count as hidden.
    const auto shown = [this](int id) { return Mode(id) && Mode(id)->GetGameObject().ActiveSelf(); };
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(7));
    picker->OnEnterTeam(user, "team-1");
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2));  // 3 vs 3 can be played in a team
    // Leaving the team lifts the team filter alone: mode 1 returns, while mode 7 stays hidden
    // although it is a solo mode.
    picker->OnExitTeam(user);
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(7));
}

TEST_F(GameModePickerTest, TheModePopUpListsTheModesMapsOnceEachTime) {
    Open(500);
    OpenCategory("Classic");
    GameModeController* deathmatch = Mode(7);
    ASSERT_TRUE(deathmatch);
    auto* info = canvas->GetTransform()
                     .Find("GameModeInfoManager")
                     ->GetGameObject()
                     .GetComponent<zk::ChangeGameModePopupManager>();
    info->InitializeAndOpen(*deathmatch);
    // The second call must replace the map entries of the first: three maps stay three instead of
    // growing to six.
    info->InitializeAndOpen(*deathmatch);
    Frames(1);
    EXPECT_EQ(info->Maps().size(), 3u);
    EXPECT_EQ(info->m_TitleText->GetText(), "Deathmatch");
    EXPECT_TRUE(info->IsOpen());
    GameModeController* royale = Mode(6);
    ASSERT_TRUE(royale);
    royale->Mode()->m_Enabled = false;  // a mode not offered yet
    // Closed first, so that IsOpen being false afterwards shows the call was refused. The
    // unchanged title shows that the refusal comes before any content is written.
    info->Close();
    info->InitializeAndOpen(*royale);
    EXPECT_FALSE(info->IsOpen());
    EXPECT_EQ(info->m_TitleText->GetText(), "Deathmatch");
}

}  // namespace
