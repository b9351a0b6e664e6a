// The server's damage and heals on every client's copy of a character, over real room clients: the copy that
// drives the character (the player's own client, the master client a for a bot) applies what the server says
// and mirrors it; every other copy takes the mirror, once. Remote calls count only from that client; spawn
// protection hides hits; a new master client wakes only its bots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "characters/hub/CharacterHealthHandler.hpp"
#include "characters/hub/CharacterImpactHandler.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "engine/EventBus.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/PayloadValues.hpp"
#include "matchchars/MatchCharacterSupport.hpp"

namespace {

using namespace matchtest;
using engine::GameObject;
using engine::rooms::RpcTarget;
using zk::CharacterManager;

class DamageTest : public CharacterMatchFixture {
protected:
    // Until the copy on this client may be hit (its spawn protection is over there).
    bool Impactable(Player& p, int viewId) {
        return Run([&] { return HubOn(p, viewId)->GetComponent<zk::CharacterImpactHandler>()->IsImpactable(); });
    }
    // The shooter's client sees its weapon hit the victim's critical point.
    static void Hit(Player& shooterClient, int victim, int shooter, engine::Vector3 point) {
        engine::kit::RaiseHitscanImpact(*ViewOn(shooterClient, victim), *ViewOn(shooterClient, shooter), point,
                                        {0, 0, 1});
    }
    static void HitCritical(Player& shooterClient, int victim, int shooter) {
        Hit(shooterClient, victim, shooter, HubOn(shooterClient, victim)->CriticalPoint()->Position());
    }
    // A bot that stands still and does not fire, so that only the test's hits count.
    static void Still(Player& master, int bot) {
        HubOn(master, bot)->GetComponent<engine::ai::BehaviorTree>()->SetEnabled(false);
    }
    // Every client's copy shows these vitals.
    void ExpectOnEveryCopy(int viewId, const zk::Character& expected) {
        for (Player* p : Clients()) {
            SCOPED_TRACE(p == a.get() ? "a" : p == b.get() ? "b" : "c");
            const zk::CharacterPtr& record = HubOn(*p, viewId)->Character();
            EXPECT_FLOAT_EQ(record->Health(), expected.Health());
            EXPECT_FLOAT_EQ(record->Shield(), expected.Shield());
        }
    }
};

class ThreeClientDamageTest : public DamageTest {
protected:
    bool ThreeClients() const override { return true; }
};

TEST_F(ThreeClientDamageTest, EachDamageAndHealOfAPlayerOrABotIsAppliedOnceOnEveryCopy) {
    ASSERT_EQ(bots.size(), 1u);
    const int bot = Create(*a, Creation(*a, bots[0]), {0, 0, 10});
    const int aView = Create(*a, Creation(*a, a->userId), {5, 0, 0});
    const int bView = Create(*b, Creation(*b, b->userId));
    ASSERT_TRUE(bot && aView && bView);
    Still(*a, bot);
    ASSERT_TRUE(OnEveryClient(bot) && OnEveryClient(aView) && OnEveryClient(bView));
    ASSERT_TRUE(Impactable(*b, bot) && Impactable(*b, aView));

    // b hits a's player, then the bot: each damage once on each of the three copies.
    struct Victim {
        int view;
        const char* what;
    };
    for (const Victim& victim : {Victim{aView, "a's player"}, Victim{bot, "the bot"}}) {
        SCOPED_TRACE(victim.what);
        zk::Character expected = *HubOn(*a, victim.view)->Character();
        const std::size_t before = a->Count(S2C::PlayerDamaged);
        HitCritical(*b, victim.view, bView);
        ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) == before + 1; }));
        const RoomArray damage = a->Last(S2C::PlayerDamaged);
        expected.Damage(zk::payload::FloatAt(damage, 0));
        RunFor(200);  // long enough for a second application, were there one
        ExpectOnEveryCopy(victim.view, expected);
        // The driving copy shows the server's texts; the mirrors carry none.
        EXPECT_EQ(HubOn(*a, victim.view)->Character()->FormattedShield(), zk::payload::StringAt(damage, 8));
        EXPECT_EQ(HubOn(*c, victim.view)->Character()->FormattedShield(), "");
        clock.Advance(1.0);
    }

    // The server heals a's player (a's own pick-up) and the bot (the master's): once on each copy.
    for (const Victim& healed : {Victim{aView, "a's player"}, Victim{bot, "the bot"}}) {
        SCOPED_TRACE(healed.what);
        zk::Character expected = *HubOn(*a, healed.view)->Character();
        std::size_t heardHere = 0;
        const engine::EventToken token =
            engine::EventBus::Register(&HubOn(*b, healed.view)->CharacterObject(), "OnCharacterHeal",
                                       [&](const std::string&, std::int32_t, float, float) { ++heardHere; });
        const std::size_t before = a->Count(S2C::PlayerHealed);
        a->Send(zk::HealPlayer(expected.UserId()));
        ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerHealed) == before + 1; }));
        const RoomArray heal = a->Last(S2C::PlayerHealed);
        ASSERT_GT(zk::payload::FloatAt(heal, 1) + zk::payload::FloatAt(heal, 2), 0.0f);
        expected.Heal(zk::payload::FloatAt(heal, 1), zk::payload::FloatAt(heal, 2));
        RunFor(200);
        ExpectOnEveryCopy(healed.view, expected);
        EXPECT_EQ(heardHere, 0u);  // a mirror raises nothing
        engine::EventBus::Unregister(token);
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(DamageTest, ServerDamageWhoseAttackerIsGoneStillLowersHealthAndIsMirroredWithoutAttacker) {
    const int aView = Create(*a, Creation(*a, a->userId));
    const int bView = Create(*b, Creation(*b, b->userId), {5, 0, 0});
    ASSERT_TRUE(OnEveryClient(aView) && OnEveryClient(bView));
    ASSERT_TRUE(Impactable(*b, aView));
    // What b's copy of a's character is told, and what a's own copy raises.
    std::vector<std::int32_t> mirroredAttackers;
    ViewOn(*b, aView)->AddRpc("OnCharacterDamageRPC", *HubOn(*b, aView),
                              [&](const RoomArray& args, const engine::rooms::NetworkMessageInfo&) {
                                  if (args.size() == 5 && args[2].Get<std::int32_t>())
                                      mirroredAttackers.push_back(*args[2].Get<std::int32_t>());
                              });
    std::vector<GameObject*> raisedAttackers;
    const engine::EventToken token = engine::EventBus::Register(
        &HubOn(*a, aView)->CharacterObject(), "OnCharacterDamage",
        [&](float, GameObject* attacker, GameObject*) { raisedAttackers.push_back(attacker); });
    zk::Character expected = *HubOn(*a, aView)->Character();

    // b's hit reaches the server; by the time its damage comes back, b's character is no longer known here.
    HitCritical(*b, aView, bView);
    zk::NetworkSpawner::PlayerHashPool.erase(HubOn(*b, bView)->Character()->HashedUserId());
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) == 1 && mirroredAttackers.size() == 1; }));
    const RoomArray damage = a->Last(S2C::PlayerDamaged);
    expected.Damage(zk::payload::FloatAt(damage, 0));
    ASSERT_GT(zk::payload::FloatAt(damage, 0), 0.0f);
    RunFor(100);
    ExpectOnEveryCopy(aView, expected);
    EXPECT_EQ(HubOn(*a, aView)->Character()->FormattedHealth(), zk::payload::StringAt(damage, 7));
    EXPECT_EQ(HubOn(*a, aView)->Character()->FormattedShield(), zk::payload::StringAt(damage, 8));
    EXPECT_EQ(mirroredAttackers, std::vector<std::int32_t>{-1});
    EXPECT_EQ(raisedAttackers, std::vector<GameObject*>{nullptr});
    engine::EventBus::Unregister(token);
}

TEST_F(DamageTest, RemoteCallsOnACharacterCountOnlyFromItsDriverAndOnlyWithSoundArguments) {
    const int bot = Create(*a, Creation(*a, bots[0]), {0, 0, 10});
    const int aView = Create(*a, Creation(*a, a->userId));
    const int bView = Create(*b, Creation(*b, b->userId), {5, 0, 0});
    Still(*a, bot);
    ASSERT_TRUE(OnEveryClient(bot) && OnEveryClient(aView) && OnEveryClient(bView));
    ASSERT_TRUE(Impactable(*a, bView) && Impactable(*b, aView) && Impactable(*b, bot));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using I = std::int32_t;

    struct Case {
        const char* what;
        Player* sender;
        Player* receiver;
        int view;
        const char* method;
        RoomArray args;
        const char* error;  // the error line the receiver logs
    };
    const std::string none;
    const std::vector<Case> cases{
        {"damage of a's player from b",
         b.get(),
         a.get(),
         aView,
         "OnCharacterDamageRPC",
         {RoomValue{30.0f}, RoomValue{I(aView)}, RoomValue{I(-1)}, RoomValue{none}, RoomValue{none}},
         "refused"},
        {"damage of the master's bot from b",
         b.get(),
         a.get(),
         bot,
         "OnCharacterDamageRPC",
         {RoomValue{30.0f}, RoomValue{I(bot)}, RoomValue{I(bView)}, RoomValue{none}, RoomValue{none}},
         "refused"},
        {"heal of a's player from b",
         b.get(),
         a.get(),
         aView,
         "OnCharacterHealRPC",
         {RoomValue{30.0f}, RoomValue{30.0f}, RoomValue{I(aView)}},
         "refused"},
        {"protection of a's player from b", b.get(), a.get(), aView, "UnimpactableRPC", {}, "refused"},
        {"a damage that is not a number",
         a.get(),
         b.get(),
         aView,
         "OnCharacterDamageRPC",
         {RoomValue{nan}, RoomValue{I(aView)}, RoomValue{I(-1)}, RoomValue{none}, RoomValue{none}},
         "skipped"},
        {"a damage naming another victim",
         a.get(),
         b.get(),
         aView,
         "OnCharacterDamageRPC",
         {RoomValue{30.0f}, RoomValue{I(bView)}, RoomValue{I(-1)}, RoomValue{none}, RoomValue{none}},
         "skipped"},
        {"a damage of the wrong kinds",
         a.get(),
         b.get(),
         aView,
         "OnCharacterDamageRPC",
         {RoomValue{std::string("30")}, RoomValue{I(aView)}},
         "skipped"},
        {"an infinite heal",
         a.get(),
         b.get(),
         aView,
         "OnCharacterHealRPC",
         {RoomValue{inf}, RoomValue{0.0f}, RoomValue{I(aView)}},
         "skipped"},
    };
    // Damage a's player first, so that a heal would show.
    HitCritical(*b, aView, bView);
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) == 1; }));
    RunFor(100);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const zk::Character before = *HubOn(*test.receiver, test.view)->Character();
        const std::size_t errors = ErrorsWith(test.error);
        ASSERT_TRUE(ViewOn(*test.sender, test.view)->RpcWithArgs(test.method, RpcTarget::Others, test.args));
        ASSERT_TRUE(Run([&] { return ErrorsWith(test.error) > errors; }));
        RunFor(50);
        EXPECT_EQ(ErrorsWith(test.error), errors + 1) << Errors().back();
        const CharacterManager& hub = *HubOn(*test.receiver, test.view);
        EXPECT_FLOAT_EQ(hub.Character()->Health(), before.Health());
        EXPECT_FLOAT_EQ(hub.Character()->Shield(), before.Shield());
        EXPECT_TRUE(hub.GetComponent<zk::CharacterImpactHandler>()->IsImpactable());
    }

    // "HistcanFireRPC" has a receiver that does nothing: no error line, nothing changes.
    const std::size_t errors = Errors().size();
    const zk::Character before = *HubOn(*b, aView)->Character();
    ASSERT_TRUE(ViewOn(*a, aView)->RPC("HistcanFireRPC", RpcTarget::Others, 1.0f));
    RunFor(150);
    EXPECT_EQ(Errors().size(), errors) << Errors().back();
    EXPECT_FLOAT_EQ(HubOn(*b, aView)->Character()->Health(), before.Health());
    EXPECT_FLOAT_EQ(HubOn(*b, aView)->Character()->Shield(), before.Shield());
}

TEST_F(DamageTest, AHitDuringSpawnProtectionOrAtAPointThatIsNotFiniteIsNotReported) {
    const int aView = Create(*a, Creation(*a, a->userId));
    const int bView = Create(*b, Creation(*b, b->userId), {5, 0, 0});
    ASSERT_TRUE(OnEveryClient(aView) && OnEveryClient(bView));
    // a's arrival is a respawn: its protection reaches b's copy, and b's hits are not reported meanwhile.
    ASSERT_TRUE(Run([&] { return !HubOn(*b, aView)->GetComponent<zk::CharacterImpactHandler>()->IsImpactable(); }));
    HitCritical(*b, aView, bView);
    RunFor(150);
    EXPECT_EQ(a->Count(S2C::PlayerDamaged), 0u);
    // After its 4 s, a's client ends it on every copy.
    ASSERT_TRUE(Impactable(*b, aView));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::size_t errors = ErrorsWith("not finite");
    Hit(*b, aView, bView, {nan, 0, 0});
    EXPECT_EQ(ErrorsWith("not finite"), errors + 1);
    RunFor(150);
    EXPECT_EQ(a->Count(S2C::PlayerDamaged), 0u);
    HitCritical(*b, aView, bView);
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) == 1; }));
}

TEST_F(DamageTest, ANewMasterClientWakesItsBotsButNoPlayerAndKeepsAStop) {
    ASSERT_EQ(bots.size(), 2u);
    const int stoppedBot = Create(*a, Creation(*a, bots[0]), {0, 0, 10});
    const int playingBot = Create(*a, Creation(*a, bots[1]), {0, 0, -10});
    const int bView = Create(*b, Creation(*b, b->userId), {5, 0, 0});
    ASSERT_TRUE(OnEveryClient(stoppedBot) && OnEveryClient(playingBot) && OnEveryClient(bView));
    // A round restart stops b's own character and (as every copy of it is) the first bot.
    CharacterManager& own = *HubOn(*b, bView);
    own.Stop();
    HubOn(*b, stoppedBot)->Stop();
    EXPECT_FALSE(HubOn(*b, playingBot)->m_Locomotion->Enabled());

    ASSERT_TRUE(a->room.client.LeaveRoom());
    ASSERT_TRUE(Run([&] { return b->room.client.IsMasterClient(); }));
    ASSERT_TRUE(Run([&] { return HubOn(*b, playingBot)->m_Locomotion->Enabled(); }));
    const float botSpeed = 0.105f;
    EXPECT_FLOAT_EQ(HubOn(*b, playingBot)->m_Locomotion->MotorAcceleration().x, botSpeed);
    EXPECT_TRUE(HubOn(*b, playingBot)->GetComponent<engine::ai::BehaviorTree>()->Enabled());
    // The stopped bot runs its brain again but stays without acceleration; b's own character is left as it was.
    EXPECT_TRUE(HubOn(*b, stoppedBot)->m_Locomotion->Enabled());
    EXPECT_FLOAT_EQ(HubOn(*b, stoppedBot)->m_Locomotion->MotorAcceleration().x, 0.0f);
    EXPECT_TRUE(HubOn(*b, stoppedBot)->IsStopped());
    EXPECT_FLOAT_EQ(own.m_Locomotion->MotorAcceleration().x, 0.0f);
}

}  // namespace
