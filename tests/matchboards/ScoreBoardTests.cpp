// The match score boards over their adapters: room events handed to the receiver registry as the room client
// hands them over, characters registered with the spawner, and the match notices of the global bus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardSupport.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/boards/DisableIfNotMine.hpp"
#include "match/boards/NetworkScoreControllers.hpp"
#include "match/world/Base.hpp"
#include "match/world/StormController.hpp"
#include "support/EngineFixture.hpp"

using namespace boardtest;
using engine::GameObject;
using engine::Vector3;

namespace {

// Drives the score boards from outside and reads the result from their labels, sliders, images and
// scale. Room payloads go through the handler made in SetUp to an adapter, which passes them to
// the board it refers to, while match notices reach the boards over the event bus. Boards and
// adapters are created inactive, wired, and activated before events are sent. A board also needs
// an attached character before it can tell the local side from the enemy. The last two tests use
// no board and check the storm's place in the monster pool and a part that hides itself.
class ScoreBoardTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        // Made after EmptyScene, so that the handler belongs to the scene in which the test runs.
        handler = &GameObject::Create("Events").AddComponent<zk::NetworkEventHandler>();
    }
    void TearDown() override {
        // The registries and the bus are shared by the tests, so characters and handlers left in
        // them would also take part in the next test.
        ClearRegistries();
        EngineFixture::TearDown();
        engine::EventBus::Clear();
    }
    static engine::Text& Label(const std::string& name) {
        return GameObject::Create(name).AddComponent<engine::Text>();
    }

    // A board of type T on an object of scale 2, with its adapter A.
    template <typename T, typename A>
    T& Board(A** adapter = nullptr) {
        // Board and adapter are left inactive, so the caller can assign labels first and then
        // choose which of the two wakes first. A test that needs to activate the adapter has to
        // ask for it through the pointer.
        GameObject& object = Inactive("Board");
        // A scale other than 1 shows whether a board returns to its own size: one that set a fixed
        // 1 when shown would fail the check for 2.
        object.GetTransform().SetLocalScale({2, 2, 2});
        T& board = object.AddComponent<T>();
        auto& a = Inactive("Adapter").template AddComponent<A>();
        a.m_ScoreController = engine::Ref<T>(&board);
        if (adapter) *adapter = &a;
        return board;
    }
    static void Activate(engine::Component& c) { c.GetGameObject().SetActive(true); }
    // The kills are the character's new total and not an increment: Score(3, 1, 1) followed by
    // Score(3, 1, 3) leaves team 1 with 3 kills, not 4. The first argument is the number the
    // character was given in Join.
    void Score(std::int32_t hashed, std::int32_t team, std::int32_t kills) {
        FromServer(*handler, zk::PlayerScoreChanged::EvCode, ScoreChanged(hashed, team, kills));
    }

    zk::NetworkEventHandler* handler = nullptr;
};

TEST_F(ScoreBoardTest, BoardsStayHiddenUntilTheStartCountdownEndsAndTheKillBoardsHideWhileTheMatchEnds) {
    zk::NetworkDeatchmatchScoreController* a1 = nullptr;
    zk::NetworkBaseDefenseScoreController* a2 = nullptr;
    auto& deathmatch = Board<zk::DeathmatchScoreController>(&a1);
    auto& bases = Board<zk::BaseDefenseScoreController>(&a2);
    for (engine::Component* c : std::vector<engine::Component*>{&deathmatch, a1, &bases, a2}) Activate(*c);
    Frames(1);
    for (zk::ScoreBoard* board : std::vector<zk::ScoreBoard*>{&deathmatch, &bases}) {
        EXPECT_FALSE(board->IsShown());
        // Hiding sets the scale to 0 and leaves the object active, so the board can still receive
        // the notice that shows it.
        EXPECT_EQ(board->GetTransform().LocalScale().x, 0.0f);
    }
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
    EXPECT_EQ(deathmatch.GetTransform().LocalScale().x, 2.0f);
    EXPECT_EQ(bases.GetTransform().LocalScale().x, 2.0f);

    // The flag says whether the ending countdown is on: true hides the kill board, and false
    // brings it back without another start countdown.
    engine::EventBus::Execute("OnEndingMatch", true);
    EXPECT_FALSE(deathmatch.IsShown());
    EXPECT_TRUE(bases.IsShown()) << "the base board does not hide for the ending countdown";
    engine::EventBus::Execute("OnEndingMatch", false);
    EXPECT_TRUE(deathmatch.IsShown());
}

TEST_F(ScoreBoardTest, DeathmatchShowsTheLocalTotalAndTheHighestEnemyTotalWhichNeverGoesDown) {
    zk::NetworkDeatchmatchScoreController* adapter = nullptr;
    auto& board = Board<zk::DeathmatchScoreController>(&adapter);
    board.m_LocalScore = &Label("Local");
    board.m_EnemyScore = &Label("Enemy");
    Activate(board);
    Activate(*adapter);
    // Characters 1 and 2 form the local team 0, 3 and 4 are team 1, and 5 is alone in team 2. Two
    // enemy teams are needed to see that their totals are compared and not added together.
    zk::CharacterManager& me = Join(1, 0);
    Join(2, 0);
    Join(3, 1);
    Join(4, 1);
    Join(5, 2);

    // Team 1 already has a kill here, but without an attached character there is no local team, so
    // the board cannot tell which label the score belongs to.
    Score(3, 1, 1);
    EXPECT_EQ(board.m_EnemyScore->GetText(), "") << "no label changes before a character is attached";
    board.Attach(engine::Ref<GameObject>(&me.GetGameObject()));

    // The label shows the sum over the team, 2 kills of character 1 plus 1 of character 2.
    Score(1, 0, 2);
    Score(2, 0, 1);
    EXPECT_EQ(board.m_LocalScore->GetText(), "3");
    Score(3, 1, 3);
    EXPECT_EQ(board.m_EnemyScore->GetText(), "3");
    EXPECT_EQ(board.TeamTotal(1), 3);

    // The same count again changes nothing.
    board.m_LocalScore->SetText("unchanged");
    // The text set just before is a marker. If the board wrote the label again, even with the same
    // total of 3, the marker would be gone.
    Score(1, 0, 2);
    EXPECT_EQ(board.m_LocalScore->GetText(), "unchanged");

    // Player 3 leaves: team 1 drops to 1 kill, but the enemy label keeps the highest total.
    engine::EventBus::Execute("OnPlayerLeaved", UserOf(3));
    // Character 3 takes its 3 kills out of the total when it leaves, so the first kill of
    // character 4 makes the total 1. The highest value seen stays at 3 until team 2 passes it with
    // 4.
    Score(4, 1, 1);
    EXPECT_EQ(board.TeamTotal(1), 1);
    EXPECT_EQ(board.m_EnemyScore->GetText(), "3");
    EXPECT_EQ(board.m_CurrentEnemyScore, 3);
    Score(5, 2, 4);
    EXPECT_EQ(board.m_EnemyScore->GetText(), "4");

    // A character the registry lacks, a team nobody joined, a payload that does not fit: ignored.
    Score(99, 1, 10);
    // Without the announcement the character can be found in the registry, but the board has not
    // been told of team 3. This tests the missing team apart from the missing character 99 above.
    Join(6, 3, /*announce*/ false);
    Score(6, 3, 10);
    // Neither value can be read as a number, so the payload is dropped before it changes a total.
    // What remains is a log entry that names the event.
    FromServer(*handler, zk::PlayerScoreChanged::EvCode, {RoomValue{std::string("x")}, RoomValue{std::string("bad")}});
    EXPECT_EQ(board.m_EnemyScore->GetText(), "4");
    EXPECT_EQ(board.TeamTotal(1), 1);
    EXPECT_EQ(board.Teams(), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_TRUE(Logged("PlayerScoreChanged"));
}

TEST_F(ScoreBoardTest, BattleRoyaleCountsTheAliveThroughDeathsButNotThroughLeaving) {
    zk::NetworkBattleRoyaleScoreController* adapter = nullptr;
    auto& board = Board<zk::BattleRoyaleScoreController>(&adapter);
    board.m_LocalScore = &Label("Local");
    board.m_PlayersAlive = &Label("Alive");
    Activate(board);
    Activate(*adapter);
    zk::CharacterManager& me = Join(1, 0);
    board.Attach(engine::Ref<GameObject>(&me.GetGameObject()));
    Join(2, 1);
    Join(3, 2);
    // Counting notices instead of characters would give 4 here.
    Join(3, 2);  // announced twice: counted once
    EXPECT_EQ(board.m_PlayersAlive->GetText(), "3");

    engine::EventBus::Execute("OnPlayerLeaved", UserOf(3));
    EXPECT_EQ(board.m_CurrentPlayersAlive, 3);
    // The count follows the death event and not the leave notice. If leaving had also counted, the
    // label would now show 1 instead of 2.
    FromServer(*handler, zk::PlayerDied::EvCode, Died(1, 2, 0, 1));
    EXPECT_EQ(board.m_PlayersAlive->GetText(), "2");
    Score(1, 0, 1);
    EXPECT_EQ(board.m_LocalScore->GetText(), "1");
}

// The adapter registers before the base here: the board still shows the health after the hit.
TEST_F(ScoreBoardTest, BaseDefenseShowsEachBaseAfterTheHitWhicheverReceiverRegisteredFirst) {
    zk::NetworkBaseDefenseScoreController* adapter = nullptr;
    auto& board = Board<zk::BaseDefenseScoreController>(&adapter);
    board.m_BaseHealth = 10000;
    for (const char* name : {"LocalSlider", "EnemySlider"}) GameObject::Create(name).AddComponent<engine::Slider>();
    board.m_LocalBaseHealth = GameObject::Find("LocalSlider")->GetComponent<engine::Slider>();
    board.m_EnemyBaseHealth = GameObject::Find("EnemySlider")->GetComponent<engine::Slider>();
    board.m_LocalBaseHealthCounter = &Label("LocalCounter");
    board.m_EnemyBaseHealthCounter = &Label("EnemyCounter");
    Activate(board);
    Activate(*adapter);
    // The team is set while the base is inactive, because the base enters the monster pool under
    // its team when it wakes. Activating it first would register it under whatever team it has by
    // default.
    GameObject& ownBase = Inactive("BaseA");
    ownBase.AddComponent<zk::Base>().m_Team = 0;
    GameObject& enemyBase = Inactive("BaseB");
    enemyBase.AddComponent<zk::Base>().m_Team = 1;
    ownBase.SetActive(true);
    enemyBase.SetActive(true);
    EXPECT_EQ(zk::NetworkSpawner::MonsterPool[1].Get(), &enemyBase);
    zk::CharacterManager& me = Join(1, 0);
    // Attaching a character of team 0 makes BaseA the local base and BaseB the enemy one, which
    // decides the slider and the counter each of them uses.
    board.Attach(engine::Ref<GameObject>(&me.GetGameObject()));
    Frames(1);
    EXPECT_EQ(board.m_LocalBaseHealthCounter->GetText(), "10000/10000");
    EXPECT_EQ(board.m_EnemyBaseHealth->Value(), 10000.0f);

    // The adapter woke before the bases, so it can hear of the hit while the base still has its
    // old health. The frame that follows gives both receivers time to handle the event before the
    // labels are checked.
    FromServer(*handler, zk::BaseDamaged::EvCode, BaseHit(250.9f, 1));
    Frames(1);
    // 10000 - 250.9 is 9749.1, yet the health is 9750: the fraction of the damage costs no further
    // point.
    EXPECT_EQ(enemyBase.GetComponent<zk::Base>()->m_Health, 9750);
    EXPECT_EQ(board.m_EnemyBaseHealthCounter->GetText(), "9750/10000");
    EXPECT_EQ(board.m_EnemyBaseHealth->Value(), 9750.0f);
    EXPECT_EQ(board.m_LocalBaseHealthCounter->GetText(), "10000/10000");

    FromServer(*handler, zk::BaseDamaged::EvCode, BaseHit(100, 0));
    Frames(1);
    EXPECT_EQ(board.m_LocalBaseHealthCounter->GetText(), "9900/10000");

    // A team without a base changes nothing.
    FromServer(*handler, zk::BaseDamaged::EvCode, BaseHit(100, 5));
    Frames(1);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ScoreBoardTest, RoundPointsLightWhenTheNextCountdownEndsAndTheMatchEndLightsTheLastAtOnce) {
    zk::NetworkRoundScoreController* adapter = nullptr;
    auto& board = Board<zk::RoundScoreController>(&adapter);
    const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
    const engine::Color gold{1, 0.8f, 0, 1};
    board.m_WinnedColor = gold;
    for (int i = 0; i < 2; ++i) {
        // Each side gets two grey points. That is enough for one normal round win, one win at the
        // match end, and then a further win for which no point is left.
        for (auto* side : {&board.m_TeamLeftScores, &board.m_TeamRightScores}) {
            auto& image = GameObject::Create("Point").AddComponent<engine::Image>();
            image.SetColor(grey);
            side->emplace_back(&image);
        }
    }
    Activate(board);
    Activate(*adapter);
    zk::CharacterManager& me = Join(1, 0);
    board.Attach(engine::Ref<GameObject>(&me.GetGameObject()));
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
    // The green channel is enough to tell the two colours apart: 0.5 for grey and 0.8 for gold.
    auto colour = [](const engine::Ref<engine::Image>& image) { return image->GetColor().g; };

    // Round 1 won: hidden, and nothing lit until the next countdown ends.
    FromServer(*handler, zk::RoundEnded::EvCode, RoundOver(0, 1));
    EXPECT_FALSE(board.IsShown());
    // The wait shows that the point is held back until the countdown ends, and is not just slow to
    // light.
    Seconds(1);
    EXPECT_EQ(colour(board.m_TeamLeftScores[0]), grey.g);
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
    EXPECT_TRUE(board.IsShown());
    // Three frames fall inside the animation, when the point is still enlarged. After a further
    // second it has its final colour and its normal size, so the two groups of checks have to keep
    // this order.
    Frames(3);
    EXPECT_EQ(board.m_TeamLeftScores[0]->GetTransform().LocalScale().x, 1.5f) << "enlarged while it lights";
    Seconds(1);
    EXPECT_EQ(colour(board.m_TeamLeftScores[0]), gold.g);
    EXPECT_EQ(board.m_TeamLeftScores[0]->GetTransform().LocalScale().x, 1.0f);
    // Counts the lit points on the left and is therefore also the index of the next one to light:
    // 1 after this round, and 2 once both are lit.
    EXPECT_EQ(board.m_TeamAIndex, 1);
    EXPECT_FALSE(board.m_Finished);

    // Round 2 lost: the right side's first point.
    FromServer(*handler, zk::RoundEnded::EvCode, RoundOver(1, 2));
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
    Seconds(1);
    EXPECT_EQ(colour(board.m_TeamRightScores[0]), gold.g);

    // The match end while the ending countdown hides the board: the last point lights at once.
    engine::EventBus::Execute("OnEndingMatch", true);
    // No start countdown follows the end of a match, so a point that waited for one would stay
    // grey. It has to light even though the board is hidden at this moment.
    FromServer(*handler, zk::MatchEnded::EvCode, MatchOver(0));
    Seconds(1);
    EXPECT_EQ(colour(board.m_TeamLeftScores[1]), gold.g);
    EXPECT_EQ(board.m_TeamAIndex, 2);

    // Every point of the side lit: a further win changes nothing.
    FromServer(*handler, zk::RoundEnded::EvCode, RoundOver(0, 4));
    // The index is already 2, one past the last point of the side. The win must not be used to
    // reach for a third image, which the empty error list confirms.
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
    Seconds(1);
    EXPECT_EQ(board.m_TeamAIndex, 2);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ScoreBoardTest, TheStormTakesBothTeamsAndASecondOneKeepsTheFirst) {
    GameObject& storm = GameObject::Create("Storm");
    storm.AddComponent<zk::StormController>();
    EXPECT_EQ(zk::NetworkSpawner::MonsterPool[0].Get(), &storm);
    EXPECT_EQ(zk::NetworkSpawner::MonsterPool[1].Get(), &storm);
    // The first storm holds entries 0 and 1, so the second finds both taken. The two errors match
    // the two team entries it could not have.
    GameObject::Create("Storm2").AddComponent<zk::StormController>();
    EXPECT_EQ(zk::NetworkSpawner::MonsterPool[0].Get(), &storm);
    EXPECT_EQ(Errors().size(), 2U);
}

TEST_F(ScoreBoardTest, APartForAnotherClientsCharacterHidesAndStaysHidden) {
    GameObject& character = GameObject::Create("Character");
    GameObject& part = Inactive("Part");
    // The character is a bare object with nothing that marks it as the local player's. It is
    // assigned before the part is activated, so that the component finds it when it wakes.
    part.AddComponent<zk::DisableIfNotMine>().character = &character;
    part.SetActive(true);
    Frames(2);
    EXPECT_FALSE(part.ActiveSelf());
}

}  // namespace
