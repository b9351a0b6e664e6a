// The prize collectors of the lobby counters: each takes its own id out of "pooled_prizes", flies a burst of
// icons into its counter and announces the prize.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/InventoryItem.hpp"
#include "shop/CollectorController.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using namespace zk::Zentrik;
using Pool = zk::SharedData<std::vector<InventoryItemPtr>>;

InventoryItemPtr Item(std::int32_t id, float amount) {
    return std::make_shared<InventoryItem>(id, "item", amount, 0, false);
}

class CollectorTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        token = CollectorController::OnPrizeCollected.Add([this](std::int32_t id) { collected.push_back(id); });
    }
    void TearDown() override {
        CollectorController::OnPrizeCollected.Remove(token);
        EngineFixture::TearDown();
    }

    // A collector of `prizeId` with a spawn area of 20 x 10 at (0, 0) and its counter at (10, 0).
    CollectorController& Collector(std::int32_t prizeId, int spawnAmount) {
        GameObject& object = GameObject::Create("Collector" + std::to_string(prizeId));
        object.SetActive(false);
        auto& collector = object.AddComponent<CollectorController>();
        GameObject& area = GameObject::Create("Area", &object);
        auto& rect = area.AddComponent<engine::RectTransform>();
        rect.SetSizeDelta({20, 10});
        engine::InstantiateOptions options;
        options.parent = &object;
        options.active = false;
        GameObject& icon = *engine::Templates::InstantiateFrom(
            "Icon", [](GameObject& root) { root.AddComponent<ItemCollectorController>(); }, options);
        target = &GameObject::Create("Counter");
        target->GetTransform().SetPosition({10, 0, 0});
        collector.m_SpawnArea = &rect;
        collector.m_ItemCollector = &icon;
        collector.m_ItemCollectorTarget = target;
        collector.m_SpawnAmount = spawnAmount;
        collector.m_PrizeId = prizeId;
        return collector;
    }

    std::vector<std::int32_t> collected;
    GameObject* target = nullptr;
    engine::EventToken token = 0;
};

TEST_F(CollectorTest, ACollectorTakesOnlyItsOwnIdAndAnnouncesItOnce) {
    Pool::Instance().Store(zk::SharedDataKeys::PooledPrizes,
                           std::make_shared<std::vector<InventoryItemPtr>>(
                               std::vector<InventoryItemPtr>{Item(1, 100), Item(2, 50), Item(1, 20)}));
    CollectorController& gems = Collector(1, 4);
    gems.GetGameObject().SetActive(true);
    Frames(2);
    EXPECT_EQ(collected, std::vector<std::int32_t>{1});
    EXPECT_EQ(gems.m_Pool.size(), 4u);
    auto left = Pool::Instance().GetStored(zk::SharedDataKeys::PooledPrizes);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ((*left)[0]->ItemId(), 2);

    // The next collector of id 2 leaves an empty list under the key; one of id 3 does nothing.
    Collector(2, 0).GetGameObject().SetActive(true);
    Collector(3, 2).GetGameObject().SetActive(true);
    Frames(2);
    EXPECT_EQ(collected, (std::vector<std::int32_t>{1, 2})) << "a burst of no icons is still announced";
    left = Pool::Instance().GetStored(zk::SharedDataKeys::PooledPrizes);
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->empty());
}

TEST_F(CollectorTest, IconsWaitASecondThenFlyAndLiveAtMostFiveSeconds) {
    Pool::Instance().Store(zk::SharedDataKeys::PooledPrizes,
                           std::make_shared<std::vector<InventoryItemPtr>>(std::vector<InventoryItemPtr>{Item(1, 1)}));
    CollectorController& gems = Collector(1, 3);
    target->GetTransform().SetPosition({5000, 0, 0});  // far away: never reached in 5 s
    gems.GetGameObject().SetActive(true);
    Frames(2);
    ASSERT_EQ(gems.m_Pool.size(), 3u);
    std::vector<engine::Vector3> start;
    for (const auto& icon : gems.m_Pool) start.push_back(icon->GetTransform().Position());
    Seconds(0.9f);
    for (std::size_t i = 0; i < start.size(); ++i) EXPECT_EQ(gems.m_Pool[i]->GetTransform().Position().x, start[i].x);
    Seconds(0.5f);
    for (std::size_t i = 0; i < start.size(); ++i) EXPECT_GT(gems.m_Pool[i]->GetTransform().Position().x, start[i].x);
    Seconds(4.0f);
    for (const auto& icon : gems.m_Pool) EXPECT_FALSE(static_cast<bool>(icon)) << "an icon outlived its 5 s";
}

}  // namespace
