// A room-owned bot between two real room clients on loopback: each client has its copy of the bot and of its
// enemy, in a world of its own (client B's is 100 m to the side of client A's). Only the master client's copy
// is driven; the other copy's tree runs but does nothing.
#include <gtest/gtest.h>

#include <chrono>

#include "BotSupport.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/MoveTowards.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/nav/NavMesh.hpp"
#include "kit/KitFixture.hpp"
#include "rooms/NetworkTestSupport.hpp"

using namespace nettest;
using namespace bottest;
using kittest::ExpectNear;
using weapontest::Dummy;
using weapontest::HealthOf;

namespace {

class BotNetwork : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        Arena(160, 40, 50);
        ASSERT_TRUE(Create(a, "ann"));
        ASSERT_TRUE(Join(b, "bob"));
        ASSERT_TRUE(Together({&a, &b}));
    }

    // A client's copy of the room's bot, with an enemy in front of it in that client's world; what its own
    // abilities do is counted.
    struct Copy {
        Bot bot;
        GameObject* enemy = nullptr;
        int moves = 0;
        int pulls = 0;
    };
    void MakeCopy(Copy& copy, TestClient& c, float worldX) {
        copy.enemy = &Dummy("Enemy", {worldX, 0, 10});
        copy.bot =
            MakeBot("Bot", {worldX, 0, -10}, kit::DeathmatchBotTree(), 30, [&](content::KitCharacterParts& parts) {
                parts.view->SetClient(c.client);
                parts.view->SetViewId(kBot);
            });
        copy.bot.Ears().AddEnemy(copy.enemy);
        kit::Listen(&copy.bot.Object(), kit::events::OnCharacterAbilityActive,
                    [&copy](kit::Ability* ability, bool active) {
                        if (active && dynamic_cast<kit::MoveTowards*>(ability)) ++copy.moves;
                    });
        kit::Listen(&copy.bot.Object(), kit::events::OnUseAbilityStart, [&copy](bool start, kit::Use*) {
            if (start) ++copy.pulls;
        });
    }

    static constexpr int kBot = 7;  // a room view: the master client runs it
    TestClient a, b;
    Copy onA, onB;
};

TEST_F(BotNetwork, OnlyTheMasterClientsCopyOfARoomBotMovesAimsAndFires) {
    ASSERT_TRUE(a.client.IsMasterClient());
    MakeCopy(onA, a, 0);
    MakeCopy(onB, b, 100);
    const Vector3 startB = onB.bot.Position();
    ASSERT_TRUE(onA.bot.agent->Drives());
    ASSERT_FALSE(onB.bot.agent->Drives());

    ASSERT_TRUE(Pump({&a, &b}, [&] { return HealthOf(*onA.enemy) < 1000; }));
    PumpFor({&a, &b}, std::chrono::milliseconds(100));
    EXPECT_GT(onA.moves, 0);
    EXPECT_GT(onA.pulls, 0);
    EXPECT_EQ(onB.moves, 0);
    EXPECT_EQ(onB.pulls, 0);
    EXPECT_FALSE(onB.bot.Look().IsAiming());
    ExpectNear(onB.bot.Position(), startB, 0.01f);
    EXPECT_EQ(onB.bot.tree->ExecutionStatus(), ai::TaskStatus::Running);  // the tree runs there, idle
}

TEST_F(BotNetwork, WhenTheMasterClientLeavesTheNewMasterClientsCopyTakesOverAndTheOldOneStops) {
    MakeCopy(onA, a, 0);
    MakeCopy(onB, b, 100);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return onA.moves > 0; }));
    EXPECT_EQ(onB.moves, 0);

    a.client.LeaveRoom();
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.client.IsMasterClient(); }));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return HealthOf(*onB.enemy) < 1000; }));
    EXPECT_GT(onB.pulls, 0);
    const Vector3 leftAt = onA.bot.Position();
    const int pullsOnA = onA.pulls;
    PumpFor({&a, &b}, std::chrono::milliseconds(200));
    EXPECT_FALSE(onA.bot.agent->Drives());
    EXPECT_EQ(onA.pulls, pullsOnA);
    ExpectNear(onA.bot.Position(), leftAt, 0.01f);
}

}  // namespace
