// A match's characters after they arrived: respawns at a newly granted point, the round feedback and the
// stop between rounds, and the local player leaving the room and coming back to its kept pose.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SpawnTestSupport.hpp"
#include "characters/hub/CharacterDeathAnimation.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "match/hud/LocalFeedbackItemData.hpp"

using namespace spawntest;
using matchtest::S2C;

namespace {

// Equal but for the ground's skin.
bool Near(engine::Vector3 a, engine::Vector3 b) {
    // Each axis is tested on its own against a strict limit, so a character resting 0.0005 above a
    // kept y of 0 still matches while one 0.002 away does not.
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.z - b.z) < 1e-3f;
}

// Each test starts with four registered characters and no creation under way, and with own and bot
// set. Players and spawner run in one process, so the tests call the spawner's handlers directly
// with the payloads they choose.
class SpawnerLife : public SpawnerFixture {
protected:
    void SetUp() override {
        SpawnerFixture::SetUp();
        p = NewPlayer();
        CharacterCatalogue();
        MatchScene(*p, TeamPoints());
        // A room of the player's own that keeps a player who drops, as the match flow's rooms do.
        match = "life-" + p->userId;
        engine::rooms::RoomOptions options;
        options.maxPlayers = 4;
        // Both lifetimes matter to the rejoin test: p is the only human here, so its leaving
        // empties the room, and room and place must both outlast that for RejoinRoom to succeed.
        options.playerTtl = 60000;
        options.emptyRoomTtl = 60000;
        options.publishUserId = true;
        // Mode 7 has four places, the player and three bots, which is where the 4 awaited below
        // comes from.
        options.customProperties = {{"gm_id", RoomValue{std::int32_t{7}}}};
        ASSERT_TRUE(p->room.client.CreateRoom(match, options));
        ASSERT_TRUE(Frames({p.get()}, [&] { return p->room.client.InRoom(); }));
        PlayerLoads(*p);
        ASSERT_TRUE(Frames({p.get()}, [&] { return p->Count(S2C::InstantiatePlayerEvent) > 0; }));
        // Skips the server's wait for more players on the test clock; the places still free then
        // go to bots.
        clock.Advance(rules->timing.waitForPlayers);
        // The count alone is not enough: a creation still in flight could change the scene under
        // the test.
        ASSERT_TRUE(Frames({p.get()}, [&] { return Characters() == 4 && !spawner->m_Instantiating; }));
        own = CharacterOf(p->userId);
        ASSERT_NE(own, nullptr);
        // Takes whichever bot the pool yields first, so tests must read its team and ids from it
        // and not assume them.
        for (const auto& [userId, ref] : zk::NetworkSpawner::PlayerPool)
            if (ref && ref->IsBot() && !bot) bot = ref.Get();
        ASSERT_NE(bot, nullptr);
    }

    // x and z are compared exactly, without Near's tolerance, so a character that has moved
    // sideways at all no longer counts as standing on a point.
    [[nodiscard]] bool AtASpawnPoint(const zk::CharacterManager& c) const {
        // Across the ground: the character may have begun to fall or move since.
        const engine::Vector3 at = c.GetTransform().Position();
        for (const zk::NetworkSpawn* s : spawns)
            if (s->GetTransform().Position().x == at.x && s->GetTransform().Position().z == at.z) return true;
        return false;
    }
    // The payload order is user id, then hashed id; the unknown-user case in the respawn test
    // builds the same two slots by hand.
    static RoomArray Respawn(const zk::CharacterManager& c) {
        return {RoomValue{c.m_Character->UserId()}, RoomValue{c.m_Character->HashedUserId()}};
    }

    std::unique_ptr<Player> p;
    std::string match;
    // Plain pointers into the scene: once a character is destroyed or the room is left they must
    // not be followed, so the tests copy ids and positions out beforehand.
    zk::CharacterManager* own = nullptr;
    zk::CharacterManager* bot = nullptr;
};

TEST_F(SpawnerLife, ARespawnRevivesTheCharacterAndPutsItAtANewlyGrantedPoint) {
    // The local player and a bot go through the same steps, since both are respawned by this one
    // client.
    for (zk::CharacterManager* c : {own, bot}) {
        SCOPED_TRACE(c->m_Character->UserId());
        c->SetDead(true);
        auto* death = c->GetGameObject().GetComponent<zk::CharacterDeathAnimation>();
        if (!death) death = &c->GetGameObject().AddComponent<zk::CharacterDeathAnimation>();
        death->m_StartDelay = 100;  // still pending unless stopped
        death->StartAnimation();
        ASSERT_TRUE(death->Pending());
        // No spawn point lies at z 50, so AtASpawnPoint can become true only through the respawn.
        c->GetTransform().SetPosition({50, 0, 50});
        spawner->OnRespawnPlayer(Respawn(*c));
        ASSERT_TRUE(Frames({p.get()}, [&] { return !c->IsDead() && AtASpawnPoint(*c); }));
        // Comparing the two booleans checks both directions: team 0 must stand at z 0, and another
        // team must not.
        EXPECT_EQ(c->m_Character->Team() == 0, c->GetTransform().Position().z == 0.0f);
        // The granted point is held under the hashed id until it is used; a count of 0 shows that
        // this respawn consumed its grant.
        EXPECT_EQ(spawner->m_AvailableSpawnMasters.count(c->m_Character->HashedUserId()), 0u);
        EXPECT_FALSE(death->Pending());  // the death animation was stopped
    }
    // A respawn for a character nobody has changes nothing.
    spawner->OnRespawnPlayer({RoomValue{"nobody"}, RoomValue{std::int32_t{99}}});
    // There is no event to wait for when nothing should happen, so thirty frames give a wrong
    // effect time to show itself.
    FramesFor({p.get()}, 30);
    EXPECT_EQ(Characters(), 4u);
    EXPECT_FALSE(Logged("[spawn]"));
}

TEST_F(SpawnerLife, ACharacterWhoseUserLeftIsAnnouncedWhileRegisteredThenItsPoseIsKeptAndItGoes) {
    // Id, hash and position are copied now because the character is gone by the time they are
    // compared.
    const std::string userId = bot->m_Character->UserId();
    const std::int32_t hashed = bot->m_Character->HashedUserId();
    const engine::Vector3 at = bot->GetTransform().Position();
    // A Ref can still be asked whether its object exists after a destroy, which the last check on
    // it needs.
    Ref<GameObject> object(&bot->GetGameObject());
    bool registeredWhenAnnounced = false;
    engine::EventToken token = engine::EventBus::Register<std::string>("OnPlayerLeaved", [&](const std::string& who) {
        // The pool is looked up inside the listener, because after OnDestroyPlayer returns the
        // entry is already gone and the order could no longer be seen.
        registeredWhenAnnounced = who == userId && zk::NetworkSpawner::PlayerPool.count(who) == 1;
    });
    spawner->OnDestroyPlayer({RoomValue{userId}});
    EXPECT_TRUE(registeredWhenAnnounced);
    EXPECT_EQ(zk::NetworkSpawner::PlayerPool.count(userId), 0u);
    EXPECT_EQ(zk::NetworkSpawner::PlayerHashPool.count(hashed), 0u);
    // The master client keeps the pose (and tells later joiners); the object goes back to the pool.
    ASSERT_TRUE(Frames({p.get()}, [&] { return zk::NetworkSpawner::m_LeftedPlayers.count(userId) == 1; }));
    EXPECT_EQ(zk::NetworkSpawner::m_LeftedPlayers[userId].Position, at);
    EXPECT_EQ(zk::NetworkSpawner::m_LeftedPlayers[userId].HashUserId, hashed);
    // Either end is accepted, destroyed or merely switched off; testing the Ref first keeps
    // ActiveSelf from being called on a missing object.
    EXPECT_TRUE(!object || !object->ActiveSelf());
    // A user nobody registered: nothing.
    spawner->OnDestroyPlayer({RoomValue{"nobody"}});
    EXPECT_EQ(Characters(), 3u);
    engine::EventBus::Unregister(token);
}

TEST_F(SpawnerLife, RoundsShowTheLocalOutcomeStopTheCharactersAndArmTheNextCountdown) {
    std::vector<std::pair<int, bool>> feedback;  // item id, a win item
    std::vector<int> closed;
    engine::EventToken shown = engine::EventBus::Register<int, zk::LocalFeedbackItemDataPtr>(
        "OnLocalFeedback", [&](int id, zk::LocalFeedbackItemDataPtr item) {
            // The cast gives null for an item of another type, so the flag is true for a win item
            // only.
            feedback.emplace_back(id, std::dynamic_pointer_cast<zk::GameWinFeedbackItemData>(item) != nullptr);
        });
    engine::EventToken closing =
        engine::EventBus::Register<int>("OnCloseFeedback", [&](int id) { closed.push_back(id); });
    const std::int32_t ownTeam = own->m_Character->Team();

    // The first value is the winning team. With the own team the item is a win, recorded as (6,
    // true); ownTeam + 1 can never equal the own team, so the second round records (7, false).
    spawner->OnRoundEnded({RoomValue{ownTeam}, RoomValue{std::int32_t{1}}});
    spawner->OnRoundEnded({RoomValue{ownTeam + 1}, RoomValue{std::int32_t{2}}});
    EXPECT_EQ(feedback, (std::vector<std::pair<int, bool>>{{6, true}, {7, false}}));

    Heard finished("OnStartMatchCountdownFinish");
    spawner->OnAllPlayersOperative({});
    ASSERT_TRUE(Frames({p.get()}, [&] { return finished.count == 1; }));
    spawner->OnRestartRound({});
    // Both items shown above have been closed by now, once each and in the order they appeared.
    EXPECT_EQ(closed, (std::vector<int>{6, 7}));
    EXPECT_FALSE(spawner->m_Started);
    for (const auto& [userId, ref] : zk::NetworkSpawner::PlayerPool) EXPECT_TRUE(ref->IsStopped()) << userId;
    auto* locomotion = own->GetGameObject().GetComponent<engine::kit::CharacterLocomotion>();
    EXPECT_EQ(locomotion->MotorAcceleration(), engine::Vector3{});
    // The next AllPlayersOperative runs a new countdown.
    spawner->OnAllPlayersOperative({});
    // A second finish is possible only because OnRestartRound cleared m_Started; without a
    // restart, a repeated AllPlayersOperative starts no countdown.
    ASSERT_TRUE(Frames({p.get()}, [&] { return finished.count == 2; }));
    // The listeners capture this test's local vectors by reference, so they must be gone before
    // those are.
    engine::EventBus::Unregister(shown);
    engine::EventBus::Unregister(closing);
}

TEST_F(SpawnerLife, TheLastHumanLeavingKeepsEveryPoseAndComesBackToItsOwnOnARejoin) {
    // Away from every spawn point, so being found here after the rejoin can only come from the
    // kept pose, not from a fresh grant.
    const engine::Vector3 keptAt{30, 0, 31};
    own->GetTransform().SetPosition(keptAt);
    const std::int32_t ownHash = own->m_Character->HashedUserId();
    const std::string botUser = bot->m_Character->UserId();
    const engine::Vector3 botAt = bot->GetTransform().Position();
    // What the room controller does with the room client's notices.
    p->room.client.OnLeftRoom.Add([] { engine::EventBus::Execute("OnLeftedRoom"); });
    p->room.client.OnJoinedRoom.Add([] { engine::EventBus::Execute("OnJoinedRoom"); });

    ASSERT_TRUE(p->room.client.LeaveRoom(true));
    ASSERT_TRUE(Frames({p.get()}, [&] { return !p->room.log.empty() && p->room.log.back() == "left"; }));
    // Leaving empties both live pools, but the four hash entries move to the backup, which must be
    // empty again once the player is back.
    EXPECT_TRUE(zk::NetworkSpawner::PlayerPool.empty());
    EXPECT_TRUE(zk::NetworkSpawner::PlayerHashPool.empty());
    EXPECT_EQ(zk::NetworkSpawner::PlayerHashPoolBackup.size(), 4u);
    ASSERT_EQ(zk::NetworkSpawner::m_LeftedPlayers.count(p->userId), 1u);
    EXPECT_TRUE(Near(zk::NetworkSpawner::m_LeftedPlayers[p->userId].Position, keptAt));
    EXPECT_EQ(zk::NetworkSpawner::m_LeftedPlayers[p->userId].HashUserId, ownHash);
    ASSERT_EQ(zk::NetworkSpawner::m_LeftedPlayers.count(botUser), 1u);
    EXPECT_TRUE(Near(zk::NetworkSpawner::m_LeftedPlayers[botUser].Position, botAt));
    EXPECT_FALSE(spawner->m_LeftedPlayerInstantiated[ownHash]);

    ASSERT_TRUE(p->room.client.RejoinRoom(match));
    // The rejoin waits for the room's cached events, then places the player at the kept pose.
    ASSERT_TRUE(Frames({p.get()}, [&] {
        // The null test guards the moment before the character exists; the flag then tells that
        // the kept pose was used, and m_Instantiating that nothing is still being created.
        return CharacterOf(p->userId) != nullptr && spawner->m_LeftedPlayerInstantiated[ownHash] &&
               !spawner->m_Instantiating;
    }));
    // Looked up afresh, since own pointed at the character from before the leave.
    zk::CharacterManager* back = CharacterOf(p->userId);
    EXPECT_TRUE(Near(back->GetTransform().Position(), keptAt));
    EXPECT_TRUE(spawner->m_LeftedPlayerInstantiated[ownHash]);
    EXPECT_TRUE(zk::NetworkSpawner::PlayerHashPoolBackup.empty());
    // The bots come back as the room's objects.
    ASSERT_TRUE(Frames({p.get()}, [&] { return Characters() == 4; }));
    // One character of the player, not two.
    int mine = 0;
    // PlayerPool is keyed by user id and could not show a duplicate, so the scene's root objects
    // are counted instead, skipping inactive ones.
    for (engine::GameObject* g : Scenes().GetActiveScene()->RootObjects())
        if (auto* hub = g->GetComponent<zk::CharacterManager>();
            hub && hub->m_Character && hub->m_Character->UserId() == p->userId && g->ActiveSelf())
            ++mine;
    EXPECT_EQ(mine, 1);
}

}  // namespace
