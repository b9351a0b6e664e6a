// The deathmatch board in a match played on the real local room server: the characters the server sends are
// registered as the spawner does it, the player kills a bot, and the board shows the kill the server scored.
#include <gtest/gtest.h>

#include <string>

#include "BoardSupport.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/boards/NetworkScoreControllers.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace {

using namespace matchtest;
using boardtest::Inactive;

constexpr int kDeathmatch = 7;

class BoardMatchTest : public MatchServerFixture {
protected:
    void TearDown() override {
        boardtest::ClearRegistries();
        MatchServerFixture::TearDown();
        engine::EventBus::Clear();
    }
};

TEST_F(BoardMatchTest, TheDeathmatchBoardShowsTheKillsTheRoomServerScores) {
    EmptyScene();
    auto a = NewPlayer();
    engine::GameObject& events = Inactive("Events");
    events.AddComponent<zk::NetworkEventHandler>().SetClient(a->room.client);
    events.SetActive(true);

    engine::GameObject& boardObject = Inactive("Board");
    auto& board = boardObject.AddComponent<zk::DeathmatchScoreController>();
    board.m_LocalScore = &engine::GameObject::Create("Local").AddComponent<engine::Text>();
    board.m_EnemyScore = &engine::GameObject::Create("Enemy").AddComponent<engine::Text>();
    auto& adapter = Inactive("Adapter").AddComponent<zk::NetworkDeatchmatchScoreController>();
    adapter.m_ScoreController = &board;
    boardObject.SetActive(true);
    adapter.GetGameObject().SetActive(true);

    Play(kDeathmatch, {a.get()});
    const std::vector<std::string> bots = Bots(*a);
    ASSERT_FALSE(bots.empty());
    zk::CharacterManager* mine = nullptr;
    for (const std::string& user : bots) boardtest::Register(*Record(*a, user));
    mine = &boardtest::Register(*Record(*a, a->userId));
    board.Attach(engine::Ref<engine::GameObject>(&mine->GetGameObject()));
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
    EXPECT_TRUE(board.IsShown());

    // The player's hits until the first bot dies (each after a reload pause, so that none is refused).
    const RoomArray aRecord = *Record(*a, a->userId);
    for (int hit = 0; hit < 30 && a->Count(S2C::PlayerDied) == 0; ++hit) {
        clock.Advance(rules->fire.reloadSeconds + 0.5);
        a->Send(zk::PlayerHitted(a->userId, bots[0], WeaponId(aRecord, 0), 0.0f, 1.0f));
        ASSERT_TRUE(Pump({a.get()}, [&] {
            return a->Count(S2C::PlayerDamaged) > static_cast<std::size_t>(hit) || a->Count(S2C::PlayerDied) > 0;
        }));
    }
    ASSERT_EQ(a->Count(S2C::PlayerDied), 1U);
    ASSERT_TRUE(Pump({a.get()}, [&] { return board.m_LocalScore->GetText() == "1"; }))
        << "local score: '" << board.m_LocalScore->GetText() << "'";
    EXPECT_EQ(board.m_EnemyScore->GetText(), "");
    EXPECT_EQ(board.TeamTotal(mine->m_Character->Team()), 1);
}

}  // namespace
