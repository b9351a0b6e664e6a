// The shake effects of a character: the camera that follows it trembles for the effect's duration, strongest at
// first, and is back on its view once the effect stopped itself; aim does not tremble; a camera that follows
// someone else does not shake.
#include <gtest/gtest.h>

#include <algorithm>

#include "CameraTestSupport.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/camera/ShakeEffects.hpp"
#include "engine/physics/Collider.hpp"

using namespace cameratest;

namespace {

class ShakeTest : public CameraFixture {
protected:
    // A character standing on a floor, with both shakes in its effect list.
    CharacterLocomotion& Shaker(const std::string& name, Vector3 at) {
        GameObject& floor = GameObject::Create(name + " floor");
        floor.GetTransform().SetPosition(at + Vector3{0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({10, 1, 10});
        GameObject& c = Character(name, at);
        c.SetActive(false);
        auto& capsule = c.AddComponent<CapsuleCollider>();
        capsule.SetHeight(1.8f);
        capsule.SetCenter({0, 0.9f, 0});
        auto& locomotion = c.AddComponent<CharacterLocomotion>();
        locomotion.AddEffect<Shake>();
        locomotion.AddEffect<MiniShake>();
        c.SetActive(true);
        return locomotion;
    }

    // Frames until the effect stops (at most `frames`): the largest distance between the camera and its unshaken
    // view, and whether the look source stayed on the view every frame.
    struct Run {
        float largest = 0;
        float firstHalf = 0;
        float secondHalf = 0;
        bool aimSteady = true;  // the look source kept looking along +z, the unshaken view's forward
        bool turned = false;    // the camera itself was turned off that forward
        int frames = 0;
    };
    Run ShakeFor(Effect& effect, int frames) {
        Run run;
        while (effect.IsActive() && run.frames < frames) {
            Frames(1, 0.02f);
            ++run.frames;
            const Transform& t = cameraObject->GetTransform();
            const float off = Vector3::Distance(t.Position(), controller->LookPosition());
            run.largest = std::max(run.largest, off);
            (run.frames <= 12 ? run.firstHalf : run.secondHalf) += off;
            if (Vector3::Distance(controller->LookDirection(), Vector3::Forward()) > 1e-5f) run.aimSteady = false;
            if (Vector3::Distance(t.Rotation() * Vector3::Forward(), Vector3::Forward()) > 1e-4f) run.turned = true;
        }
        return run;
    }
};

TEST_F(ShakeTest, TheFollowedCharactersShakeTremblesTheCameraFadingOutAndStopsItselfAfterItsDuration) {
    CharacterLocomotion& hero = Shaker("Hero", {0, 0, 0});
    controller->SetCharacter(hero.GetGameObject());
    Frames(2, 0.02f);
    auto& shake = *hero.GetEffect<Shake>();
    shake.m_Duration = 0.5f;
    ASSERT_TRUE(hero.TryStartEffect(shake));
    const Run run = ShakeFor(shake, 200);

    EXPECT_FALSE(shake.IsActive());
    EXPECT_NEAR(run.frames, 26, 1);  // 0.5 s of 0.02 s frames, and the frame that ends it
    EXPECT_GT(run.largest, 0.02f);
    EXPECT_GT(run.firstHalf, run.secondHalf);  // it fades
    EXPECT_TRUE(run.aimSteady);
    EXPECT_TRUE(run.turned);
    Frames(1, 0.02f);
    EXPECT_LT(Vector3::Distance(cameraObject->GetTransform().Position(), controller->LookPosition()), 1e-5f);
    EXPECT_EQ(controller->AppliedShakePosition(), Vector3::Zero());
}

TEST_F(ShakeTest, AMiniShakeIsLighterAndACameraFollowingSomeoneElseStaysStill) {
    CharacterLocomotion& hero = Shaker("Hero", {0, 0, 0});
    CharacterLocomotion& rival = Shaker("Rival", {20, 0, 0});
    controller->SetCharacter(hero.GetGameObject());
    Frames(2, 0.02f);

    struct Case {
        const char* name;
        CharacterLocomotion* who;
        bool mini;
    };
    float strong = 0;
    for (const Case& k : {Case{"the hero's shake", &hero, false}, Case{"the hero's mini-shake", &hero, true},
                          Case{"the rival's shake", &rival, false}}) {
        SCOPED_TRACE(k.name);
        Effect& effect = k.mini ? static_cast<Effect&>(*k.who->GetEffect<MiniShake>())
                                : static_cast<Effect&>(*k.who->GetEffect<Shake>());
        ASSERT_TRUE(k.who->TryStartEffect(effect));
        const Run run = ShakeFor(effect, 200);
        EXPECT_FALSE(effect.IsActive());
        if (k.who == &rival) {
            EXPECT_LT(run.largest, 1e-5f);
        } else if (k.mini) {
            EXPECT_GT(run.largest, 0.0f);
            EXPECT_LT(run.largest, strong / 2);
        } else {
            strong = run.largest;
        }
    }
    // A shake with no duration runs until it is stopped.
    auto& endless = *hero.GetEffect<Shake>();
    endless.m_Duration = 0;
    ASSERT_TRUE(hero.TryStartEffect(endless));
    Frames(100, 0.02f);
    EXPECT_TRUE(endless.IsActive());
    EXPECT_TRUE(hero.TryStopEffect(endless));
    Frames(1, 0.02f);
    EXPECT_EQ(controller->AppliedShakePosition(), Vector3::Zero());
}

}  // namespace
