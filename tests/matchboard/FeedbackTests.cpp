// The match HUD's notices as the map's HUD builds them: the local feedback items handed "OnLocalFeedback" and
// "OnCloseFeedback" on the bus, and the list of the room server's texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/scenes/MatchHudPanels.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/hud/FeedbackList.hpp"
#include "match/hud/LocalFeedbackController.hpp"
#include "match/hud/LocalFeedbackItemData.hpp"
#include "match/hud/board/PlayerBoard.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
namespace id = zk::FeedbackItemId;

// Drives the HUD built by the map's own panel builder and checks what a player would see. Most
// tests raise a notice on the event bus, step the engine's clock, and then read the alpha, text or
// active flag of an object found by its path under the shared hud root. The server texts and the
// board row are tested by calling their controllers directly. Time has to be stepped between
// notices, because a notice that is still showing ignores the next one of its kind.
class FeedbackTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        Build();
    }
    // Also called in the middle of a test to start again from an untouched HUD. Pointers got from
    // At before the call belong to the destroyed tree and must be looked up again.
    void Build() {
        if (hud) engine::Destroy(hud);
        Frames(1);
        hud = &GameObject::Create("Hud");
        hud->AddComponent<engine::Canvas>();
        content::AddMatchHudPanels(*hud, {});
    }
    // Walks down one child level per path segment and gives null as soon as a segment has no
    // match. For "Feedback/Streak" the slash is at 8, so the first name is "Feedback", the search
    // resumes at 9, and the missing second slash marks "Streak" as the last segment. Where
    // siblings share a name, the last one is taken.
    GameObject* At(const std::string& path) const {
        GameObject* object = hud;
        std::size_t from = 0;
        while (object && from <= path.size()) {
            const std::size_t slash = path.find('/', from);
            const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            GameObject* next = nullptr;
            for (const auto& child : object->Children())
                if (child->Name() == name) next = child.get();
            object = next;
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        return object;
    }
    // The three readers below dereference the lookup directly, so the path must exist and, for
    // alpha and text, the object must carry that component.
    float Alpha(const std::string& path) const { return At(path)->GetComponent<engine::CanvasGroup>()->Alpha(); }
    std::string Text(const std::string& path) const { return At(path)->GetComponent<engine::Text>()->GetText(); }
    bool Active(const std::string& path) const { return At(path)->ActiveSelf(); }
    // The argument types are spelled out so that each record, whatever its derived class, goes out
    // under the one signature of an id and a base pointer.
    static void Raise(std::int32_t item, zk::LocalFeedbackItemDataPtr data) {
        engine::EventBus::Execute<std::int32_t, zk::LocalFeedbackItemDataPtr>("OnLocalFeedback", item, std::move(data));
    }
    static void Streak(int kills) { Raise(id::KillStreak, std::make_shared<zk::KillerCounterFeedbackItemData>(kills)); }
    // Which of the three streak groups shows, by name; "" for none.
    std::string StreakShown() const {
        // Names are joined rather than returned at the first hit, so two groups visible together
        // give "DoubleKillTripleKill" and fail the comparison. A visible group under a faded
        // parent counts as not shown.
        std::string shown;
        for (const char* group : {"DoubleKill", "TripleKill", "MultipleKill"})
            if (Alpha(std::string("Feedback/Streak/") + group) > 0) shown += group;
        return Alpha("Feedback/Streak") > 0 ? shown : "";
    }

    GameObject* hud = nullptr;
};

TEST_F(FeedbackTest, AStreakShowsItsGroupForThreeSecondsAndOneThatComesMeanwhileIsNotShown) {
    Streak(1);
    EXPECT_EQ(StreakShown(), "");
    Streak(2);
    EXPECT_EQ(StreakShown(), "DoubleKill");
    Seconds(1);
    Streak(3);
    EXPECT_EQ(StreakShown(), "DoubleKill") << "busy: the later streak is not shown by it";
    // This makes 3.1 s since the double kill but only 2.1 s since the triple. Had the later streak
    // restarted the display, a group would still be visible here.
    Seconds(2.1f);
    EXPECT_EQ(StreakShown(), "");
    struct Case {
        int kills;
        const char* shown;
    };
    for (const Case& c : {Case{3, "TripleKill"}, Case{4, "MultipleKill"}, Case{9, "MultipleKill"}, Case{0, ""}}) {
        Streak(c.kills);
        EXPECT_EQ(StreakShown(), c.shown) << c.kills;
        // Lets the notice run out before the next case, which would otherwise be ignored as
        // arriving while busy.
        Seconds(3.1f);
    }
}

TEST_F(FeedbackTest, KillNoticesShowTheirRecordsMessageOnceAtATimeAndFreeThemselvesAtTheBubblesEnd) {
    Raise(id::Eliminated, std::make_shared<zk::EliminatedLocalFeedbackItemData>("Rook", "u1"));
    EXPECT_EQ(Text("Feedback/Eliminated"), "<color=#F21212>Rook</color> ELIMINATED!");
    EXPECT_FLOAT_EQ(Alpha("Feedback/Eliminated"), 1);
    EXPECT_EQ(At("Feedback/Eliminated")->GetComponent<engine::AudioSource>()->IsPlaying(), true);
    Seconds(0.5f);
    Raise(id::Eliminated, std::make_shared<zk::EliminatedLocalFeedbackItemData>("Ada", "u2"));
    EXPECT_EQ(Text("Feedback/Eliminated"), "<color=#F21212>Rook</color> ELIMINATED!") << "busy: not shown";
    EXPECT_FLOAT_EQ(Alpha("Feedback/KilledBy"), 0);
    // Now 3.5 s after the first notice, so its bubble is over and the next one for Ada is
    // accepted.
    Seconds(3);
    EXPECT_FLOAT_EQ(Alpha("Feedback/Eliminated"), 0);
    Raise(id::Eliminated, std::make_shared<zk::EliminatedLocalFeedbackItemData>("Ada", "u2"));
    EXPECT_EQ(Text("Feedback/Eliminated"), "<color=#F21212>Ada</color> ELIMINATED!");

    Raise(id::KilledBy, std::make_shared<zk::KilledByLocalFeedbackItemData>("", "u3"));
    EXPECT_EQ(Text("Feedback/KilledBy"), "YOU KILLED BY <color=#F21212></color>") << "an empty nickname shows empty";
    EXPECT_FLOAT_EQ(Alpha("Feedback/KilledBy"), 1);
    Seconds(3.1f);
    EXPECT_FLOAT_EQ(Alpha("Feedback/KilledBy"), 0);
    // A record of another kind shows an empty message, never the previous killer's.
    Raise(id::KilledBy, std::make_shared<zk::GameWinFeedbackItemData>());
    EXPECT_EQ(Text("Feedback/KilledBy"), "");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(FeedbackTest, ResultsStayUntilClosedAndTheFinalPositionShowsItsPlace) {
    Raise(id::RoundWon, std::make_shared<zk::GameWinFeedbackItemData>());
    EXPECT_TRUE(Active("Feedback/RoundWin"));
    EXPECT_EQ(Text("Feedback/RoundWin/Text"), "Round won");
    Seconds(10);
    EXPECT_TRUE(Active("Feedback/RoundWin"));
    // Closing goes by item id, so an id that belongs to nothing must leave the open result alone.
    engine::EventBus::Execute<std::int32_t>("OnCloseFeedback", 99);  // no item has it
    EXPECT_TRUE(Active("Feedback/RoundWin"));
    engine::EventBus::Execute<std::int32_t>("OnCloseFeedback", id::RoundWon);
    EXPECT_FALSE(Active("Feedback/RoundWin"));

    struct Case {
        int position;
        const char* shown;  // the place object, "" for none
    };
    for (const Case& c : {Case{0, "First"}, Case{1, "Second"}, Case{2, "Third"}, Case{3, "Lost"}, Case{7, "Lost"},
                          Case{-1, "Tie"}, Case{-4, ""}}) {
        // A result stays up until it is closed, so each place gets a new HUD; otherwise the
        // previous case's place object could still be active and be counted. Positions count from
        // 0, anything from 3 up is "Lost", and -1 is the tie.
        Build();
        Raise(id::FinalPosition, std::make_shared<zk::GamePositionalFeedbackItemData>(c.position));
        EXPECT_TRUE(Active("Feedback/Position")) << c.position;
        std::string shown;
        for (const char* place : {"First", "Second", "Third", "Lost", "Tie"})
            if (Active(std::string("Feedback/Position/") + place)) shown += place;
        EXPECT_EQ(shown, c.shown) << c.position;
    }
    // An item listed after the controller's creation is not handed notices.
    GameObject& late = GameObject::Create("Late", At("Feedback"));
    // The late item carries the same id as the HUD's own win item and starts inactive. If the
    // controller looked through its list at each notice, this object would be switched on as well.
    auto& lateItem = late.AddComponent<zk::GameWinFeedbackItem>();
    lateItem.m_Id = id::MatchWon;
    late.SetActive(false);
    At("Feedback")->GetComponent<zk::LocalFeedbackController>()->m_Items.emplace_back(&lateItem);
    Raise(id::MatchWon, std::make_shared<zk::GameWinFeedbackItemData>());
    EXPECT_TRUE(Active("Feedback/Win"));
    EXPECT_FALSE(late.ActiveSelf());
    // The win panel must be closed first, or the check after the null record would find it still
    // open from the notice before.
    engine::EventBus::Execute<std::int32_t>("OnCloseFeedback", id::MatchWon);

    // Data missing altogether is refused with one line.
    Raise(id::MatchWon, nullptr);
    EXPECT_FALSE(Active("Feedback/Win"));
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(FeedbackTest, ServerTextsInQuickSuccessionTakeTwoLinesTheNewestOnTopAndFreeLinesAreReused) {
    auto* network = At("Notices")->GetComponent<zk::NetworkFeedbackController>();
    auto* list = At("Notices")->GetComponent<zk::FeedbackController>();
    network->OnFeedbackEvent({engine::rooms::RoomValue{"Ada eliminated Rook"}});
    Frames(2);
    network->OnFeedbackEvent({engine::rooms::RoomValue{"Rook left"}});
    ASSERT_EQ(list->m_FeedbackItemControllersPool.size(), 2u);
    std::vector<std::string> order;
    for (const auto& line : At("Notices")->Children())
        if (line->ActiveSelf()) order.push_back(line->GetComponent<engine::Text>()->GetText());
    EXPECT_EQ(order, (std::vector<std::string>{"Rook left", "Ada eliminated Rook"}));
    // Both lines are still in use at this point, so a notice shown by mistake would need a third
    // line and the pool would grow to 3.
    network->OnFeedbackEvent({engine::rooms::RoomValue{12}});  // not a text: nothing shown (the feed says why)
    EXPECT_EQ(list->m_FeedbackItemControllersPool.size(), 2u);
    Seconds(4);
    for (const auto& line : list->m_FeedbackItemControllersPool) EXPECT_TRUE(line->m_Available);
    network->OnFeedbackEvent({engine::rooms::RoomValue{""}});
    EXPECT_EQ(list->m_FeedbackItemControllersPool.size(), 2u) << "a free line is reused";
    EXPECT_EQ(list->m_FeedbackItemControllersPool.front()->m_Text->GetText(), "") << "an empty text shows empty";
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(FeedbackTest, ABoardRowFirstShownWhileItsPlayerIsDeadComesBackToItsSideAtTheRespawn) {
    GameObject* pool = At("PlayerBoard/Panel/TeamA/Pool");
    ASSERT_NE(pool, nullptr);
    zk::PlayerBoardItemController* row = nullptr;
    for (const auto& child : pool->Children())
        if (child->Name() == "Row0") row = child->GetComponent<zk::PlayerBoardItemController>();
    ASSERT_NE(row, nullptr);
    // The side has to be set before the death, since it is the status the row must return to. Both
    // calls come before the row's creation, which must neither lose the side nor take DEATH for
    // it.
    row->SetStatus(zk::PlayerBoardItemStatus::ENEMY);  // an enemy on a board without teams
    row->SetStatus(zk::PlayerBoardItemStatus::DEATH);  // dead before the board was first opened
    row->GetGameObject().GetTransform().SetParent(&hud->GetTransform(), false);  // now shown: its creation
    Frames(1);
    EXPECT_EQ(row->CurrentStatus(), zk::PlayerBoardItemStatus::DEATH);
    EXPECT_EQ(row->m_FlagImage->SpriteId(), "flag_death");
    EXPECT_TRUE(row->m_DeathIconImage->Enabled());
    // Brings the row back from death. The side it returns to is the one given before its creation,
    // so the enemy flag replaces the death flag and the icon goes off.
    row->InitiaStatus();
    Frames(1);
    EXPECT_EQ(row->CurrentStatus(), zk::PlayerBoardItemStatus::ENEMY) << "not dead for ever";
    EXPECT_EQ(row->m_FlagImage->SpriteId(), "flag_enemy");
    EXPECT_FALSE(row->m_DeathIconImage->Enabled());
}

}  // namespace
