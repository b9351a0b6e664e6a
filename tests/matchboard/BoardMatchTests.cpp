// The player board and the kill notices in matches the local room server plays, with real room clients: each
// client's board shows that client's view of friends and enemies, the server's scores as its texts, the deaths
// and respawns; the kill notices are raised by the client whose player they concern. All clients live in this
// process (one bus, one event handler fed by the master client), so each board is bound to its own client.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "characters/hub/CharacterImpactHandler.hpp"
#include "chareffects/CharacterEffectsSupport.hpp"
#include "content/scenes/MatchHudPanels.hpp"
#include "engine/EventBus.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/Minimap.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/PayloadValues.hpp"
#include "match/hud/LocalFeedbackDataPools.hpp"
#include "match/hud/LocalFeedbackItemData.hpp"
#include "match/hud/board/PlayerBoard.hpp"
#include "match/hud/minimap/MinimapMarkers.hpp"

namespace {

using namespace effectstest;
using zk::PlayerBoardItemController;

constexpr int kOneVsOne = 1;
constexpr int kThreeVsThree = 2;

class BoardMatchTest : public EffectsFixture {
protected:
    void SetUp() override { EffectsFixture::SetUp(); }
    void TearDown() override {
        engine::EventBus::Unregister(feedbackToken);
        EffectsFixture::TearDown();
    }

    // Plays the mode with two players, a HUD per client, then every character on every client.
    void Begin(int mode) {
        Start(mode, 2);
        // The kill notices' records of every player, made as the players arrive (the map's pool carries them).
        GameObject& pools = GameObject::Create("FeedbackPools");
        pools.AddComponent<zk::KilledByLocalFeedbackItemDataPool>();
        pools.AddComponent<zk::EliminatedLocalFeedbackItemDataPool>();
        for (std::size_t i = 0; i < 2; ++i) {
            GameObject& hud = GameObject::Create("Hud" + std::to_string(i));
            hud.AddComponent<engine::Canvas>();
            hud.SetActive(false);
            const content::MatchHudPanels panels = content::AddMatchHudPanels(hud, {.teams = true});
            panels.board->m_Client = &P(i).room.client;
            boards.push_back(panels.board);
            minimaps.push_back(panels.minimap);
            huds.push_back(&hud);
            hud.SetActive(true);
        }
        feedbackToken = engine::EventBus::Register(
            "OnLocalFeedback", [this](std::int32_t id, const zk::LocalFeedbackItemDataPtr&) { ++raised[id]; });
        views = CreateEveryone();
        for (int v : views) ASSERT_NE(v, 0);
        ASSERT_TRUE(EveryoneEverywhere(views));
        // Every bot stands still: only the test's shots count.
        for (std::size_t i = players.size(); i < views.size(); ++i)
            HubOn(P(0), views[i])->GetComponent<engine::ai::BehaviorTree>()->SetEnabled(false);
        // In one process the spawner's registries hold one copy per player, so each client's own character
        // announces that client's copies here, as the map's arrival does on a client of its own: itself first.
        // A copy announced twice is layered twice; its board keeps one row.
        for (std::size_t i = 0; i < players.size(); ++i) {
            std::vector<int> order{views[i]};
            for (int v : views)
                if (v != views[i]) order.push_back(v);
            for (int v : order) {
                CharacterManager& hub = *HubOn(P(i), v);
                engine::EventBus::Execute("OnPlayerEntered", &hub.CharacterObject(), hub.Character());
            }
        }
        ASSERT_TRUE(Run([&] { return RowCount(0) == views.size() && RowCount(1) == views.size(); }));
        for (zk::PlayerBoardController* board : boards) board->Show();
        Frames(1);
    }
    std::size_t RowCount(std::size_t board) const {
        return boards[board]->Rows(0).size() + boards[board]->Rows(1).size();
    }
    const zk::Character& RecordOf(int view) { return *HubOn(P(0), view)->Character(); }
    PlayerBoardItemController& Row(std::size_t board, int view) {
        PlayerBoardItemController* row = boards[board]->RowOf(RecordOf(view).HashedUserId());
        EXPECT_NE(row, nullptr);
        return *row;
    }
    static std::string Flag(const PlayerBoardItemController& row) { return row.m_FlagImage->SpriteId(); }
    // The column a row sits in on its board.
    static std::string Column(const PlayerBoardItemController& row) {
        return row.GetGameObject().GetTransform().Parent()->GetGameObject().Parent()->Name();
    }
    std::string Hud(const std::string& path) {
        engine::GameObject* object = huds[0];
        std::size_t from = 0;
        for (;;) {
            const std::size_t slash = path.find('/', from);
            const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            engine::GameObject* next = nullptr;
            for (const auto& child : object->Children())
                if (child->Name() == name) next = child.get();
            if (!next) return "<missing " + path + ">";
            object = next;
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        return object->GetComponent<engine::Text>()->GetText();
    }
    float HudAlpha(const std::string& path) {
        for (const auto& child : huds[0]->Children())
            if (child->Name() == "Feedback")
                for (const auto& item : child->Children())
                    if (item->Name() == path) return item->GetComponent<engine::CanvasGroup>()->Alpha();
        return -1;
    }

    // Shots of the shooter's client at the victim's critical point, at the weapon's pace, until the server
    // says the victim died.
    bool Kill(std::size_t shooterClient, int shooterView, int victimView) {
        Player& shooter = P(shooterClient);
        CharacterManager& victimHere = *HubOn(shooter, victimView);
        if (!Run([&] { return victimHere.GetComponent<zk::CharacterImpactHandler>()->IsImpactable(); })) return false;
        const std::size_t died = P(0).Count(S2C::PlayerDied);
        for (int shot = 0; shot < 80 && P(0).Count(S2C::PlayerDied) == died; ++shot) {
            clock.Advance(1.0);
            const std::size_t before = P(0).Count(S2C::PlayerDamaged) + P(0).Count(S2C::PlayerDied);
            engine::rooms::NetworkView& victim = *shooter.room.client.Network().Find(victimView);
            engine::rooms::NetworkView& attacker = *shooter.room.client.Network().Find(shooterView);
            engine::kit::RaiseHitscanImpact(victim, attacker, victimHere.CriticalPoint()->Position(), {0, 0, 1});
            if (!Run([&] { return P(0).Count(S2C::PlayerDamaged) + P(0).Count(S2C::PlayerDied) > before; }))
                return false;
        }
        return P(0).Count(S2C::PlayerDied) == died + 1;
    }
    // The last score the server sent of this player.
    RoomArray ScoreOf(const zk::Character& who) {
        RoomArray last;
        for (const RoomArray& score : P(0).Of(S2C::PlayerScoreChanged))
            if (zk::payload::IntAt(score, 5) == who.HashedUserId()) last = score;
        return last;
    }
    bool ShowsScore(std::size_t board, int view) {
        const RoomArray score = ScoreOf(RecordOf(view));
        if (score.empty()) return false;
        const PlayerBoardItemController& row = Row(board, view);
        return row.m_Kills->GetText() == zk::payload::StringAt(score, 6) &&
               row.m_Deaths->GetText() == zk::payload::StringAt(score, 7) &&
               row.m_Damage->GetText() == zk::payload::StringAt(score, 8);
    }
    std::vector<std::string> NonBoardErrors() const {
        std::vector<std::string> errors;
        for (const std::string& line : Errors())
            if (line.find("avatar") == std::string::npos && line.find("image") == std::string::npos)
                errors.push_back(line);
        return errors;
    }

    std::vector<zk::PlayerBoardController*> boards;
    std::vector<zk::MinimapAttacherMonitor*> minimaps;
    std::vector<engine::GameObject*> huds;
    std::vector<int> views;
    std::map<std::int32_t, int> raised;
    engine::EventToken feedbackToken = 0;
};

TEST_F(BoardMatchTest, AKillBetweenTwoPlayersShowsOnEachBoardAsItsClientSeesItAndEachPlayerGetsItsOwnNotice) {
    ASSERT_NO_FATAL_FAILURE(Begin(kOneVsOne));
    const int a = views[0];
    const int b = views[1];
    // Each board has its own player in the friends' column and the other in the enemies'.
    EXPECT_EQ(Column(Row(0, a)), "TeamA");
    EXPECT_EQ(Column(Row(0, b)), "TeamB");
    EXPECT_EQ(Column(Row(1, b)), "TeamA");
    EXPECT_EQ(Column(Row(1, a)), "TeamB");
    EXPECT_EQ(Flag(Row(0, a)), "flag_mate");
    EXPECT_EQ(Flag(Row(0, b)), "flag_enemy");
    EXPECT_EQ(Row(0, b).m_Nickname->GetText(), RecordOf(b).Nickname());
    EXPECT_EQ(Row(0, b).m_PlayerLevel->GetText(), std::to_string(RecordOf(b).Level()));
    EXPECT_EQ(Row(0, a).m_Kills->GetText(), "0");

    ASSERT_TRUE(Kill(0, a, b));
    ASSERT_TRUE(Run([&] { return ShowsScore(0, a) && ShowsScore(0, b) && ShowsScore(1, a) && ShowsScore(1, b); }));
    ASSERT_TRUE(Run([&] { return Flag(Row(0, b)) == "flag_death" && Flag(Row(1, b)) == "flag_death"; }));
    EXPECT_EQ(zk::payload::IntAt(ScoreOf(RecordOf(a)), 1), 1);
    EXPECT_EQ(zk::payload::IntAt(ScoreOf(RecordOf(b)), 2), 1);
    EXPECT_TRUE(Row(0, b).m_DeathIconImage->Enabled());
    EXPECT_FALSE(Row(0, a).m_DeathIconImage->Enabled());
    EXPECT_EQ(Flag(Row(0, a)), "flag_mate");

    // The killer's client told its player whom it eliminated (streak 1: nothing more), the victim's client
    // told its player who killed it; each once, from the one copy that concerns it.
    EXPECT_EQ(raised[zk::FeedbackItemId::Eliminated], 1);
    EXPECT_EQ(raised[zk::FeedbackItemId::KillStreak], 1);
    EXPECT_EQ(raised[zk::FeedbackItemId::KilledBy], 1);
    EXPECT_EQ(Hud("Feedback/Eliminated"), zk::EliminatedLocalFeedbackItemData(RecordOf(b).Nickname(), "").Message());
    EXPECT_EQ(Hud("Feedback/KilledBy"), zk::KilledByLocalFeedbackItemData(RecordOf(a).Nickname(), "").Message());
    EXPECT_FLOAT_EQ(HudAlpha("Streak"), 0);
    EXPECT_TRUE(NonBoardErrors().empty()) << NonBoardErrors().front();
}

TEST_F(BoardMatchTest, AKillReordersTheKillersTeamADamageOnlyScoreDoesNotAndTheRespawnRestoresTheRowsStatus) {
    ASSERT_NO_FATAL_FAILURE(Begin(kThreeVsThree));
    const int b = views[1];
    const std::int32_t bTeam = RecordOf(b).Team();
    // A bot of the other team than b's, and b's team as a's board lists it.
    int victim = 0;
    for (std::size_t i = 2; i < views.size(); ++i)
        if (RecordOf(views[i]).Team() != bTeam) victim = views[i];
    ASSERT_NE(victim, 0);
    std::vector<PlayerBoardItemController*> team = boards[0]->Rows(bTeam);
    ASSERT_EQ(team.size(), 3u);
    ASSERT_NE(team.front()->HashedUserId(), RecordOf(b).HashedUserId()) << "b's copy reached a after the bots";
    const zk::PlayerBoardItemStatus victimInitial = Row(0, victim).InitialStatus();

    ASSERT_TRUE(Kill(1, b, victim));
    ASSERT_TRUE(Run([&] { return ShowsScore(0, b) && ShowsScore(0, victim); }));
    team = boards[0]->Rows(bTeam);
    EXPECT_EQ(team.front()->HashedUserId(), RecordOf(b).HashedUserId()) << "most kills first";
    EXPECT_EQ(Row(0, b).GetGameObject().GetTransform().GetSiblingIndex(), 0);
    EXPECT_EQ(raised[zk::FeedbackItemId::Eliminated], 1);
    EXPECT_EQ(raised[zk::FeedbackItemId::KilledBy], 0) << "a bot has no client of its own";
    EXPECT_EQ(Hud("Feedback/Eliminated"),
              zk::EliminatedLocalFeedbackItemData(RecordOf(victim).Nickname(), "").Message());

    // A score that changes only the damage writes it and keeps the order; the same kills with a new text keep
    // the old text (the text follows the number).
    auto* network = boards[0]->GetGameObject().GetComponent<zk::NetworkPlayerBoardController>();
    RoomArray score = ScoreOf(RecordOf(b));
    const std::string killsText = zk::payload::StringAt(score, 6);
    score[3] = RoomValue{zk::payload::IntAt(score, 3) + 55};
    score[6] = RoomValue{std::string("one")};
    score[8] = RoomValue{std::string("lots")};
    network->OnPlayerScoreChanged(score);
    EXPECT_EQ(Row(0, b).m_Damage->GetText(), "lots");
    EXPECT_EQ(Row(0, b).m_Kills->GetText(), killsText);
    EXPECT_EQ(boards[0]->Rows(bTeam).front()->HashedUserId(), RecordOf(b).HashedUserId());

    // The bot comes back by itself once its countdown is over: its row shows its first status again.
    ASSERT_EQ(Flag(Row(0, victim)), "flag_death");
    for (int second = 0; second < 8 && P(0).Count(S2C::RespawnPlayer) == 0; ++second) {
        clock.Advance(1.0);
        RunFor(30);
    }
    ASSERT_TRUE(Run([&] { return Row(0, victim).CurrentStatus() == victimInitial; }));
    EXPECT_FALSE(Row(0, victim).m_DeathIconImage->Enabled());

    // A score of a player the match no longer knows (who left) is a warning line; the board goes on.
    const std::int32_t gone = RecordOf(b).HashedUserId();
    zk::NetworkSpawner::PlayerHashPool.erase(gone);
    score[1] = RoomValue{9};
    network->OnPlayerScoreChanged(score);
    EXPECT_TRUE(Logged("board: a score for player " + std::to_string(gone)));
    EXPECT_EQ(Row(0, b).m_Kills->GetText(), killsText) << "the row keeps its last values";
    RoomArray other = ScoreOf(RecordOf(victim));
    other[2] = RoomValue{zk::payload::IntAt(other, 2) + 1};
    other[7] = RoomValue{std::string("two")};
    network->OnPlayerScoreChanged(other);
    EXPECT_EQ(Row(0, victim).m_Deaths->GetText(), "two");

    // A row parked and lent to another player shows that player's values at once, never the last ones.
    PlayerBoardItemController& lent = Row(0, b);
    ASSERT_NE(lent.m_Kills->GetText(), "0");
    zk::PlayerBoardListItemController& column = *boards[0]->m_ListIteamControllerTeamB;
    column.RemovePlayer(gone);
    EXPECT_TRUE(lent.m_Available);
    CharacterManager& other_ = *HubOn(P(0), views[0]);
    ASSERT_EQ(column.AddNewPlayer(other_), &lent.GetGameObject()) << "the first free row of the pool";
    EXPECT_EQ(lent.m_Nickname->GetText(), other_.Character()->Nickname());
    EXPECT_EQ(lent.m_Kills->GetText(), "0");
    EXPECT_EQ(lent.m_Damage->GetText(), "0");
    EXPECT_EQ(lent.CurrentKills(), 0);
    EXPECT_EQ(lent.m_PlayerAvatar->SpriteId().find(RecordOf(b).UserId()), std::string::npos)
        << "never the last player's avatar";
    EXPECT_TRUE(NonBoardErrors().empty()) << NonBoardErrors().front();
}

TEST_F(BoardMatchTest, TheMinimapFollowsTheLocalPlayerHidesTheEnemyAndPingsItForASecondAfterEachShot) {
    ASSERT_NO_FATAL_FAILURE(Begin(kOneVsOne));
    const int a = views[0];
    const int b = views[1];
    CharacterManager& own = *HubOn(P(0), a);
    CharacterManager& enemy = *HubOn(P(0), b);
    // The kit's attach step with a's character, as the camera gives it to the HUD.
    minimaps[0]->Attach(engine::Ref<GameObject>(&own.CharacterObject()));
    engine::MinimapView& map = *minimaps[0]->m_MiniMap;
    ASSERT_EQ(map.Target(), &own.CharacterObject());
    ASSERT_TRUE(map.GetCanvas()->Enabled());
    auto* icon = enemy.GetComponent<zk::CharacterMinimap>();
    auto* entity = enemy.GetComponent<engine::MinimapEntity>();
    ASSERT_TRUE(icon && entity);
    EXPECT_TRUE(icon->IsEnemy());
    EXPECT_FALSE(own.GetComponent<engine::MinimapEntity>()->Enabled()) << "the local player is the map's target";
    EXPECT_EQ(entity->IconSize(), 0);
    EXPECT_EQ(entity->OffscreenIconSize(), 0);
    EXPECT_TRUE(map.Markers().empty());
    auto* list = minimaps[0]->GetGameObject().GetComponent<zk::MinimapMarkerList>();
    Frames(1);
    EXPECT_EQ(list->m_Text->GetText(), "no markers");

    // A shot of the enemy (the use ability, action id 0) shows it at its full size, shrinking to nothing in 1 s;
    // on the map it ends with icon size 0 and its edge size back.
    auto* use = enemy.m_Locomotion->GetAbility<engine::kit::Use>();
    ASSERT_NE(use, nullptr);
    use->m_ActionID = 0;
    auto* marker = enemy.GetComponent<zk::MinimapMarkerController>();
    ASSERT_TRUE(marker && marker->IsEnemy());
    EXPECT_FALSE(marker->m_Renderer->Enabled());
    engine::EventBus::Execute(&enemy.CharacterObject(), "OnUseAbilityStart", true, use);
    EXPECT_FLOAT_EQ(entity->IconSize(), icon->InitialSize());
    Frames(1);
    ASSERT_EQ(map.Markers().size(), 1u);
    EXPECT_EQ(map.Markers().front().color.r, zk::kMinimapEnemyColor.r);
    Frames(1);
    EXPECT_EQ(list->m_Text->GetText().rfind("enemy " + enemy.Character()->Nickname(), 0), 0u)
        << list->m_Text->GetText();
    EXPECT_TRUE(marker->m_Renderer->Enabled());
    Seconds(0.5f);
    EXPECT_GT(entity->IconSize(), 0);
    EXPECT_LT(entity->IconSize(), icon->InitialSize());
    engine::EventBus::Execute(&enemy.CharacterObject(), "OnUseAbilityStart", false, use);  // the shot's end
    Seconds(0.6f);
    EXPECT_EQ(entity->IconSize(), 0);
    EXPECT_FLOAT_EQ(entity->OffscreenIconSize(), icon->InitialOffscreenSize());
    // The world marker stays 2 s after the last shot: the second one, 0.5 s after the first, set it again.
    EXPECT_TRUE(marker->m_Renderer->Enabled());
    Seconds(1.0f);  // 2.1 s after the first
    EXPECT_TRUE(marker->m_Renderer->Enabled());
    Seconds(0.5f);  // 2.1 s after the second
    EXPECT_FALSE(marker->m_Renderer->Enabled());

    // Dead, the icon is off; back, it is on.
    engine::EventBus::Execute<GameObject*, GameObject*>(&enemy.CharacterObject(), "OnCharacterDeath", nullptr,
                                                        &enemy.CharacterObject());
    EXPECT_FALSE(entity->ShowIcon());
    engine::EventBus::Execute(&enemy.CharacterObject(), "OnRespawn");
    EXPECT_TRUE(entity->ShowIcon());
    // On the other client the same character is its own: never an icon of b's map.
    EXPECT_FALSE(HubOn(P(1), b)->GetComponent<engine::MinimapEntity>()->Enabled());
    EXPECT_TRUE(NonBoardErrors().empty()) << NonBoardErrors().front();
}

}  // namespace
