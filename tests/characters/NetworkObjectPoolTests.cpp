// The match scene's network object pool between two real room clients on loopback: networked creations take
// their templates from the addressable and resources caches and their copies from the kit's object pool, and
// network destroys give them back there, on every client.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characters/spawn/NetworkObjectPool.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/ResourcesCache.hpp"
#include "rooms/NetworkTestSupport.hpp"

using namespace nettest;

namespace {

constexpr const char* kDrop = "Drops/AmmoBox";
constexpr const char* kHero = "SmartCharacter/SX/SX_00";

class NetworkPool : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        engine::AssetCatalogue catalogue;
        for (const char* key : {kDrop, kHero})
            catalogue.AddTemplate(key, [](GameObject& root) {
                root.AddComponent<NetworkView>();
                root.AddComponent<Spawned>();
            });
        catalogue.AddTemplate("Drops/Broken", [](GameObject& root) { root.AddComponent<Spawned>(); });
        engine::Addressables::SetCatalogue(std::move(catalogue));
        GameObject& caches = GameObject::Create("Caches");
        caches.AddComponent<zk::AddressablesCache>();
        caches.AddComponent<zk::ResourcesCache>();
        ASSERT_TRUE(Create(a, "ann"));
        ASSERT_TRUE(Join(b, "bob"));
        ASSERT_TRUE(Together({&a, &b}));
        poolA = &PoolFor(a);
        poolB = &PoolFor(b);
    }
    zk::NetworkObjectPool& PoolFor(TestClient& c) {
        GameObject& object = GameObject::Create("Network Object Pool " + std::to_string(&c == &a ? 1 : 2));
        object.SetActive(false);
        auto& pool = object.AddComponent<zk::NetworkObjectPool>();
        pool.m_Client = &c.client;
        pool.m_NeverPooled = {kHero};
        object.SetActive(true);
        return pool;
    }
    // A room object made by the master client, once Bob's client has its copy; `viewId` gets its view id.
    Ref<GameObject> CreateOnBoth(const std::string& key, int& viewId) {
        Task<Ref<GameObject>> creating = a.client.Network().InstantiateRoomObjectAsync(key, {1, 2, 3}, {});
        if (!Pump({&a, &b}, [&] { return creating.IsCompleted(); }) || !creating.IsCompletedSuccessfully()) return {};
        Ref<GameObject> made = creating.Result();
        if (!made) return {};
        viewId = made->GetComponent<NetworkView>()->ViewId();
        if (!Pump({&a, &b}, [&] { return CopyOf(b, viewId) != nullptr; })) return {};
        return made;
    }
    static std::size_t Waiting(const std::string& key) {
        return engine::kit::ObjectPool::Get().PooledCount(engine::kit::ObjectPool::AssetPoolKey(key));
    }

    TestClient a, b;
    zk::NetworkObjectPool* poolA = nullptr;
    zk::NetworkObjectPool* poolB = nullptr;
};

// A client may name any key in a creation: under the ultimates' prefix the pool takes only one of their
// templates. Ann's client creates with its default pool, as a forged client would; Bob's pool refuses it.
TEST_F(NetworkPool, AnotherClientsCreationUnderTheUltimatesPrefixIsTakenOnlyForOneOfTheirTemplates) {
    constexpr const char* kForged = "Ultimates/Forged";
    Engine().GetTemplates().Register(kForged, [](GameObject& root) {
        root.AddComponent<NetworkView>();
        root.AddComponent<Spawned>();
    });
    poolA->GetGameObject().SetActive(false);
    Ref<GameObject> made = a.client.Network().InstantiateRoomObject(kForged, {1, 2, 3}, {});
    ASSERT_TRUE(made);
    const int viewId = made->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Pump({&a, &b}, [&] { return Logged("'Ultimates/Forged' is not a template the ultimates make"); }));
    EXPECT_EQ(CopyOf(b, viewId), nullptr);
    EXPECT_TRUE(poolB->Instantiate(kForged, {}, {}) == nullptr);
}

TEST_F(NetworkPool, AnAddressableDropComesFromTheKitsPoolOnEveryClientAndGoesBackThereWhenDestroyed) {
    EXPECT_EQ(&a.client.Network().Pool(), poolA);
    EXPECT_EQ(&b.client.Network().Pool(), poolB);
    EXPECT_FALSE(poolA->ContainsTemplateAddressable(kDrop));

    int first = 0;
    Ref<GameObject> drop = CreateOnBoth(kDrop, first);
    ASSERT_TRUE(drop);
    GameObject* copy = CopyOf(b, first);
    EXPECT_TRUE(poolA->ContainsTemplateAddressable(kDrop));  // loaded once and cached for the process
    for (GameObject* g : {drop.Get(), copy}) {
        EXPECT_TRUE(engine::kit::ObjectPool::InstantiatedWithPool(g));
        EXPECT_TRUE(g->ActiveSelf());
        EXPECT_EQ(g->GetComponent<Spawned>()->calls, 1);
        EXPECT_EQ(g->GetTransform().Position(), (Vector3{1, 2, 3}));
    }

    ASSERT_TRUE(a.client.Network().Destroy(drop));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return Waiting(kDrop) == 2; }));  // both copies wait in the pool, asleep
    EXPECT_FALSE(drop->ActiveSelf());
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_FALSE(drop->IsDestroying());

    // The next drop reuses a waiting copy on each client, with the new view id, woken by the creation only.
    int second = 0;
    Ref<GameObject> next = CreateOnBoth(kDrop, second);
    ASSERT_TRUE(next);
    EXPECT_NE(second, first);
    EXPECT_TRUE(next.Get() == drop.Get() || next.Get() == copy);
    GameObject* nextCopy = CopyOf(b, second);
    EXPECT_TRUE(nextCopy == drop.Get() || nextCopy == copy);
    EXPECT_NE(nextCopy, next.Get());
    EXPECT_EQ(Waiting(kDrop), 0u);
    EXPECT_EQ(next->GetComponent<Spawned>()->calls, 2);
    EXPECT_EQ(CopyOf(a, first), nullptr);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NetworkPool, ANeverPooledKeyIsCopiedPlainlyAndDestroyedForGood) {
    int id = 0;
    Ref<GameObject> hero = CreateOnBoth(kHero, id);
    ASSERT_TRUE(hero);
    EXPECT_FALSE(engine::kit::ObjectPool::InstantiatedWithPool(hero.Get()));
    EXPECT_FALSE(engine::kit::ObjectPool::InstantiatedWithPool(CopyOf(b, id)));
    ASSERT_TRUE(a.client.Network().Destroy(hero));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return !hero && CopyOf(b, id) == nullptr; }));
    EXPECT_EQ(Waiting(kHero), 0u);
}

TEST_F(NetworkPool, AHandedOverTemplateServesSynchronousCreationsAndTheFirstHandedOverStays) {
    zk::AddressablesCache& cache = *zk::AddressablesCache::Instance();
    Task<zk::AddressablesCache::TemplatePtr> loading = cache.LoadTask(kDrop);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return loading.IsCompleted(); }));
    zk::AddressablesCache::TemplatePtr loaded = loading.Result();
    ASSERT_TRUE(loaded);

    // Asked for before it was handed over: the resources cache has nothing by that name yet.
    EXPECT_FALSE(a.client.Network().Instantiate(kDrop, {}, {}));
    EXPECT_TRUE(Logged("no template for 'Drops/AmmoBox'"));
    poolA->AddTemplateToCacheAddressable(kDrop, loaded);
    auto other = std::make_shared<engine::TemplateAsset>(kDrop, [](GameObject&) {});
    poolB->AddTemplateToCacheAddressable(kDrop, other);
    EXPECT_EQ(zk::ResourcesCache::Instance()->Load(kDrop), loaded);

    Ref<GameObject> drop = a.client.Network().InstantiateRoomObject(kDrop, {4, 0, 0}, {});
    ASSERT_TRUE(drop);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return CopyOf(b, drop->GetComponent<NetworkView>()->ViewId()) != nullptr; }));
    EXPECT_TRUE(engine::kit::ObjectPool::InstantiatedWithPool(drop.Get()));
}

TEST_F(NetworkPool, ATemplateThatFailsToLoadFaultsTheCreationAndADisabledPoolHandsTheDefaultBack) {
    Task<Ref<GameObject>> creating = a.client.Network().InstantiateRoomObjectAsync("Drops/NoSuchDrop", {}, {});
    ASSERT_TRUE(Pump({&a, &b}, [&] { return creating.IsCompleted(); }));
    EXPECT_TRUE(creating.IsFaulted());
    EXPECT_TRUE(creating.Exception());
    PumpFor({&a, &b}, std::chrono::milliseconds(100));
    EXPECT_EQ(b.client.Network().ViewCount(), 0u);  // nothing was sent

    poolA->SetEnabled(false);
    EXPECT_NE(&a.client.Network().Pool(), poolA);
    EXPECT_EQ(&b.client.Network().Pool(), poolB);
    poolA->SetEnabled(true);
    EXPECT_EQ(&a.client.Network().Pool(), poolA);
}

}  // namespace
