// The storm over real room clients in a mini royale: the room server's StormStarted, the master's placing
// and shrinking mirrored to the other client, the reports of the characters outside, a late map.
#include <cmath>

#include "match/PayloadValues.hpp"
#include "match/world/StormManager.hpp"
#include "matchworld/MatchWorldSupport.hpp"
#include "support/EngineFixture.hpp"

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
    // The room's "storm" says two steps on b (the first step wrote it too).
    ASSERT_TRUE(Run([&] {
        const engine::rooms::Room* room = b->room.client.CurrentRoom();
        if (!room) return false;
        auto it = room->customProperties.find(zk::NetworkStormController::kStormProperty);
        const RoomArray* storm = it == room->customProperties.end() ? nullptr : it->second.Get<RoomArray>();
        const std::int32_t* steps = storm && storm->size() == 3 ? (*storm)[2].Get<std::int32_t>() : nullptr;
        return steps && *steps == 2;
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

// The older zone over the same two clients: each leaving and coming back is reported once, by the client
// that runs the character, with its user id; the server damages it while it is reported outside.
TEST_F(Storm, TheOlderZoneReportsACharacterOutsideOnceFromItsOwnClientAndTheServerDamagesItUntilItIsBack) {
    const int viewA = Create(*a, Creation(*a, a->userId), {8, 0, 0});
    const int viewB = Create(*b, Creation(*b, b->userId), {0, 0, 0});
    ASSERT_TRUE(OnEveryClient(viewA) && OnEveryClient(viewB));
    std::vector<zk::StormManager*> zones;
    for (Player* p : Clients()) {
        GameObject& object = GameObject::Create("OlderStorm " + p->userId);
        object.SetActive(false);
        object.GetTransform().SetLocalScale({5, 1, 5});  // a circle of 5 round the middle
        auto& zone = object.AddComponent<zk::StormManager>();
        zone.m_Client = &p->room.client;
        object.SetActive(true);
        zones.push_back(&zone);
    }
    auto damagedA = [&] {
        std::size_t n = 0;
        for (const RoomArray& d : b->Of(S2C::PlayerDamaged))
            if (zk::payload::StringAt(d, 3) == a->userId) ++n;
        return n;
    };
    Frame();
    Frame();
    for (zk::StormManager* zone : zones) {
        EXPECT_EQ(zone->objectsInside.size(), 1u);                            // b's character, on both clients
        EXPECT_EQ(zone->objectsDebuffed.size(), zone == zones[0] ? 1u : 0u);  // only a runs a's character
    }
    // The server has a's report before its clock moves on to the storm's tick.
    ASSERT_TRUE(Handled(*a, {b.get()}));
    clock.Advance(rules->timing.olderStormTick);
    ASSERT_TRUE(Run([&] { return damagedA() >= 1; }));
    clock.Advance(rules->timing.olderStormTick);
    ASSERT_TRUE(Run([&] { return damagedA() >= 2; }));
    EXPECT_EQ(ErrorsWith("has no character in the match"), 0u);

    // Back inside on its own client: reported once, and the damage stops.
    ViewOn(*a, viewA)->GetTransform().SetPosition({1, 0, 0});
    Frame();
    EXPECT_TRUE(zones[0]->objectsDebuffed.empty());
    ASSERT_TRUE(Handled(*a, {b.get()}));
    const std::size_t before = damagedA();
    clock.Advance(rules->timing.olderStormTick);
    clock.Advance(rules->timing.olderStormTick);
    RunFor(300);
    EXPECT_EQ(damagedA(), before);
    for (const RoomArray& d : a->Of(S2C::PlayerDamaged)) EXPECT_NE(zk::payload::StringAt(d, 3), b->userId);
}

}  // namespace

class OlderStormShrink : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
};

TEST_F(OlderStormShrink, FromFiveSecondsItNarrowsByATenthEveryTwentiethOfASecondDownToItsSmallest) {
    GameObject& object = GameObject::Create("OlderStorm");
    object.SetActive(false);
    object.GetTransform().SetLocalScale({20, 3, 20});
    auto& zone = object.AddComponent<zk::StormManager>();
    zone.maxDecreased = 10;
    object.SetActive(true);
    Seconds(4.9f, 0.01f);
    EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().x, 20);
    Seconds(1.0f, 0.01f);  // 5.9 s: about 18 steps
    EXPECT_NEAR(object.GetTransform().LocalScale().x, 18.1f, 0.25f);
    Seconds(10, 0.01f);
    const engine::Vector3 scale = object.GetTransform().LocalScale();
    EXPECT_LE(scale.x, 10.0f);
    EXPECT_GT(scale.x, 9.85f);
    EXPECT_FLOAT_EQ(scale.z, scale.x);
    EXPECT_FLOAT_EQ(scale.y, 3);
    EXPECT_FALSE(zone.Decreasing());
    EXPECT_TRUE(zone.Contains({9.5f, 0, 0}));
    EXPECT_FALSE(zone.Contains({10.5f, 0, 0}));
}

}  // namespace worldtest
