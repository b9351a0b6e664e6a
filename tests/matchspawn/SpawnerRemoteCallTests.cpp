// Who may send the spawner's remote calls. Three real room clients in one room: the master client, the
// client whose spawner is watched, and another member. The calls only the master client sends are taken
// from it alone (one log line per refusal); the spawn points' availability is open to every member.
#include <gtest/gtest.h>

#include <string>

#include "SpawnTestSupport.hpp"

using namespace spawntest;

namespace {

// Only the watched client gets a match scene, so the spawner and points inspected are its own; the
// other two act purely as senders through network views with the same ids.
class SpawnerRemoteCalls : public SpawnerFixture {
protected:
    void SetUp() override {
        SpawnerFixture::SetUp();
        master = NewPlayer();
        watched = NewPlayer();
        member = NewPlayer();
        const std::string match = Queue(*master, 7);
        // The first to join becomes the master client, which the assertion below confirms, so
        // master has to go before the others.
        ASSERT_TRUE(Join(*master, match));
        ASSERT_TRUE(Join(*watched, match));
        ASSERT_TRUE(Join(*member, match));
        ASSERT_TRUE(Pump({master.get(), watched.get(), member.get()},
                         [&] { return watched->room.client.CurrentRoom()->PlayerCount() == 3; }));
        ASSERT_TRUE(master->room.client.IsMasterClient());
        CharacterCatalogue();
        MatchScene(*watched, TeamPoints());
    }

    // Counts over the whole error log, so the tests compare running totals: six refusals stay six
    // if later calls are accepted.
    std::size_t Refusals() const {
        std::size_t n = 0;
        for (const std::string& e : Errors())
            if (e.find("refused: only the master client") != std::string::npos) ++n;
        return n;
    }
    // All three clients have to be stepped, as a call passes from the sender through the room to
    // the watched client.
    bool Round(const std::function<bool()>& condition) {
        return Frames({master.get(), watched.get(), member.get()}, condition);
    }

    std::unique_ptr<Player> master, watched, member;
};

TEST_F(SpawnerRemoteCalls, TheCountdownAndTheSpawnGrantsAreTakenFromTheMasterClientOnly) {
    using S = zk::NetworkSpawner;
    engine::rooms::NetworkView& fromMember = ViewAs(*member, kSpawnerView);
    engine::rooms::NetworkView& fromMaster = ViewAs(*master, kSpawnerView);
    Heard finished("OnStartMatchCountdownFinish");
    const auto others = engine::rooms::RpcTarget::Others;

    // Six different master-only calls, each sent once by an ordinary member, must give exactly six
    // refusals. Waiting for that number also proves that all of them arrived, so the unchanged
    // state checked afterwards means refused and not merely late.
    fromMember.RPC(S::kCountdownInitializeRpc, others);
    fromMember.RPC(S::kCountdownRpc, others, std::string("9"));
    fromMember.RPC(S::kCountdownToggleRpc, others);
    // The arguments are spawn index, team and the hashed id of the character the point is for.
    fromMember.RPC(S::kFreeSpawnPointRpc, others, std::int32_t{0}, std::int32_t{0}, std::int32_t{4242});
    fromMember.RPC(S::kFinishCountdownRpc, others);
    fromMember.RPC(S::kFinalizeCountdownRpc, others);
    ASSERT_TRUE(Round([&] { return Refusals() == 6; })) << Refusals();
    EXPECT_FALSE(countdown->m_Container->ActiveSelf());
    EXPECT_EQ(countdown->m_CountText->GetText(), "");
    EXPECT_EQ(spawner->m_AvailableSpawnMasters.count(4242), 0u);
    EXPECT_FALSE(spawner->m_MatchStarted);
    EXPECT_EQ(finished.count, 0);
    EXPECT_TRUE(Logged("remote call OnFreeSpawnPointRPC from actor " + std::to_string(member->Actor()) + " refused"));

    // The same calls from the master client are followed.
    fromMaster.RPC(S::kCountdownInitializeRpc, others);
    fromMaster.RPC(S::kCountdownRpc, others, std::string("9"));
    fromMaster.RPC(S::kFreeSpawnPointRpc, others, std::int32_t{1}, std::int32_t{0}, std::int32_t{4242});
    // The finish call is left out here: finalizing alone sets m_MatchStarted, hides the container
    // and raises OnStartMatchCountdownFinish. It is sent last, so the wait for that event covers
    // the calls before it.
    fromMaster.RPC(S::kFinalizeCountdownRpc, others);
    ASSERT_TRUE(Round([&] { return finished.count == 1; }));
    EXPECT_EQ(countdown->m_CountText->GetText(), "9");
    ASSERT_EQ(spawner->m_AvailableSpawnMasters.count(4242), 1u);
    EXPECT_EQ(spawner->m_AvailableSpawnMasters[4242].Get(), spawns[1]);  // the second team-A point
    // Following the grant also marks the point taken on this client.
    EXPECT_FALSE(spawns[1]->IsAvailable());
    EXPECT_TRUE(spawner->m_MatchStarted);
    EXPECT_FALSE(countdown->m_Container->ActiveSelf());  // finalized
    EXPECT_EQ(Refusals(), 6u);
}

TEST_F(SpawnerRemoteCalls, ASpawnIndexOutOfRangeFromTheMasterIsLoggedAndGrantsNothing) {
    engine::rooms::NetworkView& fromMaster = ViewAs(*master, kSpawnerView);
    // Team 0 has two points; team 1 (a team-B character) three.
    fromMaster.RPC(zk::NetworkSpawner::kFreeSpawnPointRpc, engine::rooms::RpcTarget::Others, std::int32_t{2},
                   std::int32_t{0}, std::int32_t{4242});
    // The same index is valid for team 1, and this later call doubles as the signal that the bad
    // one has already been handled.
    fromMaster.RPC(zk::NetworkSpawner::kFreeSpawnPointRpc, engine::rooms::RpcTarget::Others, std::int32_t{2},
                   std::int32_t{1}, std::int32_t{4343});
    ASSERT_TRUE(Round([&] { return spawner->m_AvailableSpawnMasters.count(4343) == 1; }));
    EXPECT_EQ(spawner->m_AvailableSpawnMasters.count(4242), 0u);
    EXPECT_TRUE(Logged("spawn index 2 for team 0 is out of range"));
    // The points are listed team A first: two of those, then index 2 within team B, gives 2 + 2 =
    // 4.
    EXPECT_EQ(spawner->m_AvailableSpawnMasters[4343].Get(), spawns[4]);
}

TEST_F(SpawnerRemoteCalls, EveryMemberMayTellThePointsAvailability) {
    // Point views are numbered in the order of spawns, so an offset of 2 addresses spawns[2], the
    // first team-B point.
    const int pointView = kFirstPointView + 2;
    engine::rooms::NetworkView& fromMember = ViewAs(*member, pointView);
    engine::rooms::NetworkView& fromMaster = ViewAs(*master, pointView);
    zk::NetworkSpawn& point = *spawns[2];
    ASSERT_TRUE(point.IsAvailable());

    fromMember.RPC(zk::NetworkSpawn::kSetUnavailableRpc, engine::rooms::RpcTarget::OthersBuffered);
    // Each change is awaited before the next is sent; calls from different senders could otherwise
    // arrive in another order and hide a lost one.
    ASSERT_TRUE(Round([&] { return !point.IsAvailable(); }));
    fromMaster.RPC(zk::NetworkSpawn::kSetAvailableRpc, engine::rooms::RpcTarget::OthersBuffered);
    ASSERT_TRUE(Round([&] { return point.IsAvailable(); }));
    // The member sends again after the master client has, to show that the master's call does not
    // close the point to other members.
    fromMember.RPC(zk::NetworkSpawn::kSetUnavailableRpc, engine::rooms::RpcTarget::OthersBuffered);
    ASSERT_TRUE(Round([&] { return !point.IsAvailable(); }));
    EXPECT_EQ(Refusals(), 0u);
    EXPECT_FALSE(Logged("[spawn]"));
}

}  // namespace
