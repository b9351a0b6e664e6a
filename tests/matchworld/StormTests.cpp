// The storm over real room clients in a mini royale: the room server's StormStarted, the master's placing
// and shrinking mirrored to the other client, the reports of the characters outside, a late map.
#include <cmath>

#include "match/PayloadValues.hpp"
#include "matchworld/MatchWorldSupport.hpp"

namespace worldtest {
namespace {

using matchtest::S2C;

class Storm : public WorldFixture {
protected:
    static constexpr int kMiniRoyale = 6;
    int Mode() const override { return kMiniRoyale; }

    bool StepsOnEveryClient(int steps) {
        return Run([&] {
            for (const World& w : worlds)
                if (!w.storm->m_Started || w.storm->m_Steps != steps) return false;
            return true;
        });
    }
    static float Scale(const World& w) { return w.zone->GetTransform().LocalScale().x; }
};

TEST_F(Storm, ItShrinksByAQuarterOverFortyFiveSecondsAStepOnEveryClient) {
    clock.Advance(rules->timing.stormStart);
    ASSERT_TRUE(StepsOnEveryClient(1));
    for (const World& w : worlds) {
        EXPECT_TRUE(w.zone->GetGameObject().ActiveSelf());
        EXPECT_EQ(w.zone->GetTransform().Position().x, 0.0f);
        EXPECT_EQ(w.zone->GetTransform().Position().z, 0.0f);
        EXPECT_EQ(w.zone->finalScale.x, 0.75f);
    }
    PlayFor(zk::NetworkStormController::kShrinkSeconds / 2);
    for (const World& w : worlds) EXPECT_NEAR(Scale(w), 0.875f, 0.02f);
    PlayFor(zk::NetworkStormController::kShrinkSeconds / 2 + 2);
    for (const World& w : worlds) EXPECT_FLOAT_EQ(Scale(w), 0.75f);

    // The next step, 30 s later on the server's clock: a quarter of what is left.
    clock.Advance(rules->timing.stormInterval);
    ASSERT_TRUE(StepsOnEveryClient(2));
    PlayFor(zk::NetworkStormController::kShrinkSeconds + 2);
    for (const World& w : worlds) EXPECT_FLOAT_EQ(Scale(w), 0.5625f);
    for (const World& w : worlds) EXPECT_FLOAT_EQ(w.zone->GetTransform().LocalScale().z, 0.5625f);
}

TEST_F(Storm, ACharacterThatWalksOutIsReportedByItsOwnClientOnlyAndTheServerDamagesIt) {
    // a's character inside the first circle (radius 10) but outside the second (7.5); b's at the middle.
    const int viewA = Create(*a, Creation(*a, a->userId), {8.5f, 0, 0});
    const int viewB = Create(*b, Creation(*b, b->userId), {0, 0, 0});
    ASSERT_TRUE(OnEveryClient(viewA) && OnEveryClient(viewB));
    clock.Advance(rules->timing.stormStart);
    ASSERT_TRUE(StepsOnEveryClient(1));
    PlayFor(zk::NetworkStormController::kShrinkSeconds + 1);
    for (const World& w : worlds) {
        ASSERT_EQ(w.zone->m_OutsideObjects.size(), 1u);
        EXPECT_EQ(w.zone->m_OutsideObjects[0].Get(), &ViewOn(*w.player, viewA)->GetGameObject());
    }
    EXPECT_GE(worlds[0].zone->ReportsSent(), 1);
    EXPECT_EQ(worlds[1].zone->ReportsSent(), 0);  // b sees a's character outside, but a runs it
    ASSERT_TRUE(Run([&] {
        for (const RoomArray& d : b->Of(S2C::PlayerDamaged))
            if (zk::payload::StringAt(d, 3) == a->userId) return true;
        return false;
    }));
    for (const RoomArray& d : a->Of(S2C::PlayerDamaged)) EXPECT_NE(zk::payload::StringAt(d, 3), b->userId);
}

TEST_F(Storm, AMapThatLoadsAfterTheStormBeganShowsItWhereTheOthersHaveIt) {
    clock.Advance(rules->timing.stormStart);
    ASSERT_TRUE(StepsOnEveryClient(1));
    PlayFor(zk::NetworkStormController::kShrinkSeconds + 1);
    clock.Advance(rules->timing.stormInterval);
    ASSERT_TRUE(StepsOnEveryClient(2));
    ASSERT_TRUE(Run([&] {
        const engine::rooms::Room* room = b->room.client.CurrentRoom();
        return room && room->customProperties.count(zk::NetworkStormController::kStormProperty) != 0;
    }));
    // b's map goes and comes back: the calls went by it; the room's properties did not.
    engine::Destroy(&worlds[1].spawner->GetGameObject());
    Frame();
    worlds[1] = BuildWorld(*b);
    Frame();
    EXPECT_TRUE(worlds[1].storm->m_Started);
    EXPECT_EQ(worlds[1].storm->m_Steps, 2);
    PlayFor(zk::NetworkStormController::kShrinkSeconds + 1);
    EXPECT_NEAR(Scale(worlds[1]), Scale(worlds[0]), 0.03f);
    EXPECT_NEAR(Scale(worlds[1]), 0.5625f, 0.03f);

    // A "storm" property that does not read leaves a new map's zone waiting, with one error line.
    a->room.client.SetRoomProperties({{zk::NetworkStormController::kStormProperty, RoomValue{"junk"}}});
    ASSERT_TRUE(Run([&] {
        const engine::rooms::Room* room = b->room.client.CurrentRoom();
        auto it = room->customProperties.find(zk::NetworkStormController::kStormProperty);
        return it != room->customProperties.end() && it->second.Get<std::string>();
    }));
    engine::Destroy(&worlds[1].spawner->GetGameObject());
    Frame();
    worlds[1] = BuildWorld(*b);
    Frame();
    EXPECT_FALSE(worlds[1].storm->m_Started);
    EXPECT_EQ(ErrorsWith("the room's \"storm\" is not [x, z, steps]"), 1u);
}

}  // namespace
}  // namespace worldtest
