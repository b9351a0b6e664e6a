/*
 * Checks how room and player properties spread and how conditional changes are decided. A client
 * sends a change, optionally with expected values, and the tests pump until the clients' own room
 * copies or logs show the result. A change whose expectation no longer holds ends up in the
 * sender's failures and leaves the values alone.
 */
#include <gtest/gtest.h>

#include "RoomTestSupport.hpp"

using namespace roomtest;

TEST(RoomProperties, ChangesReachEveryClientAndEmptyValuesRemove) {
    RoomFixture f;
    TestClient a, b;
    ASSERT_TRUE(f.Create(a, "ann", "r"));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    a.client.SetRoomProperties({{"map", RoomValue{"dunes"}}, {"spawn", RoomValue{engine::Vector3{1, 2, 3}}}});
    b.client.SetPlayerProperties(2, {{"team", RoomValue{1}}, {"rot", RoomValue{engine::Quaternion{0, 0, 0, 1}}}});
    ASSERT_TRUE(f.Pump({&a, &b}, [&] {
        return a.Has("room-props") && b.Has("room-props") && a.Has("player-props:2") && b.Has("player-props:2");
    }));
    for (TestClient* t : {&a, &b}) {
        EXPECT_EQ(t->client.CurrentRoom()->customProperties.at("spawn"), RoomValue(engine::Vector3{1, 2, 3}));
        EXPECT_EQ(t->client.CurrentRoom()->GetPlayer(2)->customProperties.at("team"), RoomValue{1});
    }
    b.client.SetPlayerProperties(2, {{"team", RoomValue{}}});
    // Reads the copy instead of the log, because "player-props:2" is already there from the first
    // change and would end the wait at once.
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.CurrentRoom()->GetPlayer(2)->customProperties.count("team") == 0; }));
    // A change touches the keys it names; "rot" was not named and stays.
    EXPECT_EQ(a.client.CurrentRoom()->GetPlayer(2)->customProperties.count("rot"), 1u);
}

TEST(RoomProperties, CheckAndSetAppliesOnlyWhileTheExpectedValuesHold) {
    RoomFixture f;
    TestClient a, b;
    RoomOptions options;
    options.customProperties = {{"owner", RoomValue{0}}};
    ASSERT_TRUE(f.Create(a, "ann", "r", options));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    // Both changes expect owner 0; the second reaches the server after the first has applied.
    a.client.SetRoomProperties({{"owner", RoomValue{1}}}, {{"owner", RoomValue{0}}});
    // The first change turned owner from 0 to 1, so this one compares its expected 0 with 1 and is
    // refused.
    a.client.SetRoomProperties({{"owner", RoomValue{2}}}, {{"owner", RoomValue{0}}});
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return a.failures.size() == 1 && a.Has("room-props") && b.Has("room-props"); }));
    // Keeps pumping a little longer, so that a second change sent out by mistake would arrive and
    // be counted below.
    f.PumpFor({&a, &b}, std::chrono::milliseconds(30));
    EXPECT_EQ(a.failures[0].first, RoomError::PropertiesMismatch);
    for (TestClient* t : {&a, &b}) {
        EXPECT_EQ(t->client.CurrentRoom()->customProperties.at("owner"), RoomValue{1});
        EXPECT_EQ(std::count(t->log.begin(), t->log.end(), "room-props"), 1);  // one change only
    }

    // Expected absence: an empty expected value wants the key missing.
    a.client.SetPlayerProperties(1, {{"ready", RoomValue{true}}}, {{"ready", RoomValue{}}});
    // The first request finds "ready" missing and sets it; this one then finds it present and
    // fails. That is the second entry in failures, after the owner mismatch.
    a.client.SetPlayerProperties(1, {{"ready", RoomValue{false}}}, {{"ready", RoomValue{}}});
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.failures.size() == 2 && a.Has("player-props:1"); }));
    EXPECT_EQ(a.client.LocalPlayer()->customProperties.at("ready"), RoomValue{true});
}
