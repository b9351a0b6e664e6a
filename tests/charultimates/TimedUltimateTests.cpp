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
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace {

using namespace ultimatetest;

// The objects of that name in the scene every client shares.
std::vector<GameObject*> Named(const std::string& name) {
    // All the clients live in one scene, so something made once per client is found
    // Clients().size() times, and the callers compare against that number.
    std::vector<GameObject*> found;
    // Searching by transform reaches objects whatever other components they carry. One whose
    // destruction has already been asked for is left out, so a count taken just after an end does
    // not include it.
    for (engine::Transform* t : engine::Scenes().FindObjectsOfType<engine::Transform>())
        if (t->GetGameObject().Name() == name && !t->GetGameObject().IsDestroying())
            found.push_back(&t->GetGameObject());
    return found;
}

// The one-argument Make would hide the base class's three-argument one. The using declaration
// keeps both callable, for the tests that also choose the heroes of a and c.
class TimedTest : public ThreeClientUltimateTest {
protected:
    // b's character has the hero given; a's and c's the soldier.
    void Make(const std::string& bHero) { ThreeClientUltimateTest::Make("12", bHero, "12"); }
    using ThreeClientUltimateTest::Make;
};

TEST_F(TimedTest, TheKnightGrowsOnEveryCopyAndTheServerTakesSeventyPercentOffItsDamageUntilTheEnd) {
    Make("15");
    // Read before the ultimate starts: both the growth and the return to size are measured against
    // this value.
    const engine::Vector3 base = HubOn(*b, bView)->GetGameObject().GetTransform().LocalScale();
    ASSERT_TRUE(Impactable(*a, bView));
    // The damage without the buff, which the later hits are compared with. HitCritical returns -1
    // when no damage arrives, so the check that follows keeps a failed hit from becoming the
    // reference.
    const float full = HitCritical(*a, bView, aView);
    ASSERT_GT(full, 0);

    ASSERT_TRUE(Fire("15"));
    // Running on every copy is not yet full size, so this waits frame by frame for 1.75 times the
    // base on each of them. From a base of 1, a copy passes at 1.7499.
    ASSERT_TRUE(Until([&] {
        for (Player* p : Clients())
            if (HubOn(*p, bView)->GetGameObject().GetTransform().LocalScale().x < base.x * 1.75f - 1e-4f) return false;
        return true;
    }));
    // The damage reduction reached the server on b's behalf: a's next hit on b does 30%.
    EXPECT_NEAR(HitCritical(*a, bView, aView), full * 0.3f, 0.01f);

    // The end of the run and the end of the shrinking are separate moments. This wait covers the
    // first; the next one polls Shrinking(), and only then is the scale compared.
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
    // The end of the buff has to travel to the server as well. Without these frames the next hit
    // could still be counted at 30%.
    Settle();
    EXPECT_NEAR(HitCritical(*a, bView, aView), full, 0.01f);
    for (Player* p : Clients()) EXPECT_EQ(starts[p], 1) << p->userId;
    EXPECT_FALSE(serverLog.Has("refused"));
}

TEST_F(TimedTest, ABotsBuffsNameTheBotItselfNotTheMasterClientsPlayer) {
    Make("12");
    ASSERT_EQ(bots.size(), 1u);
    // The bot is made through a, the master client, from the bot's own record with the hero
    // replaced. Create gives 0 on failure, which the next assertion catches together with a copy
    // that never appears on some client.
    const int bot = Create(*a, WithHero(*a, bots[0], "00"), {0, 0, 10});
    ASSERT_TRUE(bot && OnEveryClient(bot));
    // Standing still for the test's hits (its own shots would land too); protected until every copy says
    // otherwise, the driver's first.
    Still(*a, bot);
    ASSERT_TRUE(Impactable(*a, bot) && Impactable(*b, bot) && Impactable(*b, aView));
    // Two references, both taken before the buff: the bot's damage, which has to halve, and that
    // of a's player, which has to stay. A buff booked on the client that runs the bot would swap
    // the two results.
    const float botFull = HitCritical(*b, bot, bView);
    const float aFull = HitCritical(*b, aView, bView);
    ASSERT_GT(botFull, 0);

    // The master client runs the bot's Superman.
    Watch(bot);
    // Called on a's copy, because the master client drives the bot. Fire would press b's own
    // trigger instead, and RunningEverywhere follows the bot only because Watch was pointed at it.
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
    // The wait above ends at the first frame with the right number. These extra frames give a
    // surplus clone time to arrive before the count is repeated.
    Settle();
    const std::vector<GameObject*> clones = Named("JesterClone");
    EXPECT_EQ(clones.size(), Clients().size());
    // b's own copy is the reference for the clones of all clients: b was created at x = 0, so each
    // clone should stand at about x = 5.
    const engine::Vector3 at = HubOn(*b, bView)->GetGameObject().GetTransform().Position();
    for (GameObject* clone : clones) EXPECT_NEAR(clone->GetTransform().Position().x, at.x + 5, 1e-3f);
    // Only the owner's run made it.
    EXPECT_NE(UltimateOn<zk::JesterUltimateAttack>(*b, bView, "06")->Clone(), nullptr);
    // There is a clone on a's client too, yet a's mirrored run holds no reference to it: it came
    // from the owner's request, not from the mirror.
    EXPECT_EQ(UltimateOn<zk::JesterUltimateAttack>(*a, bView, "06")->Clone(), nullptr);

    // Both conditions have to hold in the same frame: no copy still running and no clone left.
    ASSERT_TRUE(Until([&] { return EndedEverywhere() && Named("JesterClone").empty(); }));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(TimedTest, ACloneKeyThatIsNoCloneTemplateMakesNothing) {
    Make("06");
    // The clone's key is its model's name: here a character template's.
    UltimateOn<zk::JesterUltimateAttack>(*b, bView, "06")->characterClone->SetName("SmartCharacter/SX/SX_01");
    // Counted before the press. The false key names a character, so a wrongly accepted one could
    // show up as an extra CharacterManager and not only as an object called JesterClone.
    const std::size_t characters = engine::Scenes().FindObjectsOfType<zk::CharacterManager>().size();
    // Fire has to succeed in spite of the bad key: the ultimate itself still starts on every copy,
    // and only the clone is missing.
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
    // The total by name could also come from one client making several zones. MadeCount ties
    // exactly one to each copy.
    for (Player* p : Clients()) EXPECT_EQ(UltimateOn(*p, bView, "14")->MadeCount(), 1u) << p->userId;
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    Frame();
    EXPECT_TRUE(Named("VenomSmokeZone").empty());
    for (Player* p : Clients()) EXPECT_EQ(UltimateOn(*p, bView, "14")->MadeCount(), 0u) << p->userId;
}

TEST_F(TimedTest, TheHealingCircleHealsItsOwnCharacterOnce) {
    Make("01");
    ASSERT_TRUE(Impactable(*a, bView));
    // The hit gives the circle some lost health to restore, and shows that b can be damaged before
    // the heals are counted.
    ASSERT_GT(HitCritical(*a, bView, aView), 0);
    // The count is read on a's client but covers the whole room's heals, so slot 0 of the message
    // is needed to tell who was healed.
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
    // The victim is b's copy of a's character, since b is the shooter and the bombs are looked for
    // on the shooter's client.
    GameObject& victim = HubOn(*b, aView)->GetGameObject();
    // The same impact is raised twice on the same victim. The second has to be ignored: one bomb
    // on the character and one entry in Victims(), not two.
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
    // The speed is checked on b's own copy, the one that drives the character. An acceleration of
    // 0.2 would become 0.25.
    EXPECT_NEAR(locomotion.MotorAcceleration().x, motor.x * 1.25f, 1e-5f);
    // Unlike the knight's growth, the new size is expected as soon as the run has started
    // everywhere, with no further wait.
    for (Player* p : Clients())
        EXPECT_NEAR(HubOn(*p, bView)->GetGameObject().GetTransform().LocalScale().x, base.x * 0.35f, 1e-5f);
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    EXPECT_FLOAT_EQ(locomotion.MotorAcceleration().x, motor.x);
    for (Player* p : Clients())
        EXPECT_FLOAT_EQ(HubOn(*p, bView)->GetGameObject().GetTransform().LocalScale().x, base.x);
}

TEST_F(TimedTest, TheReflectionSendsTheDamageTakenBackAtTheAttackerOnce) {
    Make("16");
    ASSERT_TRUE(Impactable(*a, bView));
    ASSERT_TRUE(Fire("16"));
    // Taken after the start and before the hit, so exactly two messages should follow: the damage
    // to b, then the reflected damage to a.
    const std::size_t before = a->Count(S2C::PlayerDamaged);
    const float taken = HitCritical(*a, bView, aView);
    ASSERT_GT(taken, 0);
    // The server's answer to the reflection: a's character takes what b's took, attributed to b.
    ASSERT_TRUE(Until([&] { return a->Count(S2C::PlayerDamaged) >= before + 2; }));
    // More frames before the exact count, so that a reflection sent twice, or one that is itself
    // reflected, would show up as a third message.
    Settle();
    ASSERT_EQ(a->Count(S2C::PlayerDamaged), before + 2);
    const RoomArray back = a->Last(S2C::PlayerDamaged);
    EXPECT_NEAR(zk::payload::FloatAt(back, 0), taken, 0.01f);
    // Slot 4 holds the attacker and slot 5 the victim, both as hashed user ids. For the reflected
    // hit they are b and a, the reverse of the original shot.
    EXPECT_EQ(zk::payload::IntAt(back, 4), HubOn(*a, bView)->Character()->HashedUserId());
    EXPECT_EQ(zk::payload::IntAt(back, 5), HubOn(*a, aView)->Character()->HashedUserId());
    EXPECT_FALSE(serverLog.Has("refused"));
}

TEST_F(TimedTest, TheRadarShowsOnEveryCopyAndTheOwnerTellsTheOthersOnce) {
    Make("09");
    const std::string notice = "Remember to make sheriff ultimate uav mini map marker";
    ASSERT_TRUE(Fire("09"));
    for (Player* p : Clients())
        EXPECT_TRUE(UltimateOn<zk::SheriffUltimateAttack>(*p, bView, "09")->radar->ActiveSelf()) << p->userId;
    // Two lines, because there are three clients and the owner does not tell itself. The count is
    // repeated after Settle to catch a late third one.
    ASSERT_TRUE(Until([&] { return LinesWith(notice) == 2; }));
    Settle();
    EXPECT_EQ(LinesWith(notice), 2u);
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    for (Player* p : Clients())
        EXPECT_FALSE(UltimateOn<zk::SheriffUltimateAttack>(*p, bView, "09")->radar->ActiveSelf()) << p->userId;
}

TEST_F(TimedTest, TheBorrowedUltimateIsAnEnemysAndEndsWithTheBorrower) {
    // Both enemies are knights: every copy borrows the knight's ultimate.
    Make("15", "07", "15");
    ASSERT_TRUE(Impactable(*a, bView));
    const float full = HitCritical(*a, bView, aView);
    ASSERT_TRUE(Fire("07"));
    for (Player* p : Clients()) {
        auto* senior = UltimateOn<zk::SeniorXUltimateAttack>(*p, bView, "07");
        // An assertion and not an expectation: the lines below dereference the borrowed ultimate.
        ASSERT_NE(senior->Borrowed(), nullptr) << p->userId;
        EXPECT_NE(dynamic_cast<zk::KnightUltimateAttack*>(senior->Borrowed()), nullptr) << p->userId;
        EXPECT_TRUE(senior->Borrowed()->Executing()) << p->userId;
    }
    // The borrowed knight's buff went from the owner's run alone.
    EXPECT_NEAR(HitCritical(*a, bView, aView), full * 0.3f, 0.01f);
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    for (Player* p : Clients()) {
        EXPECT_EQ(UltimateOn<zk::SeniorXUltimateAttack>(*p, bView, "07")->Borrowed(), nullptr) << p->userId;
        // The knight's entry on b's own character is checked as well: clearing the borrower's
        // reference is not enough if the knight's run went on.
        EXPECT_FALSE(UltimateOn(*p, bView, "15")->Executing()) << p->userId;
    }
    // 3 s, not the knight's 6: the end came from the borrower.
    EXPECT_LT(UltimateOn<zk::KnightUltimateAttack>(*b, bView, "15")->Cooldown(), 6.01f);
    EXPECT_NEAR(HitCritical(*a, bView, aView), full, 0.01f);
    EXPECT_FALSE(serverLog.Has("refused"));
}

TEST_F(TimedTest, EveryCopyBorrowsTheSameEnemyUltimate) {
    // The two enemies have different heroes here, so copies that each chose for themselves could
    // disagree, which two knights would hide.
    Make("15", "07", "02");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // A copy charges from 0 again after its end, so without this refill the second round's
        // press would be refused.
        TriggerOn(*b, bView)->charge = TriggerOn(*b, bView)->maxCharge;
        ASSERT_TRUE(Fire("07"));
        const zk::UltimateAttack* owners = UltimateOn<zk::SeniorXUltimateAttack>(*b, bView, "07")->Borrowed();
        ASSERT_NE(owners, nullptr);
        for (Player* p : Clients()) {
            const zk::UltimateAttack* borrowed = UltimateOn<zk::SeniorXUltimateAttack>(*p, bView, "07")->Borrowed();
            ASSERT_NE(borrowed, nullptr) << p->userId;
            // Each client has its own object for the same ultimate, so pointers would differ even
            // when the choice agrees. The names are compared instead.
            EXPECT_EQ(borrowed->GetGameObject().Name(), owners->GetGameObject().Name()) << p->userId;
        }
        ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    }
}

TEST_F(TimedTest, OnlyThePlayerWhoFiredSeesThroughTheMapAndABotsRunChangesNothing) {
    Make("04");
    // A map with a wall whose renderer is under an inactive child.
    GameObject& map = GameObject::Create("Map");
    map.SetTag("Map");
    GameObject& wall = GameObject::Create("Wall", &map);
    wall.SetActive(false);
    auto& renderer = wall.AddComponent<engine::MeshRenderer>();
    engine::MaterialPtr brick = engine::Material::Create("Brick");
    brick->SetMainColor({1, 1, 1, 1});
    renderer.SetSharedMaterials({brick});
    // Asks the renderer anew at each check, so the test sees the material in use at that moment
    // even if the ultimate has swapped it.
    auto material = [&] { return renderer.Materials().front(); };
    ASSERT_FLOAT_EQ(material()->MainColor().a, 1);

    // The master client's bot fires it: the master's map is not the bot's to see through; nothing starts.
    ASSERT_EQ(bots.size(), 1u);
    const int bot = Create(*a, WithHero(*a, bots[0], "04"), {0, 0, 10});
    ASSERT_TRUE(bot && OnEveryClient(bot));
    EXPECT_FALSE(TriggerOn(*a, bot)->HandleAttack("04"));
    EXPECT_FLOAT_EQ(material()->GetFloat("_Mode"), 0);

    // b fires it: its own copy runs; the others' copies of b do not start at all.
    ASSERT_TRUE(TriggerOn(*b, bView)->HandleAttack("04"));
    // No frame has run since the press: the wall has to be see-through by the time HandleAttack
    // returns. Fire is not used for this hero, because it waits for every copy to run and that
    // never happens here.
    EXPECT_FLOAT_EQ(material()->MainColor().a, zk::SniperUltimateAttack::kSeeThroughAlpha);
    EXPECT_FLOAT_EQ(material()->GetFloat("_Mode"), 2);
    Settle();
    EXPECT_EQ(starts[b.get()], 1);
    // A client that never started has no entry in the map, and indexing it gives 0, so the sum is
    // 0 only if neither copy started.
    EXPECT_EQ(starts[a.get()] + starts[c.get()], 0);
    ASSERT_TRUE(Until([&] { return !TriggerOn(*b, bView)->executed; }));
    EXPECT_FLOAT_EQ(material()->MainColor().a, 1);
    EXPECT_FLOAT_EQ(material()->GetFloat("_Mode"), 0);
}

TEST_F(TimedTest, TheShieldAndTheLowGravityJumpAreOnEveryCopyForTheirTime) {
    // One row per ultimate: the hero to fire, and a test of whether its effect shows on the given
    // client's copy of b's character.
    struct Case {
        const char* hero;
        std::function<bool(Player&)> on;
    };
    const Case cases[] = {
        {"02",
         [&](Player& p) { return UltimateOn<zk::AlienUltimateAttack>(p, bView, "02")->sphereShield->ActiveSelf(); }},
        {"10",
         [&](Player& p) {
             return HubOn(p, bView)
                        ->GetComponent<engine::kit::CharacterLocomotion>()
                        ->GetAbility<engine::kit::Jump>()
                        ->m_Force == zk::SpaceXUltimateAttack::kJumpForce;
         }},
    };
    // One character serves both rows, since its trigger finds an ultimate by the hero code passed
    // to it, whatever hero the character was made with.
    Make("02");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.hero);
        // The first row's run uses up the charge, so it is filled again before each press.
        TriggerOn(*b, bView)->charge = TriggerOn(*b, bView)->maxCharge;
        Watch(bView);
        ASSERT_TRUE(Fire(test.hero));
        for (Player* p : Clients()) EXPECT_TRUE(test.on(*p)) << p->userId;
        ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
        for (Player* p : Clients()) EXPECT_FALSE(test.on(*p)) << p->userId;
    }
}

TEST_F(TimedTest, TheSupermansBuffsAreClearedWhenItsUltimateGoesMidRun) {
    Make("00");
    ASSERT_TRUE(Impactable(*a, bView));
    const float full = HitCritical(*a, bView, aView);
    ASSERT_TRUE(Fire("00"));
    EXPECT_NEAR(HitCritical(*a, bView, aView), full * 0.5f, 0.01f);
    // Only the owner's copy loses its ultimate, in the middle of the run. The buff lives on the
    // server, so the dying ultimate has to ask for its removal, and Settle gives that request time
    // to arrive.
    engine::Destroy(&UltimateOn(*b, bView, "00")->GetGameObject());
    Settle();
    EXPECT_NEAR(HitCritical(*a, bView, aView), full, 0.01f);
}

TEST_F(TimedTest, TheDualWeaponsComeOutHalfASecondInAndGoAtTheEnd) {
    Make("11");
    auto& locomotion = *HubOn(*b, bView)->GetComponent<engine::kit::CharacterLocomotion>();
    const engine::Vector3 motor = locomotion.MotorAcceleration();
    ASSERT_TRUE(Fire("11"));
    // Carrying the weapons slows the character: the acceleration is divided by 1.15, so 0.23 would
    // become 0.2.
    EXPECT_NEAR(locomotion.MotorAcceleration().x, motor.x / 1.15f, 1e-5f);
    auto* rambo = UltimateOn<zk::RamboUltimateAttack>(*b, bView, "11");
    EXPECT_TRUE(rambo->aura->ActiveSelf());
    // The aura is there from the start, the second weapon is not: Dual() turns true only after the
    // delay awaited below.
    EXPECT_FALSE(rambo->Dual());
    // Every copy, on its own timer from its own start.
    ASSERT_TRUE(Until([&] {
        for (Player* p : Clients())
            if (!engine::kit::StateManager::IsStateActive(&HubOn(*p, bView)->GetGameObject(), "DualWeapon"))
                return false;
        return true;
    }));
    EXPECT_TRUE(rambo->Dual());
    ASSERT_TRUE(Until([&] { return EndedEverywhere(); }));
    EXPECT_FALSE(rambo->Dual());
    EXPECT_FALSE(rambo->aura->ActiveSelf());
    EXPECT_FLOAT_EQ(locomotion.MotorAcceleration().x, motor.x);
    // The character has to be able to use its items again once the run is over, so Use is checked
    // along with the restored speed.
    EXPECT_TRUE(locomotion.GetAbility<engine::kit::Use>()->Enabled());
    for (Player* p : Clients())
        EXPECT_FALSE(engine::kit::StateManager::IsStateActive(&HubOn(*p, bView)->GetGameObject(), "DualWeapon"))
            << p->userId;
}

}  // namespace
