/*
 * Checks when a particle system counts as playing, how Play and Stop travel through child objects,
 * and that its settings are kept as plain data. Playback is followed by advancing frames with
 * Seconds and asking IsPlaying on either side of the expected end. The clock is game time, so the
 * time scale stretches it. Bad times are refused with an error and leave the earlier value.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::Color;
using engine::GameObject;
using engine::MinMaxCurve;
using engine::ParticleSystem;

// Starts each test from an emptied scene, so the systems it plays are its own.
class ParticleSystemTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
};

TEST_F(ParticleSystemTest, ANonLoopingSystemPlaysForItsDelayAndDurationOfGameTime) {
    auto& poison = GameObject::Create("Poison").AddComponent<ParticleSystem>();
    EXPECT_FALSE(poison.IsPlaying());
    poison.SetLoop(false);
    poison.SetDuration(3.0f);
    poison.SetStartDelay(1.5f);
    poison.Play();
    EXPECT_TRUE(poison.IsPlaying());
    // Delay and duration make 1.5 + 3 = 4.5 s of game time, which at half speed takes 9 s. The
    // checks fall at 8.9 s and 9.1 s, close on both sides.
    engine::Time::SetTimeScale(0.5f);
    Seconds(8.9f);  // 4.45 s of game time
    EXPECT_TRUE(poison.IsPlaying());
    Seconds(0.2f);
    EXPECT_FALSE(poison.IsPlaying());

    // Played again after its end: from the start.
    engine::Time::SetTimeScale(1.0f);
    poison.Play();
    // Had the old time been kept, it would be over at once. Still playing at 4 s, past the 3 s
    // duration, also shows that the delay is counted again.
    Seconds(4.0f);
    EXPECT_TRUE(poison.IsPlaying());
    poison.Stop();
    EXPECT_FALSE(poison.IsPlaying());
}

TEST_F(ParticleSystemTest, PlayingAgainDoesNotRestartAndLoopingPlaysUntilStopped) {
    auto& beam = GameObject::Create("Beam").AddComponent<ParticleSystem>();
    beam.SetLoop(false);
    beam.SetDuration(1.0f);
    beam.Play();
    Seconds(0.75f);
    beam.Play();  // playing: goes on from where it is
    Seconds(0.35f);
    // 0.75 + 0.35 = 1.1 s is past the 1 s duration. A restart by the second Play would leave it at
    // 0.35 s and still playing.
    EXPECT_FALSE(beam.IsPlaying());

    beam.SetLoop(true);
    beam.Play();
    // Thirty times the duration, so it can't merely be finishing its first pass.
    Seconds(30.0f);
    EXPECT_TRUE(beam.IsPlaying());
}

TEST_F(ParticleSystemTest, PlayAndStopReachTheSystemsOnChildren) {
    GameObject& effect = GameObject::Create("HitEffect");
    auto& root = effect.AddComponent<ParticleSystem>();
    auto& spark = GameObject::Create("Spark", &effect).AddComponent<ParticleSystem>();
    GameObject& smokeObject = GameObject::Create("Smoke", &effect);
    auto& smoke = smokeObject.AddComponent<ParticleSystem>();
    auto& deep = GameObject::Create("Deep", &smokeObject).AddComponent<ParticleSystem>();

    // Passing false keeps the call to this one system; the default includes the children.
    root.Play(false);
    EXPECT_TRUE(root.IsPlaying());
    EXPECT_FALSE(spark.IsPlaying());
    root.Stop();

    smokeObject.SetActive(false);  // an inactive object's systems do not play
    root.Play();
    EXPECT_TRUE(root.IsPlaying());
    EXPECT_TRUE(spark.IsPlaying());
    EXPECT_FALSE(smoke.IsPlaying());
    smokeObject.SetActive(true);
    // The root is already playing, yet the call must still reach the children. It also gets to
    // Deep, two levels down under Smoke.
    root.Play();
    EXPECT_TRUE(smoke.IsPlaying());
    EXPECT_TRUE(deep.IsPlaying());

    smokeObject.SetActive(false);
    root.Stop();  // stopping reaches inactive ones too
    EXPECT_FALSE(spark.IsPlaying());
    EXPECT_FALSE(smoke.IsPlaying());
    EXPECT_FALSE(deep.IsPlaying());
}

TEST_F(ParticleSystemTest, ColoursAndRateOverDistanceAreData) {
    auto& flames = GameObject::Create("Flames").AddComponent<ParticleSystem>();
    EXPECT_EQ(flames.StartColor(), Color::White());
    flames.SetStartColor({1, 0.5f, 0, 1});
    flames.SetColorOverLifetime({0, 0, 1, 1});
    EXPECT_EQ(flames.StartColor(), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(flames.ColorOverLifetime(), (Color{0, 0, 1, 1}));

    // Raised twice by the same rule (the maximum grows by its own value): four times the rate.
    flames.SetRateOverDistance(MinMaxCurve::Constant(10));
    for (int i = 0; i < 2; ++i) {
        // Start from the stored maximum each time: 10 becomes 20, then 40. A constant curve also
        // keeps its value in constantMax, so the first round works.
        const float max = flames.RateOverDistance().constantMax;
        flames.SetRateOverDistance(MinMaxCurve::Range(0, max + max));
    }
    EXPECT_EQ(flames.RateOverDistance(), MinMaxCurve::Range(0, 40));
}

TEST_F(ParticleSystemTest, BadTimesAreRefused) {
    auto& system = GameObject::Create("Fx").AddComponent<ParticleSystem>();
    system.SetDuration(-1.0f);
    system.SetDuration(std::numeric_limits<float>::quiet_NaN());
    system.SetStartDelay(std::numeric_limits<float>::infinity());
    // One error for each refused call: a negative duration, a NaN one and an infinite delay. The
    // getters below still give the defaults.
    EXPECT_EQ(Errors().size(), 3u);
    EXPECT_TRUE(Logged("particle system 'Fx': SetDuration(-1.000000) ignored"));
    EXPECT_EQ(system.Duration(), ParticleSystem::kDefaultDuration);
    EXPECT_EQ(system.StartDelay(), 0.0f);
}

}  // namespace
