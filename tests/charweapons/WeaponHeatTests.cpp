// The heat of a gun fired too long (WarmableWeapon) on a character's weapon, shot by shot as the use ability
// tells the character, and cooling on the engine's clock once the trigger is let go.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characters/weapons/WarmableWeapon.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/items/ItemDefinition.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "support/EngineFixture.hpp"

namespace {

namespace kit = engine::kit;
using engine::GameObject;

class WeaponHeatTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        character = &GameObject::Create("Hero");
        GameObject& weapon = GameObject::Create("HMG", character);
        weapon.SetActive(false);
        gun = &weapon.AddComponent<kit::ShootableWeapon>();
        gun->m_ItemDefinition = std::make_shared<kit::ItemDefinition>();
        gun->m_IsHeatable = true;
        gun->m_UseRate = 0.1f;
        heat = &weapon.AddComponent<zk::WarmableWeapon>();
        heat->shootableWeapon = gun;
        heat->character = character;
        weapon.SetActive(true);
        token = engine::EventBus::Register<float, float>(character, zk::WarmableWeapon::kHeatEvent,
                                                         [this](float shots, float) { shown.push_back(shots); });
    }
    void TearDown() override {
        engine::EventBus::Unregister(token);
        EngineFixture::TearDown();
    }
    void Trigger(bool held) {
        engine::EventBus::Execute<kit::UsableItem*, bool>(character, kit::events::OnItemStartUse.name, gun, held);
    }
    void Shots(int n) {
        for (int i = 0; i < n; ++i)
            engine::EventBus::Execute<kit::UsableItem*>(character, kit::events::OnUseAbilityUsedItem.name, gun);
    }
    // Seconds from now until the weapon is no longer heated; -1 when it stays heated for `limit`.
    float SecondsUntilCool(float limit) {
        float t = 0;
        while (gun->m_IsHeated && t < limit) {
            Frames(1);
            t += kFrame;
        }
        return gun->m_IsHeated ? -1 : t;
    }

    GameObject* character = nullptr;
    kit::ShootableWeapon* gun = nullptr;
    zk::WarmableWeapon* heat = nullptr;
    std::vector<float> shown;
    engine::EventToken token = 0;
};

TEST_F(WeaponHeatTest, AHundredShotsHeatTheGunWhichWaitsThreeSecondsThenCoolsAndFiresBelowHalf) {
    Trigger(true);
    Shots(99);
    EXPECT_FALSE(gun->m_IsHeated);
    Shots(1);
    EXPECT_TRUE(gun->m_IsHeated);
    EXPECT_NEAR(gun->m_UseRate, zk::WarmableWeapon::kHeatedUseRate, 1e-5f);
    EXPECT_FLOAT_EQ(heat->HeatProgress(), 2.0f);
    Shots(5);  // past the maximum: held at it
    EXPECT_EQ(heat->Shoots(), 100.0f);
    EXPECT_EQ(shown.back(), 100.0f);
    // Held, nothing cools.
    Seconds(5);
    EXPECT_EQ(heat->Shoots(), 100.0f);

    Trigger(false);
    Seconds(2.9f);
    EXPECT_EQ(heat->Shoots(), 100.0f);  // the wait before cooling from high heat
    // Then linear over 10 s: below half about 5.05 s later, 8.05 s after the release.
    const float cooled = SecondsUntilCool(10);
    EXPECT_NEAR(2.9f + cooled, 8.05f, 0.1f);
    EXPECT_LT(heat->Shoots(), zk::WarmableWeapon::kUsableBelow);
    Seconds(6);
    EXPECT_EQ(heat->Shoots(), 0.0f);
}

TEST_F(WeaponHeatTest, HalfHeatCoolsWithoutTheWaitAndTheUseRateFollowsTheHeatGeometrically) {
    Trigger(true);
    Shots(50);
    EXPECT_NEAR(gun->m_UseRate, 0.1f * std::sqrt(5.0f), 1e-4f);  // halfway from 0.1 s to 0.5 s, geometrically
    EXPECT_FALSE(gun->m_IsHeated);
    Trigger(false);
    Seconds(2.5f);
    EXPECT_NEAR(heat->Shoots(), 25.0f, 1.0f);  // no wait: half of it gone in half of its 5.05 s
    Seconds(2.7f);
    EXPECT_EQ(heat->Shoots(), 0.0f);
}

TEST_F(WeaponHeatTest, AnUnwarmableGunGathersNoHeatButCoolsWhatItHadAndDisablingResetsIt) {
    Trigger(true);
    Shots(20);
    const float rate = gun->m_UseRate;
    heat->Unwarmable();
    Shots(30);
    EXPECT_EQ(heat->Shoots(), 20.0f);
    EXPECT_EQ(gun->m_UseRate, rate);
    Trigger(false);
    Seconds(3);
    EXPECT_EQ(heat->Shoots(), 0.0f);
    heat->Warmable();
    Trigger(true);
    Shots(100);
    ASSERT_TRUE(gun->m_IsHeated);
    heat->SetEnabled(false);
    EXPECT_EQ(heat->Shoots(), 0.0f);
    EXPECT_FALSE(gun->m_IsHeated);
    EXPECT_FLOAT_EQ(gun->m_UseRate, 0.1f);
    // No longer listening: shots count nothing.
    Shots(10);
    EXPECT_EQ(heat->Shoots(), 0.0f);
}

}  // namespace
