// The hero trigger between real room clients: the owner's press starts the ultimate, every other copy follows
// it once whatever its own charge, each copy ends once on its own timer, the charge and its progress, and the
// calls and presses that must start nothing.
#include <gtest/gtest.h>

#include "characters/ultimates/timed/TimedHeroUltimates.hpp"
#include "charultimates/UltimateSupport.hpp"
#include "engine/input/Input.hpp"

namespace {

using namespace ultimatetest;
using engine::rooms::RpcTarget;

constexpr const char* kKnight = "15";

class ThreeClientTriggerTest : public ThreeClientUltimateTest {
protected:
    void SetUp() override {
        ThreeClientUltimateTest::SetUp();
        Make("00", kKnight, "00");
    }
};

TEST_F(ThreeClientTriggerTest, TheOwnersStartIsFollowedOnceByEveryCopyWhateverItsChargeAndEachCopyEndsOnce) {
    zk::UltimateAttackHandler& owners = *TriggerOn(*b, bView);
    // A character is created ready.
    EXPECT_FLOAT_EQ(owners.GetChargeProgress(), 100);
    // The other copies charge on their own clocks; one of them has only just begun.
    TriggerOn(*a, bView)->charge = 0;
    TriggerOn(*c, bView)->charge = 5;

    ASSERT_TRUE(owners.HandleAttack(kKnight));
    ASSERT_TRUE(Until([&] { return RunningEverywhere(); }));
    // A second press while it runs does nothing.
    EXPECT_FALSE(owners.HandleAttack(kKnight));
    Settle();
    for (Player* p : Clients()) EXPECT_EQ(starts[p], 1) << p->userId;

    // The owner's progress falls with the time left.
    ASSERT_TRUE(Until([&] { return owners.GetChargeProgress() < 60; }));
    EXPECT_GT(owners.GetChargeProgress(), 0);
    EXPECT_FLOAT_EQ(owners.maxDuration, 6);

    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    // Each copy charges again from 0 (the copies end within a few frames of one another).
    for (Player* p : Clients()) EXPECT_LT(TriggerOn(*p, bView)->GetCharge(), 1) << p->userId;
    EXPECT_LT(owners.GetChargeProgress(), 5);
    Settle();
    for (Player* p : Clients()) {
        EXPECT_EQ(starts[p], 1) << p->userId;
        EXPECT_EQ(ends[p], 1) << p->userId;
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ThreeClientTriggerTest, TheUltimateInputStartsTheCharacterOnlyWhereItIsDriven) {
    // The presenter's press of the action: b's own character fires; nobody else's copy of it reads the input.
    zk::UltimateAttackHandler& owners = *TriggerOn(*b, bView);
    zk::CharacterManager& hub = *HubOn(*b, bView);
    ASSERT_TRUE(hub.m_PlayerInput);
    engine::InputSystem::Get().PressAction(zk::kUltimateCharacterInput);
    Frame();
    engine::InputSystem::Get().ReleaseAction(zk::kUltimateCharacterInput);
    ASSERT_TRUE(Until([&] { return RunningEverywhere(); }));
    Settle();
    EXPECT_TRUE(owners.executed);
    for (Player* p : Clients()) EXPECT_EQ(starts[p], 1) << p->userId;
    // The copies of b's character elsewhere never read the input (they would have refused to start).
    EXPECT_EQ(ErrorsWith("does not drive the character"), 0u);
}

TEST_F(ThreeClientTriggerTest, CallsAndPressesThatMayStartNothingAreOneLogLineEach) {
    engine::rooms::NetworkView& fromC = *ViewOn(*c, bView);
    engine::rooms::NetworkView& fromB = *ViewOn(*b, bView);
    struct Case {
        const char* what;
        std::function<void()> send;
        const char* logged;
    };
    const Case cases[] = {
        {"a client that does not drive the character",
         [&] { fromC.RPC(zk::kHandleAttackRPC, RpcTarget::Others, std::string(kKnight)); }, "only its controller"},
        {"an asset without an ultimate", [&] { fromB.RPC(zk::kHandleAttackRPC, RpcTarget::Others, std::string("99")); },
         "no ultimate for asset \"99\""},
        {"an argument of the wrong kind",
         [&] { fromB.RPC(zk::kHandleAttackRPC, RpcTarget::Others, static_cast<std::int32_t>(15)); },
         "not one asset code"},
        {"another client's copy pressed", [&] { TriggerOn(*a, bView)->HandleAttack(kKnight); },
         "does not drive the character"},
        {"the owner asking for an unknown ultimate", [&] { TriggerOn(*b, bView)->HandleAttack("21"); },
         "no ultimate for asset \"21\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::size_t before = ErrorsWith(test.logged);
        test.send();
        ASSERT_TRUE(Until([&] { return ErrorsWith(test.logged) > before; }));
        Settle(150);
        for (Player* p : Clients()) EXPECT_EQ(starts[p], 0) << p->userId;
    }

    // A dead character starts nothing, on its own copy or from a call.
    for (Player* p : Clients()) HubOn(*p, bView)->Death();
    const std::size_t before = ErrorsWith("the character is dead");
    EXPECT_FALSE(TriggerOn(*b, bView)->HandleAttack(kKnight));
    EXPECT_EQ(ErrorsWith("the character is dead"), before + 1);
    fromB.RPC(zk::kHandleAttackRPC, RpcTarget::Others, std::string(kKnight));
    ASSERT_TRUE(Until([&] { return ErrorsWith("the character is dead") == before + 3; }));
    Settle(150);
    for (Player* p : Clients()) EXPECT_EQ(starts[p], 0) << p->userId;
    // Still ready: a refused start costs no charge.
    EXPECT_TRUE(TriggerOn(*b, bView)->Ready());
}

}  // namespace
