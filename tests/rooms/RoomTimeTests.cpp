// Region, round-trip time and the server's clock as the client sees them; a room's empty time to live
// changed at run time.
#include <gtest/gtest.h>

#include "RoomServerTestSupport.hpp"

using namespace roomtest;

TEST(RoomTime, RegionRoundTripAndAServerTimestampThatMovesForward) {
    ServerFixture::Options options;
    options.region = "test-region";
    ServerFixture f(std::move(options));
    TestClient a;
    EXPECT_EQ(a.client.RoundTripTime(), 0);
    EXPECT_EQ(a.client.ServerTimestamp(), 0);
    EXPECT_EQ(a.client.Region(), "");

    ASSERT_TRUE(f.Connect(a, "ann"));
    EXPECT_EQ(a.client.Region(), "test-region");
    EXPECT_GE(a.client.ServerTimestamp(), 0);  // from the authentication answer
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.RoundTripTime() > 0; }));
    int first = a.client.ServerTimestamp();
    EXPECT_GT(first, 0);
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.ServerTimestamp() > first; }));

    // Past the next periodic request: the time answers raise no callback.
    f.PumpFor({&a}, std::chrono::milliseconds(1200));
    EXPECT_EQ(a.log, std::vector<std::string>{"connected"});
    EXPECT_GT(a.client.RoundTripTime(), 0);
    EXPECT_GT(a.client.ServerTimestamp(), first);

    a.client.Disconnect();
    ASSERT_TRUE(f.Pump({&a}, [&] { return !a.disconnects.empty(); }));
    EXPECT_EQ(a.client.ServerTimestamp(), 0);
}

TEST(RoomTime, TimeAnswersAreHandledWhileTheQueueIsPaused) {
    ServerFixture f;
    TestClient a;
    // Paused at once: the first time request went out with the authentication answer, its answer comes later.
    a.client.OnConnectedToMaster.Add([&] { a.client.SetMessageQueueRunning(false); });
    ASSERT_TRUE(f.Connect(a, "ann"));
    EXPECT_FALSE(a.client.IsMessageQueueRunning());
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.RoundTripTime() > 0; }));
    EXPECT_EQ(a.log, std::vector<std::string>{"connected"});

    // Resumed, it goes on as usual.
    a.client.SetMessageQueueRunning(true);
    a.client.CreateRoom("r", {});
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.InRoom(); }));
}

TEST(RoomTime, EmptyRoomTtlChangedAtRunTime) {
    ServerFixture f;
    TestClient a, b, c;

    // To 0: the room goes as soon as its last player leaves.
    RoomOptions kept;
    kept.emptyRoomTtl = 60000;
    ASSERT_TRUE(f.Create(a, "ann", "r", kept));
    ASSERT_TRUE(f.Join(b, "bob", "r"));
    ASSERT_TRUE(a.client.SetEmptyRoomTtl(0));
    ASSERT_TRUE(f.Pump({&a, &b}, [&] {
        return a.client.CurrentRoom()->emptyRoomTtl == 0 && b.client.CurrentRoom()->emptyRoomTtl == 0;
    }));
    EXPECT_TRUE(b.Has("room-props"));
    a.client.LeaveRoom();
    b.client.LeaveRoom();
    ASSERT_TRUE(f.Pump({&a, &b}, [&] { return a.Has("left") && b.Has("left"); }));
    EXPECT_FALSE(f.HasRoom("r"));

    // From 0 to a time: the empty room stays for it (and can be joined meanwhile), then goes.
    a.log.clear();
    ASSERT_TRUE(a.client.CreateRoom("s", {}));
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.InRoom(); }));
    ASSERT_TRUE(a.client.SetEmptyRoomTtl(1500));
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.client.CurrentRoom()->emptyRoomTtl == 1500; }));
    a.client.LeaveRoom();
    ASSERT_TRUE(f.Pump({&a}, [&] { return a.Has("left"); }));
    EXPECT_TRUE(f.HasRoom("s"));
    ASSERT_TRUE(f.Join(c, "cid", "s"));
    EXPECT_EQ(c.client.CurrentRoom()->emptyRoomTtl, 1500);
    c.client.LeaveRoom();
    ASSERT_TRUE(f.Pump({&c}, [&] { return c.Has("left"); }));
    EXPECT_TRUE(f.HasRoom("s"));
    ASSERT_TRUE(f.Pump({&c}, [&] { return !f.HasRoom("s"); }));
}
