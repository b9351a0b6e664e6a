// The single-press hero ultimates between real room clients: what each copy shows and undoes, the buffs and
// heals the owner's run asks of the room server reaching the right character (a bot's its own), the clone and
// the zones made once per client and gone at the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "characters/projectiles/StickyBomb.hpp"
#include "characters/ultimates/timed/TimedHeroUltimates.hpp"
#include "charultimates/UltimateSupport.hpp"
#include "engine/SceneManager.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace {

using namespace ultimatetest;

// The objects of that name in the scene every client shares.
std::vector<GameObject*> Named(const std::string& name) {
    std::vector<GameObject*> found;
    for (engine::Transform* t : engine::Scenes().FindObjectsOfType<engine::Transform>())
        if (t->GetGameObject().Name() == name && !t->GetGameObject().IsDestroying())
            found.push_back(&t->GetGameObject());
    return found;
}

class TimedTest : public ThreeClientUltimateTest {
protected:
    // a's, b's (with the hero given) and c's characters on every client, b's watched.
    void Make(const std::string& bHero) {
        aView = Create(*a, WithHero(*a, a->userId, "12"), {-6, 0, 0});
        bView = Create(*b, WithHero(*b, b->userId, bHero), {0, 0, 0});
        cView = Create(*c, WithHero(*c, c->userId, "12"), {6, 0, 0});
        ASSERT_TRUE(aView && bView && cView);
        ASSERT_TRUE(OnEveryClient(aView) && OnEveryClient(bView) && OnEveryClient(cView));
        Watch(bView);
    }
    bool Fire(const std::string& hero) {
        return TriggerOn(*b, bView)->HandleAttack(hero) && Until([&] { return RunningEverywhere(); });
    }
    int aView = 0;
    int bView = 0;
    int cView = 0;
};

TEST_F(TimedTest, TheKnightGrowsOnEveryCopyAndTheServerTakesSeventyPercentOffItsDamageUntilTheEnd) {
    Make("15");
    const engine::Vector3 base = HubOn(*b, bView)->GetGameObject().GetTransform().LocalScale();
    ASSERT_TRUE(Impactable(*a, bView));
    const float full = HitCritical(*a, bView, aView);
    ASSERT_GT(full, 0);

    ASSERT_TRUE(Fire("15"));
    ASSERT_TRUE(Until([&] {
        for (Player* p : Clients())
            if (HubOn(*p, bView)->GetGameObject().GetTransform().LocalScale().x < base.x * 1.75f - 1e-4f) return false;
        return true;
    }));
    // The damage reduction reached the server on b's behalf: a's next hit on b does 30%.
    EXPECT_NEAR(HitCritical(*a, bView, aView), full * 0.3f, 0.01f);

    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    // Shrinks back to its own size on every copy; the reduction is gone.
    ASSERT_TRUE(Until([&] {
        for (Player* p : Clients()) {
            const auto* knight = UltimateOn<zk::KnightUltimateAttack>(*p, bView, "15");
            if (knight->Shrinking()) return false;
        }
        return true;
    }));
    for (Player* p : Clients())
        EXPECT_FLOAT_EQ(HubOn(*p, bView)->GetGameObject().GetTransform().LocalScale().x, base.x) << p->userId;
    Settle();
    EXPECT_NEAR(HitCritical(*a, bView, aView), full, 0.01f);
    for (Player* p : Clients()) EXPECT_EQ(starts[p], 1) << p->userId;
    EXPECT_FALSE(serverLog.Has("refused"));
}

TEST_F(TimedTest, ABotsBuffsNameTheBotItselfNotTheMasterClientsPlayer) {
    Make("12");
    ASSERT_EQ(bots.size(), 1u);
    const int bot = Create(*a, WithHero(*a, bots[0], "00"), {0, 0, 10});
    ASSERT_TRUE(bot && OnEveryClient(bot));
    Still(*a, bot);
    ASSERT_TRUE(Impactable(*b, bot) && Impactable(*b, aView));
    const float botFull = HitCritical(*b, bot, bView);
    const float aFull = HitCritical(*b, aView, bView);
    ASSERT_GT(botFull, 0);

    // The master client runs the bot's Superman.
    Watch(bot);
    ASSERT_TRUE(TriggerOn(*a, bot)->HandleAttack("00"));
    ASSERT_TRUE(Until([&] { return RunningEverywhere(); }));
    Settle();
    // Half the damage on the bot; a's own player is untouched by the bot's buff.
    EXPECT_NEAR(HitCritical(*b, bot, bView), botFull * 0.5f, 0.01f);
    EXPECT_NEAR(HitCritical(*b, aView, bView), aFull, 0.01f);
    EXPECT_FALSE(serverLog.Has("refused"));
}

TEST_F(TimedTest, TheJesterCloneIsMadeOnceOnEveryClientBesideTheCharacterAndGoesAtTheEnd) {
    Make("06");
    ASSERT_TRUE(Fire("06"));
    ASSERT_TRUE(Until([&] { return Named("JesterClone").size() == Clients().size(); }));
    Settle();
    const std::vector<GameObject*> clones = Named("JesterClone");
    EXPECT_EQ(clones.size(), Clients().size());
    const engine::Vector3 at = HubOn(*b, bView)->GetGameObject().GetTransform().Position();
    for (GameObject* clone : clones) EXPECT_NEAR(clone->GetTransform().Position().x, at.x + 5, 1e-3f);
    // Only the owner's run made it.
    EXPECT_NE(UltimateOn<zk::JesterUltimateAttack>(*b, bView, "06")->Clone(), nullptr);
    EXPECT_EQ(UltimateOn<zk::JesterUltimateAttack>(*a, bView, "06")->Clone(), nullptr);

    ASSERT_TRUE(Until([&] { return EndedEverywhere() && Named("JesterClone").empty(); }));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(TimedTest, ACloneKeyThatIsNoCloneTemplateMakesNothing) {
    Make("06");
    // The clone's key is its model's name: here a character template's.
    UltimateOn<zk::JesterUltimateAttack>(*b, bView, "06")->characterClone->SetName("SmartCharacter/SX/SX_01");
    const std::size_t characters = engine::Scenes().FindObjectsOfType<zk::CharacterManager>().size();
    ASSERT_TRUE(Fire("06"));
    EXPECT_EQ(ErrorsWith("is no clone template"), 1u);
    Settle();
    EXPECT_EQ(engine::Scenes().FindObjectsOfType<zk::CharacterManager>().size(), characters);
    EXPECT_TRUE(Named("JesterClone").empty());
}

TEST_F(TimedTest, TheVenomCloudIsOnEveryCopyWhileItRunsAndGoneAtItsEnd) {
    Make("14");
    ASSERT_TRUE(Fire("14"));
    EXPECT_EQ(Named("VenomSmokeZone").size(), Clients().size());
    for (Player* p : Clients()) EXPECT_EQ(UltimateOn(*p, bView, "14")->MadeCount(), 1u) << p->userId;
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    Frame();
    EXPECT_TRUE(Named("VenomSmokeZone").empty());
    for (Player* p : Clients()) EXPECT_EQ(UltimateOn(*p, bView, "14")->MadeCount(), 0u) << p->userId;
}

TEST_F(TimedTest, TheHealingCircleHealsItsOwnCharacterOnce) {
    Make("01");
    ASSERT_TRUE(Impactable(*a, bView));
    ASSERT_GT(HitCritical(*a, bView, aView), 0);
    const std::size_t healed = a->Count(S2C::PlayerHealed);
    ASSERT_TRUE(Fire("01"));
    ASSERT_TRUE(Until([&] { return a->Count(S2C::PlayerHealed) > healed; }));
    EXPECT_EQ(zk::payload::StringAt(a->Last(S2C::PlayerHealed), 0), b->userId);
    Settle();
    // The mirrored runs ask for nothing: one heal per interval of the server.
    EXPECT_EQ(a->Count(S2C::PlayerHealed), healed + 1);
    for (Player* p : Clients())
        EXPECT_TRUE(UltimateOn<zk::SuperwomanUltimateAttack>(*p, bView, "01")->healCircle->ActiveSelf());
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    for (Player* p : Clients())
        EXPECT_FALSE(UltimateOn<zk::SuperwomanUltimateAttack>(*p, bView, "01")->healCircle->ActiveSelf());
}

TEST_F(TimedTest, StickyBombsStickOncePerVictimOnTheShootersClient) {
    Make("13");
    ASSERT_TRUE(Fire("13"));
    GameObject& victim = HubOn(*b, aView)->GetGameObject();
    for (int shot = 0; shot < 2; ++shot)
        engine::kit::RaiseHitscanImpact(*ViewOn(*b, aView), *ViewOn(*b, bView), victim.GetTransform().Position(),
                                        {0, 0, 1});
    EXPECT_EQ(victim.GetComponentsInChildren<zk::StickyBomb>(true).size(), 1u);
    EXPECT_EQ(UltimateOn<zk::TerroristUltimateAttack>(*b, bView, "13")->Victims().size(), 1u);
}

TEST_F(TimedTest, TheChickenShrinksFasterAndComesBack) {
    Make("05");
    auto& locomotion = *HubOn(*b, bView)->GetComponent<engine::kit::CharacterLocomotion>();
    const engine::Vector3 motor = locomotion.MotorAcceleration();
    const engine::Vector3 base = HubOn(*b, bView)->GetGameObject().GetTransform().LocalScale();
    ASSERT_TRUE(Fire("05"));
    EXPECT_NEAR(locomotion.MotorAcceleration().x, motor.x * 1.25f, 1e-5f);
    for (Player* p : Clients())
        EXPECT_NEAR(HubOn(*p, bView)->GetGameObject().GetTransform().LocalScale().x, base.x * 0.35f, 1e-5f);
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    EXPECT_FLOAT_EQ(locomotion.MotorAcceleration().x, motor.x);
    for (Player* p : Clients())
        EXPECT_FLOAT_EQ(HubOn(*p, bView)->GetGameObject().GetTransform().LocalScale().x, base.x);
}

}  // namespace
