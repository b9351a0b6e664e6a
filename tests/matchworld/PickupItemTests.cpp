// The pick-ups on one client: rarity names, complement weapons, display names, the boxes' counts, a local
// drop's taking and glide.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/KitCharacterTemplate.hpp"
#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "engine/render/Renderer.hpp"
#include "framework/GameAudioManager.hpp"
#include "framework/PlayClip.hpp"
#include "match/world/ConsumedAnimations.hpp"
#include "match/world/PickupItems.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;

// Whether the manager's pooled source of that key plays.
bool Playing(const zk::GameAudioManager& manager, const std::string& key) {
    // Looks the key up without adding it, and an entry whose source is empty counts as not
    // playing.
    auto found = manager.m_AudioSources2.find(key);
    return found != manager.m_AudioSources2.end() && found->second && found->second->IsPlaying();
}
using zk::DropWeaponController;

// Each band is tested at both of its ends, for example 8139 as the last "Low Rare" and 8140 as the
// first "Rare". Values outside 0 to 9999, here -1 and 10000, fall back to "Common".
TEST(RarityNames, EachBandEndsWhereTheNextBegins) {
    const std::pair<int, const char*> cases[] = {
        {0, "Common"},    {4993, "Common"}, {4994, "Low Rare"}, {8139, "Low Rare"},  {8140, "Rare"},
        {9611, "Rare"},   {9612, "Epic"},   {9953, "Epic"},     {9954, "Legendary"}, {9984, "Legendary"},
        {9985, "Mythic"}, {9999, "Mythic"}, {10000, "Common"},  {-1, "Common"},      {42, "Common"}};
    for (const auto& [rarity, name] : cases)
        EXPECT_EQ(DropWeaponController::RarityNameNormalize(rarity), name) << rarity;
}

TEST(WeaponDropNames, ComplementsAndDisplayNames) {
    // The number is compared as two-digit text, so "07" is a complement while "7" is not.
    for (const char* asset : {"07", "18", "11", "13", "21"}) EXPECT_TRUE(DropWeaponController::IsComplement(asset));
    for (const char* asset : {"00", "19", "7"}) EXPECT_FALSE(DropWeaponController::IsComplement(asset));
    EXPECT_EQ(DropWeaponController::DisplayName("SX_00_AssaultRifle"), "AssaultRifle");
    EXPECT_EQ(DropWeaponController::DisplayName("S0_19_SniperRifle"), "SniperRifle");
    // The prefix can stand in the name twice, and both have to go. Cutting only the first would
    // leave "SX_12_MiniGun".
    EXPECT_EQ(DropWeaponController::DisplayName("SX_12_SX_12_MiniGun"), "MiniGun");
}

TEST(DropData, TheLootReadsBackAndBadLootIsNamed) {
    const zk::drops::Loot loot{"07", "0042"};
    // The spawn index and the loot travel in the same data and are read back separately. Data made
    // from the index alone has no loot, which reads back as no value and not as an empty pair.
    const auto data = zk::drops::Data(3, loot);
    EXPECT_EQ(zk::drops::SpawnIndex(data), 3);
    EXPECT_EQ(zk::drops::LootOf(data), loot);
    EXPECT_EQ(zk::drops::LootProblem(loot), "");
    EXPECT_FALSE(zk::drops::LootOf(zk::drops::Data(3)).has_value());
    // Each bad pair changes one field of the good one. The asset fails as "20" and as the single
    // digit "7"; the rarity fails at "9999", at "0000" and when it is not padded to four digits.
    EXPECT_NE(zk::drops::LootProblem({"20", "0042"}), "");
    EXPECT_NE(zk::drops::LootProblem({"7", "0042"}), "");
    EXPECT_NE(zk::drops::LootProblem({"07", "9999"}), "");
    EXPECT_NE(zk::drops::LootProblem({"07", "0000"}), "");
    EXPECT_NE(zk::drops::LootProblem({"07", "42"}), "");
}

TEST(Boxes, TheUpperBoundIsLeftOut) {
    // The draw is random, so it is repeated: a bound wrongly included would show up within the
    // tries.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(zk::Box::Next({1, 2}), 1);
    // Equal bounds leave nothing between them, and the lower one is given. A box set to {2, 2}
    // therefore holds exactly 2.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(zk::Box::Next({2, 2}), 2);
    for (int i = 0; i < 200; ++i) {
        const int n = zk::Box::Next({1.9f, 4.7f});  // cut to 1 and 4
        EXPECT_GE(n, 1);
        // The upper bound is cut to 4 and then left out, so 3 is the highest count.
        EXPECT_LE(n, 3);
    }
}

// An empty scene for drops that are made without a room or a network.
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
        // The gold model starts hidden, so finding it active later shows that the drop itself
        // switched it on.
        model.SetActive(false);
        root.AddComponent<zk::DropAmmoController>().m_GoldModel = &model;
    });
    GameObject& boxObject = GameObject::Create("Box");
    boxObject.GetTransform().SetPosition({2, 0, 3});
    auto& box = boxObject.AddComponent<zk::AmmoBox>();
    box.m_DropAmmoTemplate = ammo;
    // Equal bounds make the amount certain, so exactly 3 drops can be expected.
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
    // Sorted first, because the search promises no order among the drops.
    std::sort(xs.begin(), xs.end());
    // The drops start at the box's own x of 2 and stand 0.75 apart: 2, 2.75 and 3.5.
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
    // A second take is accepted too, but must not start the glide again or change its speed. The
    // distance checked below would show it.
    EXPECT_TRUE(drop.Interact(picker));
    EXPECT_TRUE(drop.m_Called);
    Frames(6);  // 0.1 s: 2.5 units
    EXPECT_NEAR((drop.GetTransform().Position() - from).Magnitude(), 2.5f, 0.05f);
    // 10 units at 25 a second take about 0.4 seconds, so the glide is over well within this one.
    Seconds(1);
    EXPECT_TRUE(drop.m_FinishFirstAnimation);
    // The picker moves after the glide has ended, and one frame has to be enough for the drop to
    // be beside it again, at its offset.
    picker.GetTransform().SetPosition({5, 0, 5});
    Frames(1);
    EXPECT_LT((drop.GetTransform().Position() - (picker.GetTransform().Position() + drop.m_Offset)).Magnitude(), 0.5f);
    // The pick flag after 2 s on the picker, and the local drop's end after its pick animation.
    Seconds(zk::DropItem::kPickDelay + drop.m_PickAnimationLength + 0.2f);
    // Two of the three are left: the one taken has been removed, and the others were not touched.
    EXPECT_TRUE(Engine().Scenes().FindObjectsOfType<zk::DropAmmoController>().size() == 2u);
}

// A character with one active and one disabled renderer, and the heal animation on a separate
// object. The animation therefore outlives the character when a test destroys it.
class HealEffect : public LocalDrops {
protected:
    void SetUp() override {
        LocalDrops::SetUp();
        GameObject& audio = GameObject::Create("Audio");
        audio.SetTag(zk::PlayClip::kManagerTag);
        sounds = &audio.AddComponent<zk::GameAudioManager>();
        character = &GameObject::Create("Hero");
        body = &GameObject::Create("Body", character).AddComponent<engine::MeshRenderer>();
        // One material to begin with, so the glow has to appear as the second and be gone again at
        // the end.
        body->SetSharedMaterials({skin});
        GameObject& hidden = GameObject::Create("Hidden", character);
        off = &hidden.AddComponent<engine::MeshRenderer>();
        off->SetEnabled(false);
        GameObject& holder = GameObject::Create("Drop");
        heal = &holder.AddComponent<zk::HealthConsumedInteractableAnimation>();
        heal->m_HealthMaterial = engine::Material::Create("HealGlow");
        // The tag is how Flash() recognises the effect among the character's children.
        heal->m_FlashEffect =
            std::make_shared<engine::TemplateAsset>("Effects/Flash", [](GameObject& root) { root.SetTag("Flash"); });
        heal->m_FlashEffectOffset = {0, 1, 0};
        // The source's key is made of this name and the character's, so for "Hero" the tests look
        // for "healHero".
        heal->m_AudioClip = {"heal", 1};
        heal->m_AnimationDuration = 0.5f;
    }
    // Searches the direct children only, and gives null once the effect has been removed.
    [[nodiscard]] GameObject* Flash() const {
        for (const auto& child : character->Children())
            if (child->CompareTag("Flash")) return child.get();
        return nullptr;
    }

    engine::MaterialPtr skin = engine::Material::Create("Skin");
    zk::GameAudioManager* sounds = nullptr;
    GameObject* character = nullptr;
    engine::MeshRenderer* body = nullptr;
    engine::MeshRenderer* off = nullptr;
    zk::HealthConsumedInteractableAnimation* heal = nullptr;
};

TEST_F(HealEffect, TheGlowRunsOverItsDurationOnTheActiveRenderersAndTheirMaterialsComeBack) {
    character->GetTransform().SetPosition({3, 0, 4});
    heal->StartAnimation(*character);
    ASSERT_EQ(body->SharedMaterials().size(), 2u);
    const engine::MaterialPtr glow = body->SharedMaterials()[1];
    EXPECT_NE(glow, heal->m_HealthMaterial);  // a copy of its own
    EXPECT_TRUE(off->SharedMaterials().empty());
    GameObject* flash = Flash();
    ASSERT_TRUE(flash);
    EXPECT_TRUE(flash->ActiveSelf());
    // The character's position plus the effect's offset: (3, 0, 4) + (0, 1, 0).
    EXPECT_EQ(flash->GetTransform().Position(), (engine::Vector3{3, 1, 4}));
    EXPECT_TRUE(Playing(*sounds, "healHero"));
    Seconds(0.25f);
    // The power rises from 0 to 1 over the duration, so 0.25 of 0.5 seconds gives one half.
    EXPECT_NEAR(glow->GetFloat(zk::HealthConsumedInteractableAnimation::kFresnelPower), 0.5f, 0.05f);
    // This makes 0.55 seconds in all, just past the duration of 0.5.
    Seconds(0.3f);
    EXPECT_TRUE(heal->m_Ended);
    EXPECT_EQ(body->SharedMaterials(), std::vector<engine::MaterialPtr>{skin});
    // The materials are back at once, but the effect's object needs a frame to leave the
    // character.
    Frames(1);
    EXPECT_EQ(Flash(), nullptr);

    // Again on the same character: the same copy, the power from 0 again.
    heal->StartAnimation(*character);
    EXPECT_EQ(body->SharedMaterials().size(), 2u);
    Frames(1);
    // Read through the pointer kept from the first run, so it also shows that the same copy is in
    // use. One frame of a sixtieth is about 0.03 of the duration.
    EXPECT_LT(glow->GetFloat(zk::HealthConsumedInteractableAnimation::kFresnelPower), 0.1f);
}

TEST_F(HealEffect, DisablingItMidwayEndsItAtOnceAndACharacterGoneLeavesNothingToRestore) {
    heal->StartAnimation(*character);
    Seconds(0.1f);
    // Only 0.1 of the 0.5 seconds have passed. The materials are checked without a frame in
    // between, so the disabling itself has to restore them.
    heal->SetEnabled(false);
    EXPECT_TRUE(heal->m_Ended);
    EXPECT_EQ(body->SharedMaterials(), std::vector<engine::MaterialPtr>{skin});
    Frames(1);
    EXPECT_EQ(Flash(), nullptr);

    heal->SetEnabled(true);
    heal->StartAnimation(*character);
    // Destroyed while the animation runs, so the animation must notice that its character is gone
    // before it restores any materials.
    engine::Destroy(character);
    Frames(1);
    Seconds(1);  // the end finds no character and does nothing
    EXPECT_TRUE(heal->m_Ended);
}

}  // namespace
