// The airborne start: all players operative lets every character deploy at once, without a countdown; a
// character made by the routine form (a rejoin) rides the carrier.
#include <gtest/gtest.h>

#include "SpawnTestSupport.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "framework/RoutineUtility.hpp"
#include "match/NetworkAirSpawner.hpp"

using namespace spawntest;
using matchtest::S2C;

namespace {

// Each test starts with one client in a match whose four characters already exist and with no
// creation still running, so whatever a test sees afterwards comes from its own call.
class AirSpawner : public SpawnerFixture {
protected:
    void SetUp() override {
        SpawnerFixture::SetUp();
        p = NewPlayer();
        CharacterCatalogue();
        carrier = &GameObject::Create("Airplane").GetTransform();
        carrier->SetPosition({0, 120, 0});
        // The carrier has to exist by now, since the lambda hands its pointer over while the
        // spawner is being built.
        air = &MatchScene<zk::NetworkAirSpawner>(*p, TeamPoints(), [this](zk::NetworkAirSpawner& s) {
            s.m_Airplane = carrier;
            s.m_AwaitForPlayers = true;
        });
        // Joining comes after the scene is built, so the event handler is already bound to the
        // client when the match's events arrive.
        const std::string match = Queue(*p, 7);
        ASSERT_TRUE(Join(*p, match));
        PlayerLoads(*p);
        ASSERT_TRUE(Frames({p.get()}, [&] { return p->Count(S2C::InstantiatePlayerEvent) > 0; }));
        clock.Advance(rules->timing.waitForPlayers);
        ASSERT_TRUE(Frames({p.get()}, [&] { return Characters() == 4 && !air->m_Instantiating; }));
    }
    std::unique_ptr<Player> p;
    engine::Transform* carrier = nullptr;
    zk::NetworkAirSpawner* air = nullptr;
};

TEST_F(AirSpawner, AllPlayersOperativeFinishesTheStartAtOnceWithoutACountdown) {
    Heard finished("OnStartMatchCountdownFinish");
    air->OnAllPlayersOperative({});
    ASSERT_TRUE(Frames({p.get()}, [&] { return finished.count == 1; }));
    EXPECT_FALSE(countdown->m_Container->ActiveSelf());
    EXPECT_EQ(countdown->m_CountText->GetText(), "");
    // These 480 further frames would expose a second finish event or a late count text.
    FramesFor({p.get()}, 8 * 60);
    EXPECT_EQ(finished.count, 1);
    EXPECT_EQ(countdown->m_CountText->GetText(), "");  // no count was ever shown
}

TEST_F(AirSpawner, TheRoutineFormPutsTheCharacterOnTheCarrierWithItsLocomotionOff) {
    RoomArray record = p->Of(S2C::InstantiatePlayerEvent).front();
    const std::string other = "returning-player";
    // A new id is needed because the pool is keyed by user id: with the old one, CharacterOf would
    // find the character from SetUp at once.
    record[zk::CharacterSlot::UserId] = RoomValue{other};
    record[zk::CharacterSlot::HashedUserId] = RoomValue{std::int32_t{4711}};
    zk::RoutineUtility::ExecuteRoutine(air->AsyncInstantiatePlayer(record));
    ASSERT_TRUE(Frames({p.get()}, [&] { return CharacterOf(other) != nullptr; }));
    zk::CharacterManager* c = CharacterOf(other);
    // The hub registers during its creation, so the lookup can succeed before the routine has
    // finished placing the character.
    FramesFor({p.get()}, 2);
    EXPECT_EQ(c->GetTransform().Parent(), carrier);
    // Zero offset puts it at the carrier's own origin, (0, 120, 0) in the world.
    EXPECT_EQ(c->GetTransform().LocalPosition(), engine::Vector3{});
    EXPECT_FALSE(c->GetGameObject().GetComponent<engine::kit::CharacterLocomotion>()->Enabled());
}

}  // namespace
