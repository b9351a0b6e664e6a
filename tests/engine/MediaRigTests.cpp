// The audio listener and the humanoid bone lookup of the animator.
#include <gtest/gtest.h>

#include "engine/GameObject.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AudioListener.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::AudioListener;
using engine::GameObject;
using engine::HumanBodyBones;

// Starts each test in an empty scene, so the listener counts and the current listener come only
// from what the test creates.
class MediaRigTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
};

TEST_F(MediaRigTest, TheLoadingListenerHandsOverToTheMapsListener) {
    EXPECT_EQ(AudioListener::Current(), nullptr);
    auto& loading = GameObject::Create("LoadingCamera").AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::Current(), &loading);

    auto& map = GameObject::Create("MapCamera").AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::EnabledCount(), 2);
    // Two enabled listeners are allowed for a while during the handover, but the overlap is
    // reported.
    EXPECT_TRUE(Logged("more than one audio listener is enabled"));
    loading.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(AudioListener::Current(), &map);
    EXPECT_EQ(AudioListener::EnabledCount(), 1);

    // Deactivating the object counts like disabling the component: no listener is left.
    map.GetGameObject().SetActive(false);
    EXPECT_EQ(AudioListener::Current(), nullptr);
    // Enabled again just before being destroyed, so the count of 0 shows that destruction takes an
    // enabled listener off too.
    loading.SetEnabled(true);
    engine::Destroy(&loading.GetGameObject());
    Frames(1);
    EXPECT_EQ(AudioListener::EnabledCount(), 0);
}

TEST_F(MediaRigTest, AHumanoidAnimatorFindsItsHeadBone) {
    GameObject& model = GameObject::Create("Model");
    GameObject& hips = GameObject::Create("Hips", &model);
    GameObject& spine = GameObject::Create("Spine", &hips);
    GameObject& head = GameObject::Create("Head", &spine);
    auto& animator = model.AddComponent<engine::Animator>();

    EXPECT_FALSE(animator.IsHuman());
    EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Head), nullptr) << "a generic rig has no bones";

    // Bones are given as paths below the animator's object, so the head needs "Hips/Spine/Head".
    // The left hand names an object that was not created.
    animator.SetHumanoidAvatar({{HumanBodyBones::Hips, "Hips"},
                                {HumanBodyBones::Head, "Hips/Spine/Head"},
                                {HumanBodyBones::LeftHand, "Hips/Spine/LeftHand"}});
    Frames(1);
    EXPECT_TRUE(animator.IsHuman());
    EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Head), &head.GetTransform());
    EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Hips), &hips.GetTransform());
    EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Neck), nullptr) << "not in the avatar";
    EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::LeftHand), nullptr);
    // Asked a second time on purpose: both lookups fail, but the warning count below must stay at
    // 1.
    EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::LeftHand), nullptr);
    int warnings = 0;
    for (const auto& line : LogLines())
        if (line.text.find("Hips/Spine/LeftHand") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1) << "a missing bone is told once";

    // The lookup must not go on handing out the transform of a destroyed object, even though the
    // head was found before.
    engine::Destroy(&head);
    Frames(1);
    EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Head), nullptr);
}

}  // namespace
