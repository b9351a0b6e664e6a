// The pick-ups on one client: rarity names, complement weapons, display names, the boxes' counts, a local
// drop's taking and glide.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/KitCharacterTemplate.hpp"
#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "match/world/PickupItems.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using zk::DropWeaponController;

TEST(RarityNames, EachBandEndsWhereTheNextBegins) {
    const std::pair<int, const char*> cases[] = {
        {0, "Common"},    {4993, "Common"}, {4994, "Low Rare"}, {8139, "Low Rare"},  {8140, "Rare"},
        {9611, "Rare"},   {9612, "Epic"},   {9953, "Epic"},     {9954, "Legendary"}, {9984, "Legendary"},
        {9985, "Mythic"}, {9999, "Mythic"}, {10000, "Common"},  {-1, "Common"},      {42, "Common"}};
    for (const auto& [rarity, name] : cases)
        EXPECT_EQ(DropWeaponController::RarityNameNormalize(rarity), name) << rarity;
}

TEST(WeaponDropNames, ComplementsAndDisplayNames) {
    for (const char* asset : {"07", "18", "11", "13", "21"}) EXPECT_TRUE(DropWeaponController::IsComplement(asset));
    for (const char* asset : {"00", "19", "7"}) EXPECT_FALSE(DropWeaponController::IsComplement(asset));
    EXPECT_EQ(DropWeaponController::DisplayName("SX_00_AssaultRifle"), "AssaultRifle");
    EXPECT_EQ(DropWeaponController::DisplayName("S0_19_SniperRifle"), "SniperRifle");
    EXPECT_EQ(DropWeaponController::DisplayName("SX_12_SX_12_MiniGun"), "MiniGun");
}

TEST(DropData, TheLootReadsBackAndBadLootIsNamed) {
    const zk::drops::Loot loot{"07", "0042"};
    const auto data = zk::drops::Data(3, loot);
    EXPECT_EQ(zk::drops::SpawnIndex(data), 3);
    EXPECT_EQ(zk::drops::LootOf(data), loot);
    EXPECT_EQ(zk::drops::LootProblem(loot), "");
    EXPECT_FALSE(zk::drops::LootOf(zk::drops::Data(3)).has_value());
    EXPECT_NE(zk::drops::LootProblem({"20", "0042"}), "");
    EXPECT_NE(zk::drops::LootProblem({"7", "0042"}), "");
    EXPECT_NE(zk::drops::LootProblem({"07", "9999"}), "");
    EXPECT_NE(zk::drops::LootProblem({"07", "0000"}), "");
    EXPECT_NE(zk::drops::LootProblem({"07", "42"}), "");
}

TEST(Boxes, TheUpperBoundIsLeftOut) {
    for (int i = 0; i < 50; ++i) EXPECT_EQ(zk::Box::Next({1, 2}), 1);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(zk::Box::Next({2, 2}), 2);
    for (int i = 0; i < 200; ++i) {
        const int n = zk::Box::Next({1.9f, 4.7f});  // cut to 1 and 4
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 3);
    }
}

class LocalDrops : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
};

TEST_F(LocalDrops, AnAmmoBoxOpensItsDropsSideBySideAndADropGlidesToItsPicker) {
    auto ammo = std::make_shared<engine::TemplateAsset>("Drops/LocalAmmo", [](GameObject& root) {
        GameObject& model = GameObject::Create("Model", &root);
        model.SetActive(false);
        root.AddComponent<zk::DropAmmoController>().m_GoldModel = &model;
    });
    GameObject& boxObject = GameObject::Create("Box");
    boxObject.GetTransform().SetPosition({2, 0, 3});
    auto& box = boxObject.AddComponent<zk::AmmoBox>();
    box.m_DropAmmoTemplate = ammo;
    box.m_AmmoAmount = {3, 3};
    ASSERT_TRUE(box.Open());
    Frames(1);
    std::vector<zk::DropAmmoController*> drops = Engine().Scenes().FindObjectsOfType<zk::DropAmmoController>();
    ASSERT_EQ(drops.size(), 3u);
    for (std::size_t i = 0; i < drops.size(); ++i) {
        EXPECT_EQ(drops[i]->m_InteractableItemName, "Ammo");
        EXPECT_EQ(drops[i]->m_Description, "FULL AMMO");
        EXPECT_TRUE(drops[i]->m_GoldModel->ActiveSelf());
    }
    std::vector<float> xs;
    for (auto* d : drops) xs.push_back(d->GetTransform().Position().x);
    std::sort(xs.begin(), xs.end());
    EXPECT_FLOAT_EQ(xs[0], 2);
    EXPECT_FLOAT_EQ(xs[1], 2.75f);
    EXPECT_FLOAT_EQ(xs[2], 3.5f);

    // A kit character takes one: it is taken once and glides at 25 a second, then rides along.
    GameObject& picker = GameObject::Create("Picker");
    content::BuildKitCharacter(picker);
    picker.GetTransform().SetPosition({2, 0, 13});  // 10 away
    zk::DropAmmoController& drop = *drops[0];
    const engine::Vector3 from = drop.GetTransform().Position();
    EXPECT_TRUE(drop.Interact(picker));
    EXPECT_TRUE(drop.Interact(picker));
    EXPECT_TRUE(drop.m_Called);
    Frames(6);  // 0.1 s: 2.5 units
    EXPECT_NEAR((drop.GetTransform().Position() - from).Magnitude(), 2.5f, 0.05f);
    Seconds(1);
    EXPECT_TRUE(drop.m_FinishFirstAnimation);
    picker.GetTransform().SetPosition({5, 0, 5});
    Frames(1);
    EXPECT_LT((drop.GetTransform().Position() - (picker.GetTransform().Position() + drop.m_Offset)).Magnitude(), 0.5f);
    // The pick flag after 2 s on the picker, and the local drop's end after its pick animation.
    Seconds(zk::DropItem::kPickDelay + drop.m_PickAnimationLength + 0.2f);
    EXPECT_TRUE(Engine().Scenes().FindObjectsOfType<zk::DropAmmoController>().size() == 2u);
}

}  // namespace
