// The feedback records that name another player, from the real characters of two room clients in a deathmatch:
// made once per player as it enters the match registries, shown by the HUD's feedback items with the nickname
// as literal text, and skipped (never a failure) for an attacker the pools do not know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chareffects/CharacterEffectsSupport.hpp"
#include "engine/EventBus.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/hud/LocalFeedbackController.hpp"
#include "match/hud/LocalFeedbackDataPools.hpp"

namespace {

using namespace effectstest;

// Checks the path from a character entering the match to the text on the HUD. The fixture builds
// both record pools and a HUD with three feedback items, then creates the characters, whose
// arrival fills the pools. The tests look records up by hashed user id and raise notices with
// them, reading the result both from the item texts and from the ids collected off
// "OnLocalFeedback". The pools have to exist before the characters do, and they are static, so the
// copies on both clients share one set of records. The last test needs no match and builds records
// directly.
class LocalFeedbackDataTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        Start(kDeathmatch, 2);
        ASSERT_EQ(bots.size(), 2u);
        GameObject& pools = GameObject::Create("FeedbackPools");
        pools.AddComponent<zk::KilledByLocalFeedbackItemDataPool>();
        pools.AddComponent<zk::EliminatedLocalFeedbackItemDataPool>();
        GameObject& hud = GameObject::Create("Feedback");
        // Kept inactive until all three items are in m_Items, so the controller is activated with
        // its list complete.
        hud.SetActive(false);
        auto& controller = hud.AddComponent<zk::LocalFeedbackController>();
        for (std::int32_t id :
             {zk::FeedbackItemId::KilledBy, zk::FeedbackItemId::Eliminated, zk::FeedbackItemId::KillStreak}) {
            GameObject& panel = GameObject::Create("Item" + std::to_string(id), &hud);
            auto& item = panel.AddComponent<zk::LocalFeedbackItem>();
            item.m_Id = id;
            item.m_Text = &panel.AddComponent<engine::Text>();
            // Only the streak item gets a text of its own, which the count is added to: "Streak"
            // with 2 shows as "Streak 2".
            item.m_Message = id == zk::FeedbackItemId::KillStreak ? "Streak" : "";
            controller.m_Items.emplace_back(&item);
            items.push_back(&item);
        }
        hud.SetActive(true);
        views = CreateEveryone();
        for (int v : views) ASSERT_NE(v, 0);
        ASSERT_TRUE(OnEveryClient(views));
        feedbackToken = engine::EventBus::Register(
            "OnLocalFeedback", [this](std::int32_t id, const zk::LocalFeedbackItemDataPtr&) { raised.push_back(id); });
    }
    void TearDown() override {
        // The callback captures this fixture, so it must be gone before the fixture is.
        engine::EventBus::Unregister(feedbackToken);
        EffectsFixture::TearDown();
    }
    // Takes the position in `items`, not the feedback id: the streak is item 2 here, while its id
    // is 5.
    std::string TextOf(std::size_t item) const { return items[item]->m_Text->GetText(); }

    std::vector<int> views;
    std::vector<zk::LocalFeedbackItem*> items;
    std::vector<std::int32_t> raised;
    engine::EventToken feedbackToken = 0;
};

TEST_F(LocalFeedbackDataTest, EveryCharacterHasItsRecordsOnceAndKeepsTheFirst) {
    for (int v : views) {
        const zk::Character& c = *HubOn(P(0), v)->Character();
        auto killedBy = zk::KilledByLocalFeedbackItemDataPool::GetData(c.HashedUserId());
        auto eliminated = zk::EliminatedLocalFeedbackItemDataPool::GetData(c.HashedUserId());
        ASSERT_TRUE(killedBy && eliminated) << c.UserId();
        EXPECT_EQ(killedBy->UserId(), c.UserId());
        EXPECT_EQ(killedBy->Nickname(), c.Nickname());
        EXPECT_EQ(eliminated->Message(), "<color=#F21212>" + zk::EscapeRichText(c.Nickname()) + "</color> ELIMINATED!");
    }
    // Each character has a copy on both clients, yet counts once.
    EXPECT_EQ(zk::KilledByLocalFeedbackItemDataPool::Pool.size(), views.size());
    // A second registration of a player (its copy on the other client, a rejoin) keeps the first record.
    CharacterManager& hub = *HubOn(P(1), views[0]);
    auto first = zk::KilledByLocalFeedbackItemDataPool::GetData(hub.Character()->HashedUserId());
    zk::NetworkSpawner::AddPlayer(*hub.Character(), hub);
    // Compares the pointers, so an equal record made anew would fail too.
    EXPECT_EQ(zk::KilledByLocalFeedbackItemDataPool::GetData(hub.Character()->HashedUserId()), first);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(LocalFeedbackDataTest, TheHudShowsKillsAndEliminationsOfRealCharactersAndSkipsAnUnknownAttacker) {
    const zk::Character& bot = *HubOn(P(0), views[2])->Character();
    ASSERT_TRUE(zk::RaiseKilledByFeedback(bot.HashedUserId()));
    EXPECT_EQ(TextOf(0), "YOU KILLED BY <color=#F21212>" + zk::EscapeRichText(bot.Nickname()) + "</color>");
    ASSERT_TRUE(zk::RaiseEliminatedFeedback(HubOn(P(0), views[3])->Character()->HashedUserId(), 2));
    // Looks for the nickname alone; the full wording is checked against the record in the test
    // above.
    EXPECT_NE(TextOf(1).find(zk::EscapeRichText(HubOn(P(0), views[3])->Character()->Nickname())), std::string::npos);
    EXPECT_EQ(TextOf(2), "Streak 2");
    // One elimination raises two notices, its own (1) and then the streak (5).
    EXPECT_EQ(raised, (std::vector<std::int32_t>{0, 1, 5}));

    // The storm, a base or a player who never entered: no killed-by notice, no failure; an elimination of one
    // still counts the streak.
    raised.clear();
    const std::int32_t unknown = 0x5eed;
    ASSERT_FALSE(zk::KilledByLocalFeedbackItemDataPool::GetData(unknown));
    EXPECT_FALSE(zk::RaiseKilledByFeedback(unknown));
    // The result tells whether the eliminated record was found, not whether anything was raised:
    // it is false here although the streak notice goes out.
    EXPECT_FALSE(zk::RaiseEliminatedFeedback(unknown, 3));
    EXPECT_EQ(raised, (std::vector<std::int32_t>{5}));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(LocalFeedbackDataTest, AnEntryWithoutItsRecordIsALogLineAndTheOtherListenersStillHearIt) {
    int heardAfter = 0;
    const engine::EventToken token =
        engine::EventBus::Register("OnPlayerAddedToPool", [&heardAfter](zk::CharacterManager*) { ++heardAfter; });
    const std::size_t errors = Errors().size();
    const std::size_t pooled = zk::KilledByLocalFeedbackItemDataPool::Pool.size();
    // A null hub stands for the entry without a record. The listener above was registered after
    // the pools were created, so its count shows that their errors did not stop the event.
    engine::EventBus::Execute<zk::CharacterManager*>("OnPlayerAddedToPool", nullptr);
    EXPECT_EQ(heardAfter, 1);
    EXPECT_EQ(Errors().size(), errors + 2);  // one line per pool
    EXPECT_EQ(zk::KilledByLocalFeedbackItemDataPool::Pool.size(), pooled);
    engine::EventBus::Unregister(token);
}

TEST(RichTextEscape, NicknamesAreLiteralTextInsideTheNotices) {
    struct Case {
        const char* nickname;
        const char* killedBy;
    };
    // Markup characters turn into entities, so a nickname can neither close the colour tag nor
    // open one of its own; an empty nickname leaves an empty pair of tags.
    const std::vector<Case> cases{
        {"Ann", "YOU KILLED BY <color=#F21212>Ann</color>"},
        {"</color><size=300>BIG", "YOU KILLED BY <color=#F21212>&lt;/color&gt;&lt;size=300&gt;BIG</color>"},
        {"R&D", "YOU KILLED BY <color=#F21212>R&amp;D</color>"},
        {"", "YOU KILLED BY <color=#F21212></color>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zk::KilledByLocalFeedbackItemData(c.nickname, "u").Message(), c.killedBy) << c.nickname;
        // Escaping applies to the message only; the record hands the nickname back as it was
        // given.
        EXPECT_EQ(zk::KilledByLocalFeedbackItemData(c.nickname, "u").Nickname(), c.nickname);
    }
    EXPECT_EQ(zk::EliminatedLocalFeedbackItemData("<b>x", "u").Message(),
              "<color=#F21212>&lt;b&gt;x</color> ELIMINATED!");
}

}  // namespace
