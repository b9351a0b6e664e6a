// The weapon ultimates over real room clients: the owner's start is mirrored once on every other copy, every
// copy ends (a sniper rifle's copies with the owner's end), the clip grows for a run and is capped at its size
// again at the end, and the buffs and debuffs of a run reach the right characters through the room server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/ultimates/weapon/WeaponUltimates.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "match/PayloadValues.hpp"
#include "ultweapons/UltimateSupport.hpp"

namespace {

using namespace ulttest;
using engine::kit::ShootableWeapon;

class WeaponUltimateTest : public UltimateFixture {};
class ThreeClientWeaponUltimateTest : public ThreeClientUltimateFixture {};

TEST_F(ThreeClientWeaponUltimateTest, TheOwnersStartIsMirroredOnceOnEveryCopyAndEveryCopyEnds) {
    const Cast cast = Characters();
    // The SMG's ultimate grows the clip of the weapon it changes: once per start on a copy.
    std::vector<int> sizes;
    for (Player* p : Clients()) {
        auto* smg = WeaponUltimate<zk::SMGUltimateAttack>(*p, cast.aView, "17");
        ASSERT_NE(smg, nullptr);
        smg->Config(HubOn(*p, cast.aView)->GetGameObject());
        ASSERT_NE(smg->Weapon(), nullptr);
        sizes.push_back(smg->Weapon()->m_ClipSize);
    }
    ASSERT_TRUE(WeaponTrigger(*a, cast.aView)->HandleAttack("17"));
    ASSERT_TRUE(Run([&] {
        for (Player* p : Clients())
            if (!WeaponTrigger(*p, cast.aView)->Executing()) return false;
        return true;
    }));
    RunFor(150);  // room for a second start, were there one
    for (std::size_t i = 0; i < Clients().size(); ++i) {
        SCOPED_TRACE(i);
        Player& p = *Clients()[i];
        EXPECT_EQ(WeaponUltimate<zk::SMGUltimateAttack>(p, cast.aView, "17")->Weapon()->m_ClipSize, sizes[i] + 5);
    }
    // Only the copy the player drives may start: the others ignore a start of their own.
    EXPECT_FALSE(WeaponTrigger(*b, cast.aView)->HandleAttack("17"));

    ASSERT_TRUE(Run([&] {
        for (Player* p : Clients())
            if (WeaponTrigger(*p, cast.aView)->Executing()) return false;
        return true;
    }));
    for (std::size_t i = 0; i < Clients().size(); ++i) {
        SCOPED_TRACE(i);
        Player& p = *Clients()[i];
        EXPECT_EQ(WeaponUltimate<zk::SMGUltimateAttack>(p, cast.aView, "17")->Weapon()->m_ClipSize, sizes[i]);
    }
    EXPECT_EQ(WeaponTrigger(*a, cast.aView)->GetCharge(), 0.0f);
}

// A run saves the clip when it starts; its end sets the size back and caps what the clip holds at it, so the
// rounds spent during the run stay spent and a second run starts from what is left.
TEST_F(WeaponUltimateTest, ClipGrowingRunsCapTheClipAtItsSizeAtTheEndOfEachRun) {
    const Cast cast = Characters();
    struct Case {
        const char* asset;
        int grownSize;   // of a clip of 40
        int grownHeld;   // holding 40
        int secondSize;  // of the second run, from 12 left
        int secondHeld;
    };
    const Case cases[] = {{"08", 80, 80, 80, 24}, {"13", 120, 120, 120, 36}, {"17", 45, 45, 45, 17}};
    zk::WeaponUltimateAttackHandler& trigger = *WeaponTrigger(*a, cast.aView);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        engine::GameObject& object = engine::GameObject::Create(std::string("Gun") + c.asset);
        auto& gun = object.AddComponent<ShootableWeapon>();
        gun.m_ClipSize = 40;
        gun.SetClipRemaining(40);
        auto* ultimate = dynamic_cast<zk::WeaponUltimateAttack*>(trigger.GetAttack(c.asset)->attack.Get());
        ultimate->shootableWeapon = &gun;
        for (int run = 0; run < 2; ++run) {
            trigger.charge = trigger.maxCharge;
            ASSERT_TRUE(trigger.HandleAttack(c.asset));
            EXPECT_EQ(gun.m_ClipSize, run == 0 ? c.grownSize : c.secondSize);
            EXPECT_EQ(gun.ClipRemaining(), run == 0 ? c.grownHeld : c.secondHeld);
            gun.SetClipRemaining(12);  // rounds spent during the run
            ASSERT_TRUE(Run([&] { return !trigger.Executing(); }));
            EXPECT_EQ(gun.m_ClipSize, 40);
            EXPECT_EQ(gun.ClipRemaining(), 12);
        }
        ultimate->shootableWeapon = {};
        engine::Destroy(&object);
    }
}

// A sniper rifle's run lasts until the owner's next hit; the copies on the other clients end with it, so the
// character's next weapon ultimate is mirrored there too.
TEST_F(WeaponUltimateTest, ASniperRiflesCopiesEndWithTheOwnersRunAndLaterUltimatesAreMirrored) {
    const Cast cast = Characters();
    ASSERT_TRUE(Impactable(*a, cast.bView));
    zk::WeaponUltimateAttackHandler& owner = *WeaponTrigger(*a, cast.aView);
    zk::WeaponUltimateAttackHandler& copy = *WeaponTrigger(*b, cast.aView);
    ASSERT_TRUE(owner.HandleAttack("19"));
    ASSERT_TRUE(Run([&] { return copy.Executing(); }));
    RunFor(500);
    EXPECT_TRUE(owner.Executing());  // no timer: it waits for the hit

    Hit(*a, cast.bView, cast.aView);
    EXPECT_FALSE(owner.Executing());
    ASSERT_TRUE(Run([&] { return !copy.Executing(); }));

    owner.charge = owner.maxCharge;
    ASSERT_TRUE(owner.HandleAttack("20"));
    ASSERT_TRUE(Run([&] { return copy.Executing(); }));
    EXPECT_TRUE(dynamic_cast<zk::TommyGunUltimateAttack*>(copy.Running()) != nullptr);
}

TEST_F(WeaponUltimateTest, OwnHitsChargeTheTriggerUpToTenAndHitsTakenDoNot) {
    const Cast cast = Characters();
    ASSERT_TRUE(Impactable(*a, cast.bView) && Impactable(*b, cast.aView));
    zk::WeaponUltimateAttackHandler& trigger = *WeaponTrigger(*a, cast.aView);
    trigger.charge = 0;
    EXPECT_EQ(trigger.GetChargeProgress(), 0.0f);
    for (int hit = 1; hit <= 12; ++hit) {
        Hit(*a, cast.bView, cast.aView);
        EXPECT_EQ(trigger.GetChargeProgress(), static_cast<float>(std::min(hit, 10) * 10));
    }
    trigger.charge = 3;
    Hit(*b, cast.aView, cast.bView);  // b's shot on a: a's trigger counts nothing
    EXPECT_EQ(trigger.GetCharge(), 3.0f);
    EXPECT_EQ(WeaponTrigger(*b, cast.bView)->GetCharge(), 10.0f);
}

// The ice gun's run debuffs each character its owner's shots land on; the server shows it on that player.
// The assault rifle's tells the server of its extra damage: a hit does 20 more while it runs.
TEST_F(WeaponUltimateTest, DebuffsAndExtraDamageOfARunReachTheCharactersThroughTheServer) {
    const Cast cast = Characters();
    ASSERT_TRUE(Impactable(*a, cast.bView));
    zk::WeaponUltimateAttackHandler& trigger = *WeaponTrigger(*a, cast.aView);

    ASSERT_TRUE(trigger.HandleAttack("10"));
    Hit(*a, cast.bView, cast.aView);
    ASSERT_TRUE(Run([&] { return Status(*b) == 3; }));
    EXPECT_EQ(Status(*a), 0);
    ASSERT_TRUE(Run([&] { return !trigger.Executing(); }));

    auto damageOfAHit = [&] {
        clock.Advance(1.0);
        const std::size_t before = a->Count(S2C::PlayerDamaged);
        Hit(*a, cast.bView, cast.aView);
        EXPECT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) == before + 1; }));
        return zk::payload::FloatAt(a->Last(S2C::PlayerDamaged), 0);
    };
    // A shield takes a whole hit alone, so the damage sent is the hit's whole amount both times.
    const float plain = damageOfAHit();
    trigger.charge = trigger.maxCharge;
    ASSERT_TRUE(trigger.HandleAttack("00"));
    const float boosted = damageOfAHit();
    EXPECT_NEAR(boosted - plain, 20.0f, 0.01f);
    ASSERT_TRUE(Run([&] { return !trigger.Executing(); }));
    EXPECT_NEAR(damageOfAHit(), plain, 0.01f);
}

// The electric gun's run leaves a sphere at each victim it hits; the end of the run takes them away.
TEST_F(WeaponUltimateTest, TheSpheresOfARunAreRemovedWhenItEnds) {
    const Cast cast = Characters();
    ASSERT_TRUE(Impactable(*a, cast.bView));
    zk::WeaponUltimateAttackHandler& trigger = *WeaponTrigger(*a, cast.aView);
    ASSERT_TRUE(trigger.HandleAttack("04"));
    auto* electric = WeaponUltimate<zk::ElectricGunUltimateAttack>(*a, cast.aView, "04");
    Hit(*a, cast.bView, cast.aView);
    Hit(*a, cast.bot, cast.aView);
    ASSERT_EQ(electric->MadeCount(), 2u);
    ASSERT_TRUE(Run([&] { return !trigger.Executing(); }));
    EXPECT_EQ(electric->MadeCount(), 0u);
}

TEST_F(WeaponUltimateTest, StartsFromAnotherClientForAnUnknownWeaponOrOfADeadCharacterAreRefused) {
    const Cast cast = Characters();
    zk::WeaponUltimateAttackHandler& copy = *WeaponTrigger(*b, cast.aView);
    // b's client calls on a's character: not its controller.
    ViewOn(*b, cast.aView)->RPC(zk::kHandleWeaponAttackRPC, engine::rooms::RpcTarget::All, std::string("17"));
    RunFor(200);
    EXPECT_FALSE(copy.Executing());
    EXPECT_FALSE(WeaponTrigger(*a, cast.aView)->Executing());
    EXPECT_GE(ErrorsWith("HandleWeaponAttackRPC"), 1u);

    zk::WeaponUltimateAttackHandler& owner = *WeaponTrigger(*a, cast.aView);
    EXPECT_FALSE(owner.HandleAttack("11"));  // the knife has none
    EXPECT_EQ(ErrorsWith("asset chain \"11\""), 1u);
    EXPECT_EQ(owner.GetCharge(), 10.0f);
    HubOn(*a, cast.aView)->Death();
    EXPECT_FALSE(owner.HandleAttack("17"));
    EXPECT_GE(ErrorsWith("is dead"), 1u);
    RunFor(200);
    EXPECT_FALSE(copy.Executing());
}

}  // namespace
