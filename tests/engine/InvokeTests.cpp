// Delayed invocation by method name, destroy after a delay, and the smoothed frame time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;

// Registers "EndUltimate" and "Tick", each noting the game time it ran at.
class Ultimate : public engine::Behaviour {
public:
    // Registering is what makes these names callable through Invoke; a name that was not
    // registered is refused with an error.
    Ultimate() {
        RegisterMessage("EndUltimate", [this] { calls.push_back("EndUltimate@" + Now()); });
        RegisterMessage("Tick", [this] { calls.push_back("Tick@" + Now()); });
    }
    std::vector<std::string> calls;

private:
    // Game time in whole hundredths of a second. Adding 0.5 before the cast rounds to the nearest,
    // so 0.29999 gives "30" where plain truncation would give "29".
    static std::string Now() { return std::to_string(static_cast<int>(engine::Time::GameTime() * 100.0 + 0.5)); }
};

class InvokeTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        // The base set-up goes first, because the scene and the object below need its engine.
        EngineFixture::SetUp();
        EmptyScene();
        ultimate = &GameObject::Create("Hero").AddComponent<Ultimate>();
    }
    // 0.1 s frames, so that game times read as whole hundredths.
    void Tenths(int frames) { Frames(frames, 0.1f); }
    // Belongs to the "Hero" object, so it must not be used once the component has been destroyed
    // and a frame has passed.
    Ultimate* ultimate = nullptr;
};

struct ScaleCase {
    float timeScale;
    int frames;  // unscaled frames of 0.1 s stepped
    bool runs;
};

// GoogleTest finds this by its name and uses it to show a failing case readably.
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << "time scale " << c.timeScale << ", " << c.frames; }

class InvokeScaleTest : public InvokeTest, public testing::WithParamInterface<ScaleCase> {};

// Due after 0.5 s of game time: 5 frames of 0.1 s at full speed, 20 at a quarter, never while time stands still.
INSTANTIATE_TEST_SUITE_P(TimeScales, InvokeScaleTest,
                         testing::Values(ScaleCase{1.0f, 4, false}, ScaleCase{1.0f, 5, true},
                                         ScaleCase{0.25f, 19, false}, ScaleCase{0.25f, 20, true},
                                         ScaleCase{0.0f, 100, false}),
                         [](const testing::TestParamInfo<ScaleCase>& p) {
                             // GoogleTest allows no dot in a test name, so the scale is written as
                             // a percentage: 0.25 and 19 frames become "Scale25After19".
                             return "Scale" + std::to_string(static_cast<int>(p.param.timeScale * 100)) + "After" +
                                    std::to_string(p.param.frames);
                         });

TEST_P(InvokeScaleTest, RunsOnGameTime) {
    // At a quarter speed a 0.1 s frame adds 0.025 s of game time, so 19 frames reach 0.475 and the
    // twentieth reaches the 0.5 that is due.
    engine::Time::SetTimeScale(GetParam().timeScale);
    ASSERT_NE(ultimate->Invoke("EndUltimate", 0.5f), 0u);
    Tenths(GetParam().frames);
    EXPECT_EQ(ultimate->calls.size(), GetParam().runs ? 1u : 0u);
    // A call that has run is no longer pending, so the two results are opposites.
    EXPECT_EQ(ultimate->IsInvoking("EndUltimate"), !GetParam().runs);
}

TEST_F(InvokeTest, RepeatsCancelsByNameAndTellsWhetherItIsPending) {
    ultimate->calls.clear();
    // The notes carry absolute game time and the set-up may have used some, so expected times are
    // counted from here.
    const double t0 = engine::Time::GameTime();
    ultimate->InvokeRepeating("Tick", 0.2f, 0.3f);
    ultimate->Invoke("EndUltimate", 1.0f);
    EXPECT_TRUE(ultimate->IsInvoking("Tick"));
    EXPECT_TRUE(ultimate->IsInvoking("EndUltimate"));
    EXPECT_FALSE(ultimate->IsInvoking("Other"));
    Tenths(9);  // up to t0 + 0.9: ticks at 0.2, 0.5, 0.8
    // Rounds the same way as Now(), so that the two texts can be compared.
    auto at = [t0](double offset) { return std::to_string(static_cast<int>((t0 + offset) * 100.0 + 0.5)); };
    EXPECT_EQ(ultimate->calls, (std::vector<std::string>{"Tick@" + at(0.2), "Tick@" + at(0.5), "Tick@" + at(0.8)}));
    ultimate->CancelInvoke("Tick");
    EXPECT_FALSE(ultimate->IsInvoking("Tick"));
    EXPECT_TRUE(ultimate->IsInvoking("EndUltimate"));
    // Runs on to t0 + 1.4, past 1.1 where the next tick would have come had the cancel not worked.
    Tenths(5);
    EXPECT_EQ(ultimate->calls.back(), "EndUltimate@" + at(1.0));
    // Three ticks before the cancel plus the single call.
    EXPECT_EQ(ultimate->calls.size(), 4u);
    EXPECT_FALSE(ultimate->IsInvoking());
}

TEST_F(InvokeTest, AZeroDelayRunsInTheNextFrameNotTheOneItWasAskedIn) {
    // Makes its request from inside Update, in the middle of a frame, which is where a zero delay
    // could be taken to mean this same frame.
    class Asker : public engine::Behaviour {
    public:
        Ultimate* target = nullptr;
        std::vector<std::int64_t> askedIn;

    protected:
        void Update() override {
            // Asks once; otherwise the second frame would put in a further request.
            if (!askedIn.empty()) return;
            askedIn.push_back(engine::Time::FrameCount());
            target->Invoke("EndUltimate", 0.0f);
        }
    };
    auto& asker = GameObject::Create("Asker").AddComponent<Asker>();
    // Set before any frame is stepped, so the first Update finds it.
    asker.target = ultimate;
    ultimate->calls.clear();
    Tenths(1);
    EXPECT_TRUE(ultimate->calls.empty());
    Tenths(1);
    EXPECT_EQ(ultimate->calls.size(), 1u);
}

TEST_F(InvokeTest, AMissingMethodOrABadRateIsAnErrorLineAndNothingIsPending) {
    EXPECT_EQ(ultimate->Invoke("Unstunt", 1.0f), 0u);
    EXPECT_TRUE(Logged("[engine] cannot invoke 'Unstunt' on Ultimate of 'Hero': it has no method of that name"));
    EXPECT_EQ(ultimate->InvokeRepeating("Interacting", 1.0f, 1.0f), 0u);
    // The name is registered here, so this refusal is about the rate of 0.
    EXPECT_EQ(ultimate->InvokeRepeating("Tick", 1.0f, 0.0f), 0u);
    EXPECT_TRUE(Logged("the repeat rate must be above 0"));
    EXPECT_FALSE(ultimate->IsInvoking());
    EXPECT_EQ(Engine().PendingInvokeCount(), 0u);
    EXPECT_EQ(Errors().size(), 3u);
    // Two seconds, twice the delay asked for, to show that nothing was queued after all.
    Tenths(20);
    EXPECT_TRUE(ultimate->calls.empty());
}

TEST_F(InvokeTest, PendingInvokesGoWithTheirBehaviour) {
    ultimate->InvokeRepeating("Tick", 0.1f, 0.1f);
    ultimate->Invoke("EndUltimate", 0.5f);
    // The component is gone after the next frame, so what follows asks the engine and no longer
    // touches the pointer.
    engine::Destroy(ultimate);
    Tenths(10);
    EXPECT_EQ(Engine().PendingInvokeCount(), 0u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(InvokeTest, DestroyAfterADelayWaitsForThatMuchGameTime) {
    engine::Ref<GameObject> popup(GameObject::Create("Popup"));
    // Each 0.1 s frame now adds 0.025 s of game time, so the 5 s delay takes 200 frames.
    engine::Time::SetTimeScale(0.25f);
    engine::Destroy(popup.Get(), 5.0f);
    Tenths(199);  // 4.975 s of game time
    EXPECT_TRUE(popup);
    Tenths(1);
    EXPECT_FALSE(popup);
}

TEST_F(InvokeTest, TheSmoothedFrameTimeFollowsTheFrameTimeWithoutItsJolts) {
    Frames(30, 0.02f);
    EXPECT_NEAR(engine::Time::SmoothDeltaTime(), 0.02f, 1e-5f);
    Frames(1, 0.2f);  // one slow frame
    EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.2f);
    // The smoothed value closes a fifth of the gap: 0.02 + 0.18 * 0.2 = 0.056, while the plain
    // frame time jumps to 0.2.
    EXPECT_NEAR(engine::Time::SmoothDeltaTime(), 0.02f + (0.2f - 0.02f) * 0.2f, 1e-5f);
    engine::Time::SetTimeScale(0.5f);
    // Enough frames for the jolt to fade. The target is now the scaled frame time, 0.02 * 0.5 =
    // 0.01.
    Frames(60, 0.02f);
    EXPECT_NEAR(engine::Time::SmoothDeltaTime(), 0.01f, 1e-5f);
}

}  // namespace
