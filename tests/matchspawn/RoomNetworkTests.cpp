// Networked creation from addressable templates between two real room clients: the creator goes through
// RoomNetwork, the receiver through the match scene's network object pool and the asset caches. A
// receiver whose copy cannot be made still resumes its room messages; a creator whose template fails gets
// no object and sends nothing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "characters/spawn/NetworkObjectPool.hpp"
#include "engine/assets/Addressables.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/ResourcesCache.hpp"
#include "match/RoomNetwork.hpp"
#include "rooms/NetworkTestSupport.hpp"

using namespace nettest;

namespace {

class RoomNetworkCreation : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        ASSERT_TRUE(Create(a, "ann"));
        ASSERT_TRUE(Join(b, "bob"));
        ASSERT_TRUE(Together({&a, &b}));
        GameObject& caches = GameObject::Create("Caches");
        caches.AddComponent<zk::AddressablesCache>();
        caches.AddComponent<zk::ResourcesCache>();
        // The receiver's pool: templates through the addressable cache.
        GameObject& g = GameObject::Create("Pool");
        g.SetActive(false);
        poolB = &g.AddComponent<zk::NetworkObjectPool>();
        poolB->m_Client = &b.client;
        g.SetActive(true);
        // Only "Crate" is addressable content.
        engine::AssetCatalogue catalogue;
        catalogue.AddTemplate("Crate", [](GameObject& root) {
            root.AddComponent<NetworkView>();
            root.AddComponent<Spawned>();
        });
        engine::Addressables::SetCatalogue(std::move(catalogue));
        zk::RoomNetwork::SetClient(&a.client);
    }
    void TearDown() override {
        zk::RoomNetwork::SetClient(nullptr);
        a.client.Network().SetTemplatePool(nullptr);
        NetFixture::TearDown();
    }

    bool Done(const Task<Ref<GameObject>>& task) {
        return Pump({&a, &b}, [&] { return task.IsCompleted(); });
    }

    TestClient a, b;
    GatedPool poolA;  // the creator's: the engine's templates, "Bot" among them
    zk::NetworkObjectPool* poolB = nullptr;
};

TEST_F(RoomNetworkCreation, AReceiverWhoseCopyCannotBeMadeStillHandlesTheMessagesAfterIt) {
    poolA.gated = false;
    a.client.Network().SetTemplatePool(&poolA);
    // "Bot" is no addressable content: the receiver's load fails.
    Task<Ref<GameObject>> bot = zk::RoomNetwork::InstantiateAsync("Bot", {1, 0, 0}, {}, 0, {RoomValue{"x"}});
    ASSERT_TRUE(Done(bot));
    ASSERT_TRUE(bot.Result());
    ASSERT_TRUE(a.client.RaiseEvent(7, RoomValue{"after the bot"}));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.events.size() == 1; }));
    EXPECT_TRUE(b.client.IsMessageQueueRunning());
    EXPECT_TRUE(Logged("asynchronous creation of 'Bot' from actor 1 failed"));
    EXPECT_EQ(CopyOf(b, 1001), nullptr);

    // A creation the receiver can make, after the failed one, arrives as usual.
    Task<Ref<GameObject>> crate = zk::RoomNetwork::InstantiateAsync("Crate", {2, 0, 0}, {}, 0, {});
    ASSERT_TRUE(Done(crate));
    ASSERT_TRUE(crate.Result());
    const int crateView = crate.Result()->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Pump({&a, &b}, [&] { return CopyOf(b, crateView) != nullptr; }));
    EXPECT_TRUE(CopyOf(b, crateView)->ActiveSelf());
    EXPECT_TRUE(b.client.IsMessageQueueRunning());
}

TEST_F(RoomNetworkCreation, ACreatorWhoseTemplateFailsGetsNoObjectAndSendsNothing) {
    a.client.Network().SetTemplatePool(&poolA);
    Task<Ref<GameObject>> creating = zk::RoomNetwork::InstantiateAsync("Bot", {}, {}, 0, {});
    ASSERT_TRUE(Pump({&a, &b}, [&] { return poolA.PendingCount() == 1; }));
    poolA.Fail(std::make_exception_ptr(std::runtime_error("bundle 'Bot' is missing")));
    ASSERT_TRUE(Done(creating));
    ASSERT_TRUE(creating.IsCompletedSuccessfully());
    EXPECT_FALSE(creating.Result());
    EXPECT_TRUE(Logged("networked creation of 'Bot' failed: bundle 'Bot' is missing"));
    PumpFor({&a, &b}, std::chrono::milliseconds(100));
    EXPECT_EQ(b.client.Network().ViewCount(), 0u);
    EXPECT_TRUE(b.client.IsMessageQueueRunning());
}

TEST_F(RoomNetworkCreation, ARoomObjectFromAClientThatIsNotTheMasterIsNoObjectAndNothingIsSent) {
    zk::RoomNetwork::SetClient(&b.client);
    b.client.Network().SetTemplatePool(&poolA);
    Task<Ref<GameObject>> creating = zk::RoomNetwork::InstantiateRoomObjectAsync("Crate", {}, {}, 0, {});
    ASSERT_TRUE(Done(creating));
    EXPECT_FALSE(creating.Result());
    EXPECT_EQ(poolA.asyncRequests, 0);
    PumpFor({&a, &b}, std::chrono::milliseconds(100));
    EXPECT_EQ(a.client.Network().ViewCount(), 0u);
    b.client.Network().SetTemplatePool(poolB);
}

}  // namespace
