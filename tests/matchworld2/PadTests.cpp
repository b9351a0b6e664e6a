// Launch pads over the real collision world and the kit's locomotion: a pad remembers who stepped on it,
// throws that character when its animation ends, and landing gives the character its own jump back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "kit/KitFixture.hpp"
#include "match/world/pads/JumpPlatform.hpp"
#include "match/world/pads/LaunchpadCharacterHandler.hpp"

namespace {

using namespace kittest;

// Follows a launch from the step onto the pad to the landing. The pad's trigger remembers the
// locomotion of the character on it; at the end of the pad's animation the pad raises
// kOnLaunchpadJump on that character with its automatic flag. The character's handler then swaps
// the jump force and the airborne acceleration until landing, while a separate effect lights the
// sparks. The handler boosts only after an "OnRespawn" has let it store the character's own
// values, so tests that expect a boost send that first. Some tests raise the launch event
// directly, with no pad.
class PadTest : public KitTest {
protected:
    // The pointers refer to components and objects of the character and do not own them; they are
    // good only while it exists.
    struct Launchable {
        Character c;
        zk::LaunchpadCharacterHandler* handler = nullptr;
        GameObject* sparks = nullptr;
        kit::Jump* jump = nullptr;
    };
    // A character with the pad handler and the jump effect, its own jump force 6.
    Launchable MakeLaunchable(const std::string& name, Vector3 feet) {
        Launchable out;
        // The callback fills the pointers in out while MakeCharacter is still running; the
        // assignment then sets only out.c.
        out.c = MakeCharacter(name, feet, [&](kit::CharacterLocomotion& locomotion) {
            out.jump = &locomotion.AddAbility<kit::Jump>();
            // Differs from the launch force of 5, so both the swap and the return show in the
            // tests.
            out.jump->m_Force = 6;
            GameObject& host = locomotion.GetGameObject();
            out.handler = &host.AddComponent<zk::LaunchpadCharacterHandler>();
            out.handler->m_Character = &host;
            out.handler->m_UltimateCharacterLocomotion = &locomotion;
            out.sparks = &GameObject::Create("Sparks", &host);
            // Off at first, so that sparks found active can only have been lit by the effect.
            out.sparks->SetActive(false);
            auto& effect = host.AddComponent<zk::JumpEffect>();
            effect.m_Character = &host;
            effect.m_JumpEffects.emplace_back(out.sparks);
        });
        return out;
    }
    static zk::JumpPlatform& MakePad(Vector3 at, bool automatic) {
        GameObject& pad = GameObject::Create("Pad");
        pad.GetTransform().SetPosition(at);
        auto& trigger = pad.AddComponent<engine::BoxCollider>();
        trigger.SetSize({2, 0.5f, 2});
        // A trigger and not a solid box: the pad notices who enters without holding them up.
        trigger.SetIsTrigger(true);
        pad.AddComponent<engine::Rigidbody>();
        auto& platform = pad.AddComponent<zk::JumpPlatform>();
        platform.m_AutomaticPlatform = automatic;
        return platform;
    }
    // Counts the launches the character hears, with their automatic flag.
    std::vector<bool>& HearLaunches(GameObject& character) {
        // Each call adds one listener, and all of them write to the same list.
        engine::EventBus::Register<bool>(&character, zk::kOnLaunchpadJump,
                                         [this](bool automatic) { m_Launches.push_back(automatic); });
        // Returned by reference, so a list taken before a launch shows it afterwards.
        return m_Launches;
    }
    std::vector<bool> m_Launches;
};

// Each launch takes the force from 6 to 5 and the acceleration's x to 0.35, and landing brings
// back the character's own. Three rounds show that a later launch does not store the launch values
// as the own ones.
TEST_F(PadTest, ALaunchRaisesTheJumpUntilLandingAndLandingRestoresTheOwnValuesEveryTime) {
    Floor();
    Launchable l = MakeLaunchable("Runner", {0, 0, 0});
    // Read before any launch, while the value is still the character's own.
    const Vector3 ownAir = l.c.locomotion->MotorAirborneAcceleration();
    Step(5);
    // This notice makes the handler store the own values; m_OldSetted says that it has.
    engine::EventBus::Execute(l.c.object, "OnRespawn");
    ASSERT_TRUE(l.handler->m_OldSetted);
    for (int launch = 0; launch < 3; ++launch) {
        SCOPED_TRACE(launch);
        ASSERT_TRUE(Until([&] { return l.c.locomotion->Grounded(); }));
        engine::EventBus::Execute(l.c.object, zk::kOnLaunchpadJump, true);
        EXPECT_FLOAT_EQ(l.jump->m_Force, 5);
        EXPECT_FLOAT_EQ(l.c.locomotion->MotorAirborneAcceleration().x, 0.35f);
        EXPECT_TRUE(l.sparks->ActiveSelf());
        // The character must be seen in the air first. Waiting only for the ground would succeed
        // at once, and the restored values would be checked before any landing.
        ASSERT_TRUE(Until([&] { return !l.c.locomotion->Grounded(); }));  // thrown by the started jump
        ASSERT_TRUE(Until([&] { return l.c.locomotion->Grounded(); }));
        EXPECT_FLOAT_EQ(l.jump->m_Force, 6);
        EXPECT_FLOAT_EQ(l.c.locomotion->MotorAirborneAcceleration().x, ownAir.x);
        EXPECT_FLOAT_EQ(l.c.locomotion->MotorAirborneAcceleration().z, ownAir.z);
        EXPECT_FALSE(l.sparks->ActiveSelf());
    }
}

// No "OnRespawn" is sent, so the handler has no values to go back to: it leaves the force at 6 and
// starts no jump, even for an automatic launch. The effect does not depend on that notice.
TEST_F(PadTest, BeforeItsFirstRespawnNoticeACharacterIsNotBoostedButItsEffectsLightUp) {
    Floor();
    Launchable l = MakeLaunchable("New", {0, 0, 0});
    Step(5);
    engine::EventBus::Execute(l.c.object, zk::kOnLaunchpadJump, true);
    EXPECT_FLOAT_EQ(l.jump->m_Force, 6);
    EXPECT_FALSE(l.jump->IsActive());
    EXPECT_TRUE(l.sparks->ActiveSelf());
}

TEST_F(PadTest, AnAutomaticPadForgetsTheCharacterWhenSomethingElseStepsOnIt) {
    Floor();
    zk::JumpPlatform& pad = MakePad({0, 0.3f, 0}, true);
    Launchable l = MakeLaunchable("Walker", {0, 0, 0});
    std::vector<bool>& launches = HearLaunches(*l.c.object);
    ASSERT_TRUE(Until([&] { return pad.m_UltimateCharacterLocomotion.Get() == l.c.locomotion; }));
    // The crate lies inside the pad's 2 by 2 area and has no locomotion, so its entry clears the
    // remembered character.
    Box("Crate", {0, 0.3f, 0.5f}, {0.3f, 0.3f, 0.3f});
    ASSERT_TRUE(Until([&] { return !pad.m_UltimateCharacterLocomotion; }));
    // With nobody remembered, the end of the animation sends no event and does not add to the
    // count.
    pad.OnJumpAnimationEnd();
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(pad.Launches(), 0);
}

TEST_F(PadTest, ACharacterThatLeftAManualPadIsBoostedAtItsNextAnimationEndWhereverItIs) {
    Floor();
    zk::JumpPlatform& pad = MakePad({0, 0.3f, 0}, false);
    Launchable l = MakeLaunchable("Passer", {0, 0, 0});
    std::vector<bool>& launches = HearLaunches(*l.c.object);
    Step(2);
    // Sent before the launch, as otherwise the force checked at the end would stay at 6.
    engine::EventBus::Execute(l.c.object, "OnRespawn");
    ASSERT_TRUE(Until([&] { return pad.m_UltimateCharacterLocomotion.Get() == l.c.locomotion; }));
    // Ten units away is far outside the pad, which reaches 1 from its middle; a manual pad keeps
    // the character all the same.
    l.c.object->GetTransform().SetPosition({10, 0, 0});
    Step(5);
    // The relay of the pad's animated object hands the animation's end event on.
    auto& relay = GameObject::Create("Animated").AddComponent<zk::JumpPlatformAnimationTrigger>();
    relay.m_JumpPlatform = &pad;
    Step();
    ASSERT_TRUE(relay.ReceiveMessage(zk::JumpPlatformAnimationTrigger::kEndEvent));
    // Exactly one launch, with the flag false because the pad is manual.
    EXPECT_EQ(launches, std::vector<bool>{false});
    EXPECT_FLOAT_EQ(l.jump->m_Force, 5);  // the player jumps with it; the pad starts nothing
    EXPECT_FALSE(l.jump->IsActive());
}

}  // namespace
