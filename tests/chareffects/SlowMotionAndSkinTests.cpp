// The skin parts and the end-of-match slow motion of real characters between two real room clients of a
// deathmatch the local room server plays to its end.
#include <gtest/gtest.h>

#include "characters/skins/CharacterSkinManager.hpp"
#include "characters/skins/CharacterSlowMotion.hpp"
#include "chareffects/CharacterEffectsSupport.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/render/Renderer.hpp"

namespace {

using namespace effectstest;

class SlowMotionTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        Start(kDeathmatch, 2);
        ASSERT_EQ(bots.size(), 2u);
    }
    static float Scale(CharacterManager& hub) { return hub.m_Locomotion->TimeScale(); }
};

TEST_F(SlowMotionTest, TheMatchEndSlowsOldCharactersAtOnceAndYoungOnesWithinTheRestOfTheirSpan) {
    const int old = Create(P(0), Creation(P(0), P(0).userId));
    ASSERT_NE(old, 0);
    Seconds(10);
    const int young = Create(P(0), Creation(P(0), bots[0]), {4, 0, 0});
    ASSERT_NE(young, 0);
    Seconds(1);
    CharacterManager& oldHub = *HubOn(P(0), old);
    CharacterManager& youngHub = *HubOn(P(0), young);
    EXPECT_FLOAT_EQ(Scale(oldHub), 1.0f) << "untouched before the end";
    EXPECT_FLOAT_EQ(youngHub.GetComponent<zk::CharacterSlowMotion>()->currentValue, 1.0f);

    // The server's clock runs out; only the clients are serviced, so no game time passes meanwhile.
    const int seconds = rules->Mode(kDeathmatch).matchSeconds;
    clock.Advance(seconds - rules->timing.endingCountdown);
    ASSERT_TRUE(AwaitEvents({&P(0), &P(1)}, S2C::MatchEnding));
    EXPECT_FLOAT_EQ(Scale(oldHub), 1.0f);
    clock.Advance(rules->timing.endingCountdown);
    ASSERT_TRUE(AwaitEvents({&P(0), &P(1)}, S2C::MatchEnded));
    Frames(1);
    EXPECT_FLOAT_EQ(Scale(oldHub), 0.25f) << "existed for longer than the span";
    // 1 s of the 2.5 s span (and the frame): 1 - 0.75 x 0.4.
    EXPECT_NEAR(Scale(youngHub), 0.7f, 0.75f * 2 * kFrame / 2.5f);
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(Scale(youngHub), 0.25f);
    EXPECT_FLOAT_EQ(youngHub.GetComponent<zk::CharacterSlowMotion>()->currentValue, 0.25f);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(SlowMotionTest, TheSkinHandsOutItsThreeLevelsAndNewListsEachTime) {
    const int view = Create(P(0), Creation(P(0), P(0).userId));
    ASSERT_TRUE(Run([&] { return HubOn(P(1), view) && HubOn(P(1), view)->Character(); }));
    for (Player* p : {&P(0), &P(1)}) {
        auto& skin = *HubOn(*p, view)->GetComponent<zk::CharacterSkinManager>();
        EXPECT_EQ(skin.CurrentHead()->Name(), "Head");
        std::vector<engine::GameObject*> heads = skin.CurrentHeads();
        ASSERT_EQ(heads.size(), 3u);
        EXPECT_EQ(heads[1]->Name(), "HeadMedium");
        EXPECT_EQ(heads[2]->Name(), "HeadLow");
        heads.clear();
        EXPECT_EQ(skin.CurrentHeads().size(), 3u) << "the manager's own list is not the one handed out";
        EXPECT_EQ(skin.CurrentBodysRenderer()[2], skin.m_CurrentLowBodyRenderer.Get());
        // Six renderers with one material each, copies of this character's own.
        ASSERT_EQ(skin.CurrentMaterials().size(), 6u);
        EXPECT_EQ(skin.CurrentMaterials()[1], skin.m_CurrentBodyRenderer->SharedMaterials().front());
        // SetMaterials: bodies high, low, medium.
        skin.SetMaterials();
        ASSERT_EQ(skin.CurrentBodysMaterial().size(), 3u);
        EXPECT_EQ(skin.CurrentBodysMaterial()[1], skin.m_CurrentLowBodyRenderer->SharedMaterials().front());
        EXPECT_EQ(skin.CurrentBodysMaterial()[2], skin.m_CurrentMediumBodyRenderer->SharedMaterials().front());
    }
    // Each copy has its own materials: an effect on one leaves the other's alone.
    EXPECT_NE(HubOn(P(0), view)->GetComponent<zk::CharacterSkinManager>()->CurrentMaterials()[0],
              HubOn(P(1), view)->GetComponent<zk::CharacterSkinManager>()->CurrentMaterials()[0]);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
