// The lobby's quest dialog against the local backend: the tabs and their rows, claims of completed quests (the
// showcase, or the first box opened), refusals of uncompleted ones, and server failures told to the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes/QuestScreen.hpp"
#include "engine/ui/Widgets.hpp"
#include "heroes/OpenBoxService.hpp"
#include "heroscreen/ScreenFixture.hpp"
#include "profile/quests/QuestScreen.hpp"
#include "shop/ShowCaseController.hpp"
#include "shop/ShowCaseService.hpp"

namespace {

using engine::GameObject;

class QuestScreenTest : public heroscreen::ScreenFixture {
protected:
    // The lobby's showcase has been handed a showcase.
    static bool Showcased() {
        // Checked from the outside in, so a missing service, controller or showcase reads as
        // false. Tests that never add the reveal overlays can therefore call it too.
        zk::Zentrik::ShowCaseService* service = zk::Zentrik::ShowCaseService::Instance.Get();
        return service && service->m_ShowCaseController && service->m_ShowCaseController->m_ShowCase;
    }

    // Takes the sign-in row as the sign that the quests have arrived, then forgets the requests
    // made so far, so that Count() sees only what the test itself causes. Quest progress has to be
    // set before this call to be part of the first read.
    void OpenDialog() {
        dialog = &scene->CreateGameObject("QuestsPopup");
        dialog->SetActive(false);
        content::BuildQuestScreen(*dialog, *services, *injector);
        dialog->SetActive(true);
        ASSERT_TRUE(UntilIo([this] { return Row("SIGN IN TODAY") != nullptr; })) << "the quests never showed";
        backend.ClearRequests();
    }

    // Skips rows without a quest, hidden rows and rows marked for destruction, so a list that was
    // just replaced is not counted twice.
    std::vector<zk::QuestItemController*> Rows() const {
        std::vector<zk::QuestItemController*> shown;
        for (zk::QuestItemController* row : dialog->GetComponentsInChildren<zk::QuestItemController>(true))
            if (row->m_Quest && !row->IsDestroying() && row->GetGameObject().ActiveInHierarchy()) shown.push_back(row);
        return shown;
    }

    // Matches the whole text and gives null when no visible row has it. A claim may replace the
    // rows, so look the row up again afterwards.
    zk::QuestItemController* Row(const std::string& description) const {
        for (zk::QuestItemController* row : Rows())
            if (row->m_QuestDescription->GetText() == description) return row;
        return nullptr;
    }

    zk::QuestModeSwitchController& Tabs() const {
        return *dialog->GetComponentInChildren<zk::QuestModeSwitchController>(true);
    }

    GameObject* dialog = nullptr;
};

TEST_F(QuestScreenTest, TabsShowTheirCategoriesAndRowsNeverAccumulate) {
    OpenDialog();
    // Kept to compare with the count after the tabs have been switched back and forth.
    const std::size_t normal = Rows().size();
    EXPECT_EQ(normal, 5u) << "the daily and weekly quests";
    zk::QuestItemController* kills = Row("GET 10 KILLS");
    ASSERT_TRUE(kills);
    EXPECT_EQ(kills->m_ProgressCounter->GetText(), "0 / 10");
    EXPECT_EQ(kills->m_QuestIcon->SpriteId(), "quest_kills");
    EXPECT_EQ(kills->m_RewardController->m_RewardAmount->GetText(), "25");
    // The fill's sprite tells the quest's state: this one while it runs, m_ProgressClaimed after a
    // claim.
    EXPECT_EQ(kills->m_ProgressSliderFill->SpriteId(), kills->m_ProgressInProgress);
    EXPECT_TRUE(Row("SIGN IN TODAY")->m_QuestCompletedAlert->ActiveSelf());

    Tabs().ChangeCrypto();
    Frames(1);  // the replaced rows go at the end of the frame
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_TRUE(Row("PLAY 5 CRYPTO MATCHES"));
    // Three switches without a frame between them: rows that were added instead of replaced would
    // give 10 or more here, not 5.
    Tabs().ChangeNormal();
    Tabs().ChangeCrypto();
    Tabs().ChangeNormal();
    Frames(1);
    EXPECT_EQ(Rows().size(), normal);
    EXPECT_EQ(Tabs().m_NormalQuestButton->SpriteId(), Tabs().m_SelectedButton);
    // The selected tab's button also stands first among its siblings.
    EXPECT_EQ(Tabs().m_NormalQuestButton->GetGameObject().GetTransform().GetSiblingIndex(), 0);
}

TEST_F(QuestScreenTest, AnUncompletedQuestIsRefusedWithoutARequest) {
    OpenDialog();
    Row("GET 10 KILLS")->Claim();
    // There is no event to wait for when nothing should happen, so a few frames give a wrongly
    // sent request the chance to show up.
    Frames(5);
    EXPECT_EQ(Count("POST", "/quests/claim"), 0u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Incomplete quest");
    EXPECT_EQ(notices[0].message, "Complete the quest first");
}

TEST_F(QuestScreenTest, AClaimOfGemsShowsTheShowcaseAndTheRowAsClaimed) {
    AddRevealOverlays();
    OpenDialog();
    Row("SIGN IN TODAY")->Claim();
    ASSERT_TRUE(UntilIo([] { return Showcased(); })) << "the showcase never started";
    EXPECT_EQ(Count("POST", "/quests/claim"), 1u);
    // The showcase can start before the list shows the new state, so this is awaited separately.
    // The row is looked up on each try because it may be missing for a moment while the list
    // changes.
    ASSERT_TRUE(UntilIo([this] { return Row("SIGN IN TODAY") && Row("SIGN IN TODAY")->m_Quest->Claimed(); }));
    zk::QuestItemController* row = Row("SIGN IN TODAY");
    EXPECT_EQ(row->m_ProgressSliderFill->SpriteId(), row->m_ProgressClaimed);
    EXPECT_TRUE(row->m_QuestClaimedAlert->ActiveSelf());
    EXPECT_FALSE(row->m_QuestCompletedAlert->ActiveSelf());
    EXPECT_FALSE(row->m_QuestItemButton->IsInteractable());
    EXPECT_EQ(row->m_RewardController->m_QuestCompleted->SpriteId(), row->m_RewardController->m_QuestClaimed);
    EXPECT_TRUE(notices.empty());
}

TEST_F(QuestScreenTest, AClaimOfABoxOpensTheBoxAndShowsNoShowcase) {
    AddRevealOverlays();
    // Three of three matches are set in the backend before the dialog reads the quests, so the row
    // can be claimed at once.
    ASSERT_TRUE(state->SetQuestProgress(user, "daily-matches", 3));
    OpenDialog();
    int opened = 0;
    // The event is static and the handler writes to a local variable, so it has to be removed
    // before the test ends.
    auto token = zk::OpenBoxService::OnBoxOpened.Add([&opened] { ++opened; });
    Row("PLAY 3 MATCHES")->Claim();
    ASSERT_TRUE(UntilIo([&] { return opened == 1; })) << "the box was never opened";
    zk::OpenBoxService::OnBoxOpened.Remove(token);
    // Nothing here but the claim asks for the box, so this request shows that claiming opens it.
    EXPECT_EQ(Count("POST", "/box/open"), 1u);
    EXPECT_FALSE(Showcased()) << "the box's own reveal follows the tap, not the claim";
}

TEST_F(QuestScreenTest, ServerRefusalsAreToldByKind) {
    struct Case {
        int status;
        const char* title;
        const char* message;
    };
    // The 400 is told in the same words as the refusal made without a request; the 500 gets the
    // general text. Both are compared in full, so a change of wording on the screen needs the same
    // change here.
    const std::vector<Case> cases = {
        {400, "Incomplete quest", "Complete the quest first"},
        {500, "Unknown error: quest", "Please contact with support"},
    };
    OpenDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Otherwise the wait below would end at once on the previous case's notice, and notices[0]
        // would be that one.
        notices.clear();
        // For 400 the body is {"statusCode": 400, "message": "no"}. The server's "no" must not
        // reach the player, as the expected texts show.
        backend.Script("POST", "/quests/claim",
                       localbackend::Response::Json(
                           c.status, R"({"statusCode": )" + std::to_string(c.status) + R"(, "message": "no"})"));
        // The quest is completed, so the claim really is sent. A refusal leaves it unclaimed,
        // which lets the next case use the same row.
        Row("SIGN IN TODAY")->Claim();
        ASSERT_TRUE(UntilIo([this] { return !notices.empty(); }));
        EXPECT_EQ(notices[0].title, c.title);
        EXPECT_EQ(notices[0].message, c.message);
        EXPECT_FALSE(Showcased());
    }
}

}  // namespace
