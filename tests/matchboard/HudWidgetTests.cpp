// The HUD's time-driven pieces on the engine's virtual clock: the animations, the pop-in text, the small UI
// components, the match clock and the countdowns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/hud/MatchStartCountdown.hpp"
#include "match/hud/anim/HudAnimations.hpp"
#include "match/hud/widgets/MatchTimeIndicator.hpp"
#include "match/hud/widgets/SmallWidgets.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::rooms::RoomArray;
using engine::rooms::RoomValue;

// Checks time-driven HUD components by wiring their public fields on an inactive object,
// activating it so that creation sees those fields, and then stepping the virtual clock to chosen
// moments. Values are sampled inside a phase and just before and after its end, which pins both
// the shape of a motion and its length. End callbacks are counted, so a missing or repeated one
// fails. The match clock is driven by bus events and by room payloads passed straight to its
// handlers.
constexpr float kFine = 0.001f;  // a millisecond step keeps phase edges within a few milliseconds

class HudWidgetTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
    // An inactive object with a rectangle, for components whose creation reads their fields.
    static GameObject& Element(const char* name) {
        GameObject& object = GameObject::Create(name);
        object.SetActive(false);
        object.AddComponent<engine::RectTransform>();
        return object;
    }
    // Reads x alone, which is enough for the animations here; the bar, which grows sideways, has
    // its z checked separately.
    static float ScaleOf(const GameObject& object) { return object.GetTransform().LocalScale().x; }
};

TEST_F(HudWidgetTest, ThePulseGrowsSettlesHoldsAndShrinksInItsFivePhasesThenCallsItsOwnerOnce) {
    GameObject& object = Element("Pulse");
    auto& pulse = object.AddComponent<zk::FeedbackAnimation>();
    pulse.rectTransform = object.GetComponent<engine::RectTransform>();
    // With these values the run lasts 1.5 s: 0.1 growing, 0.1 settling, 1 holding, then 0.25 and
    // 0.05 for the closing growth and shrink.
    pulse.showDuration1 = 0.1f;
    pulse.showDuration2 = 0.1f;
    pulse.waitBetweenAnimation = 1;
    int ended = 0;
    pulse.OnAnimatorEnd.Add([&ended] { ++ended; });
    object.SetActive(true);
    pulse.InitializeAnimation();
    struct Sample {
        float at;  // seconds since the start
        float scale;
    };
    // Grow to 1.3 by 0.1 s, settle to 1 by 0.2 s, hold to 1.2 s, grow to 1.3 by 1.45 s, vanish by 1.5 s.
    const std::vector<Sample> samples{{0.05f, 0.75f}, {0.15f, 1.15f}, {0.7f, 1.0f}, {1.325f, 1.15f}, {1.475f, 0.65f}};
    // Sample times are absolute, so each step advances only by the difference from the last one.
    // The later samples sit halfway through a phase: 1.325 s is midway between 1.2 and 1.45,
    // giving (1 + 1.3) / 2 = 1.15, and 1.475 s is midway through the fall from 1.3 to 0, giving
    // 0.65.
    float now = 0;
    for (const Sample& s : samples) {
        Seconds(s.at - now, kFine);
        now = s.at;
        EXPECT_NEAR(ScaleOf(object), s.scale, 0.08f) << "at " << s.at;
        EXPECT_EQ(ended, 0) << "at " << s.at;
    }
    // Reaches 1.515 s, just past the end of the last phase. The further second after it shows that
    // the end is not reported again.
    Seconds(0.04f, kFine);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(ScaleOf(object), 0);
    Seconds(1, kFine);
    EXPECT_EQ(ended, 1);

    // Without an owner the end is a warning, not a failure.
    pulse.OnAnimatorEnd.Clear();
    // Starts the same component a second time after a finished run; 1.6 s is enough to pass its
    // 1.5 s end, now with nobody listening.
    pulse.InitializeAnimation();
    Seconds(1.6f, kFine);
    EXPECT_TRUE(Logged("OnAnimatorEnd stills null"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(HudWidgetTest, TheBubbleRisesHoldsThenReturnsThroughItsMidpointJumpAndEndsAtItsStart) {
    GameObject& object = Element("Bubble");
    auto& bubble = object.AddComponent<zk::BubbleUpAnimation>();
    bubble.m_RectTransform = object.GetComponent<engine::RectTransform>();
    bubble.m_AnimationOffsetPosition = {0, 100, 0};
    bubble.m_ScaleRange = {1, 1.5f};
    int designer = 0;
    int owner = 0;
    // The end is reported through two channels, a listener list and a delegate. The check inside
    // this callback fixes their order: the delegate must not have run yet.
    bubble.OnAnimatorEnd.AddListener([&] {
        EXPECT_EQ(owner, 0) << "the designer's reactions run first";
        ++designer;
    });
    bubble.OnAnimatorEndDelegate.Add([&owner] { ++owner; });
    object.SetActive(true);
    bubble.InitializeAnimation();
    auto& rect = *object.GetComponent<engine::RectTransform>();
    Seconds(1.01f, kFine);
    EXPECT_NEAR(rect.AnchoredPosition3D().y, 100, 0.5f);
    EXPECT_NEAR(ScaleOf(object), 1.5f, 0.01f);
    Seconds(0.9f, kFine);  // 1.91 s: held
    EXPECT_NEAR(rect.AnchoredPosition3D().y, 100, 0.01f);
    EXPECT_EQ(bubble.State(), zk::BubbleUpAnimation::AnimationState::Up);
    Seconds(0.59f, kFine);  // 2.5 s: just before the midpoint of the return
    EXPECT_NEAR(rect.AnchoredPosition3D().y, 105, 0.5f);
    // The second half of the return starts at 105 at 2.5 s and reaches 0 at 3 s. At 2.75 s it is
    // halfway, hence 52.5.
    Seconds(0.25f, kFine);  // 2.75 s: from twice the middle point towards the start
    EXPECT_NEAR(rect.AnchoredPosition3D().y, 52.5f, 1.0f);
    EXPECT_EQ(designer + owner, 0);
    // Reaches 3.02 s, just past the end of the return, where position and scale must be back at
    // their starting values.
    Seconds(0.27f, kFine);
    EXPECT_NEAR(rect.AnchoredPosition3D().y, 0, 0.01f);
    EXPECT_NEAR(ScaleOf(object), 1, 0.01f);
    EXPECT_EQ(designer, 1);
    EXPECT_EQ(owner, 1);
    EXPECT_EQ(bubble.State(), zk::BubbleUpAnimation::AnimationState::None);
}

TEST_F(HudWidgetTest, AHitMarkerRestartedMidwayRestoresItsLookAndRunsAFullFifthOfASecond) {
    GameObject& object = Element("Marker");
    auto& image = object.AddComponent<engine::Image>();
    image.SetColor({1, 1, 1, 0.9f});
    auto& marker = object.AddComponent<zk::HitMarkerAnimation>();
    marker.rectTransform = object.GetComponent<engine::RectTransform>();
    marker.image = &image;
    int ended = 0;
    marker.OnAnimatorEnd.Add([&ended] { ++ended; });
    object.SetActive(true);
    marker.StartAnimation();
    Seconds(0.1f, kFine);
    EXPECT_LT(ScaleOf(object), 1.0f);
    // The look must be restored by the call itself, as no frame runs before the two checks below
    // it.
    marker.StartAnimation();
    EXPECT_FLOAT_EQ(ScaleOf(object), 1.0f);
    EXPECT_FLOAT_EQ(image.GetColor().a, 0.9f);
    // Counted from the restart. If the time of the interrupted run were kept, 0.1 s of the 0.2 s
    // would already be used up and the end would come within this step.
    Seconds(0.19f, kFine);
    EXPECT_EQ(ended, 0);
    Seconds(0.02f, kFine);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(ScaleOf(object), 0.75f);
    EXPECT_FLOAT_EQ(image.GetColor().a, 0.3f);
    // Disabled mid-run, it stops where it is.
    marker.StartAnimation();
    // A quarter of the run, so the marker is certainly still animating when it is disabled.
    Seconds(0.05f, kFine);
    marker.SetEnabled(false);
    EXPECT_FALSE(marker.IsAnimating());
}

TEST_F(HudWidgetTest, FadesLoopAndFadeOutsRestartFromFullAlpha) {
    GameObject& object = Element("Fades");
    auto& image = object.AddComponent<engine::Image>();
    image.SetColor({1, 1, 1, 0});
    auto& loop = object.AddComponent<zk::ImageFadeLoopAnimation>();
    loop.m_Image = &image;
    auto& fade = object.AddComponent<zk::ImageFadeOut>();
    // The fade-out gets an image of its own, so that it and the loop do not both write the same
    // alpha.
    auto& other = GameObject::Create("Other").AddComponent<engine::Image>();
    fade.imageToFade = &other;
    int faded = 0;
    fade.OnAnimatorEnd.Add([&faded] { ++faded; });
    object.SetActive(true);

    // A new loop fades out: at alpha 0 it turns to fading in after one frame.
    loop.StartAnimation();
    Frames(1);
    EXPECT_TRUE(loop.IsFadingIn());
    // A whole fade takes one second, so half a second from alpha 0 gives about 0.5.
    Seconds(0.5f, kFine);
    EXPECT_NEAR(image.GetColor().a, 0.5f, 0.02f);
    loop.EndAnimation();
    Seconds(0.5f, kFine);
    EXPECT_NEAR(image.GetColor().a, 0.5f, 0.02f) << "ended, it holds";

    fade.StartFadeOutAnimation();
    Seconds(0.6f, kFine);
    EXPECT_NEAR(other.GetColor().a, 0.4f, 0.01f);
    // Called at alpha 0.4. One millisecond later the alpha must be close to 1 again, and the run
    // needs a full second from here. The count of 1 at the end also shows that the interrupted run
    // reported no end.
    fade.RestartAnimation();
    Frames(1, kFine);
    EXPECT_NEAR(other.GetColor().a, 1.0f, 0.01f);
    Seconds(1.01f, kFine);
    EXPECT_EQ(faded, 1);
    EXPECT_FLOAT_EQ(other.GetColor().a, 0);
}

TEST_F(HudWidgetTest, ThePopInRunsItsPhasesOnceAndEndsExactlyOnce) {
    struct Case {
        float d1, d2, d3;
        float total;  // d1 + d2 + d3 + 1 + 0.3
    };
    // The totals are the three durations plus 1.3 s: 45 + 1.3 = 46.3 and 0 + 0.5 + 0.5 + 1.3 =
    // 2.3. The second case has a first phase of no length, which must be skipped and must not
    // spoil the scale.
    for (const Case& c : {Case{15, 15, 15, 46.3f}, Case{0, 0.5f, 0.5f, 2.3f}}) {
        GameObject& object = Element("PopIn");
        auto& pop = object.AddComponent<zk::UIAnimation>();
        pop.showDuration1 = c.d1;
        pop.showDuration2 = c.d2;
        pop.showDuration3 = c.d3;
        pop.rectTransform = object.GetComponent<engine::RectTransform>();
        int ended = 0;
        pop.OnAnimatorEnd.AddListener([&ended] { ++ended; });
        // No start call follows, because this animation runs by itself from its creation. The
        // durations and the callback must therefore be in place before this line.
        object.SetActive(true);
        // A step of 10 ms keeps the 46 s case to a few thousand frames. This first frame counts
        // towards the total, so the checks below fall 0.09 s before the end and 0.11 s after it.
        Frames(1, 0.01f);
        if (c.d1 == 0) {
            EXPECT_NEAR(ScaleOf(object), 1.3f, 0.02f) << "no growth: straight to the settle";
        }
        Seconds(c.total - 0.1f, 0.01f);
        EXPECT_EQ(ended, 0) << c.total;
        Seconds(0.2f, 0.01f);
        EXPECT_EQ(ended, 1) << c.total;
        Seconds(2, 0.01f);
        EXPECT_EQ(ended, 1) << c.total;
        // The callback holds a reference to this pass's counter, so the object is removed before
        // the counter goes out of scope.
        engine::Destroy(&object);
        Frames(1);
    }
}

TEST_F(HudWidgetTest, TheSmallComponentsDoWhatTheirNamesSay) {
    // The compass strip: at its start facing forward, half a turn's pixels facing backwards.
    GameObject& target = GameObject::Create("Target");
    GameObject& strip = Element("Compass");
    // Set before activation, because the strip moves relative to the position it has at its
    // creation.
    strip.GetTransform().SetPosition({10, 5, 0});
    auto& compass = strip.AddComponent<zk::CompassHandler>();
    compass.numberOfPixelsNorthToNorth = 720;
    compass.target = &target;
    strip.SetActive(true);
    Frames(1);
    EXPECT_NEAR(strip.GetTransform().Position().x, 10, 0.01f);
    target.GetTransform().SetRotation(engine::Quaternion::Euler(0, 180, 0));
    Frames(1);
    // 720 pixels stand for a full turn, so 180 degrees move the strip by 360. The absolute value
    // leaves open to which side it goes.
    EXPECT_NEAR(std::abs(strip.GetTransform().Position().x - 10), 360, 0.5f);
    EXPECT_FLOAT_EQ(strip.GetTransform().Position().y, 5);

    // Icon sizes: a zero width never resizes; both above 0 size once.
    GameObject& icon = Element("Icon");
    icon.AddComponent<engine::Image>();
    auto& size = icon.AddComponent<zk::SetIconSize>();
    // The width is left at 0 for now. The component must keep waiting through the three frames
    // rather than give up or apply the height alone.
    size.height = 20;
    const engine::Vector2 before = icon.GetComponent<engine::RectTransform>()->SizeDelta();
    icon.SetActive(true);
    Frames(3);
    EXPECT_EQ(icon.GetComponent<engine::RectTransform>()->SizeDelta(), before) << "a zero width never resizes";
    size.width = 30;
    Frames(1);
    EXPECT_EQ(icon.GetComponent<engine::RectTransform>()->SizeDelta(), (engine::Vector2{30, 20}));
    size.width = 50;
    Frames(1);
    EXPECT_EQ(icon.GetComponent<engine::RectTransform>()->SizeDelta(), (engine::Vector2{30, 20})) << "once only";

    // The growing bar runs once from its creation and stays at its end.
    GameObject& bar = Element("Bar");
    bar.AddComponent<zk::HorizontalScaler>();
    bar.SetActive(true);
    // The bar gains 1 in scale per second, from 1 to 2, so half a second gives 1.5 and the two
    // seconds after that go well past its end.
    Seconds(0.5f, kFine);
    EXPECT_NEAR(ScaleOf(bar), 1.5f, 0.01f);
    Seconds(2, kFine);
    EXPECT_FLOAT_EQ(ScaleOf(bar), 2);
    EXPECT_FLOAT_EQ(bar.GetTransform().LocalScale().z, 1);

    // A player row: texts as given (an empty one too), the ping with its unit, the overlay by state.
    GameObject& row = Element("Row");
    auto& fill = row.AddComponent<zk::PlayerFill>();
    // Starts with a text so that the empty nickname is seen to replace it, not to be skipped.
    fill.nickname = &GameObject::Create("Nick", &row).AddComponent<engine::Text>("old");
    fill.ping = &GameObject::Create("Ping", &row).AddComponent<engine::Text>();
    GameObject& overlay = GameObject::Create("Overlay", &row);
    fill.deathOverlay = &overlay;
    row.SetActive(true);
    fill.SetNickname("");
    fill.SetPing("42");
    fill.SetDead();
    EXPECT_EQ(fill.nickname->GetText(), "");
    EXPECT_EQ(fill.ping->GetText(), "42ms");
    EXPECT_TRUE(overlay.ActiveSelf());
    fill.SetAlive();
    EXPECT_FALSE(overlay.ActiveSelf());
    fill.SetReady(true);  // no image set: nothing happens
    EXPECT_TRUE(Errors().empty());
}

class ClockTest : public HudWidgetTest {
protected:
    // Builds a clock whose text, content and component share one object. Hiding the content
    // therefore deactivates the clock's own object, and the events that show it again must reach
    // it while it is inactive. The map kind is set before activation because it decides whether
    // the clock starts out hidden.
    zk::MatchTimeIndicator& Clock(bool matchMaking) {
        GameObject& object = GameObject::Create("Clock");
        object.SetActive(false);
        auto& clock = object.AddComponent<zk::MatchTimeIndicator>();
        clock.m_TimeText = &object.AddComponent<engine::Text>("--:--");
        clock.m_TimeTextContent = &object;
        clock.m_IsMatchMaking = matchMaking;
        object.SetActive(true);
        return clock;
    }
    // Hands over the payload in the order the handler reads it: the seconds first, then the text
    // ready for display.
    static void Time(zk::MatchTimeIndicator& clock, int seconds, const char* text) {
        clock.OnMatchTimeChanged(RoomArray{RoomValue{seconds}, RoomValue{std::string(text)}});
    }
    static bool Shown(const zk::MatchTimeIndicator& clock) { return clock.GetGameObject().ActiveSelf(); }
};

TEST_F(ClockTest, OnTheMapTheClockWaitsForTheStartHidesAtZeroAndForTheEndCountdownAndShowsTheServersText) {
    zk::MatchTimeIndicator& clock = Clock(false);
    EXPECT_FALSE(Shown(clock));
    Time(clock, 180, "03:00");
    EXPECT_FALSE(Shown(clock)) << "hidden until the start countdown is over";
    EXPECT_EQ(clock.m_TimeText->GetText(), "03:00");
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
    EXPECT_TRUE(Shown(clock));
    // The seconds and the text disagree on purpose: the clock must show the text it is given and
    // not build one from the 61.
    Time(clock, 61, "");
    EXPECT_EQ(clock.m_TimeText->GetText(), "") << "an empty text shows empty, not the previous time";
    engine::EventBus::Execute("OnEndingMatch", true);
    EXPECT_FALSE(Shown(clock));
    engine::EventBus::Execute("OnEndingMatch", false);
    EXPECT_TRUE(Shown(clock));
    clock.OnRoundEnded({RoomValue{1}, RoomValue{2}});
    EXPECT_FALSE(Shown(clock));
    Time(clock, 30, "00:30");
    EXPECT_FALSE(Shown(clock)) << "a round's end hides it until the next start";
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
    // The round's end had hidden the clock, so the event before this line shows it first. Only
    // then does the check prove that zero seconds hide it, while the time and text are still taken
    // over.
    Time(clock, 0, "00:00");
    EXPECT_FALSE(Shown(clock));
    EXPECT_EQ(clock.Time(), 0);
    EXPECT_EQ(clock.m_TimeText->GetText(), "00:00");
    // A payload that does not fit changes nothing.
    clock.OnMatchTimeChanged({RoomValue{"04:58"}});
    EXPECT_EQ(clock.m_TimeText->GetText(), "00:00");
}

TEST_F(ClockTest, InTheWaitingMapTheClockAndItsFlagFollowTheServersCountdown) {
    // The flag is static and outlives any one clock, so it is reset here to keep the test
    // independent of those run before it.
    zk::MatchTimeIndicator::MatchmakingCountdownStarted = false;
    zk::MatchTimeIndicator& clock = Clock(true);
    EXPECT_TRUE(Shown(clock));
    Time(clock, 30, "00:30");
    EXPECT_TRUE(Shown(clock));
    EXPECT_TRUE(zk::MatchTimeIndicator::MatchmakingCountdownStarted);
    engine::EventBus::Execute("OnEndingMatch", true);
    EXPECT_TRUE(Shown(clock)) << "the end countdown is the map's business";
    // A negative time means that no countdown is running: it hides the clock and clears the flag.
    // The zero sent afterwards updates the text but does not set the flag again.
    Time(clock, -1, "");
    EXPECT_FALSE(Shown(clock));
    EXPECT_FALSE(zk::MatchTimeIndicator::MatchmakingCountdownStarted);
    Time(clock, 0, "00:00");
    EXPECT_FALSE(zk::MatchTimeIndicator::MatchmakingCountdownStarted);
    EXPECT_EQ(clock.m_TimeText->GetText(), "00:00");
}

TEST_F(ClockTest, AStartCountdownInitialisedTwiceKeepsItsToggle) {
    GameObject& container = GameObject::Create("Countdown");
    container.SetActive(false);
    // The component sits outside the container it controls, so its own object stays active while
    // the container is hidden.
    auto& countdown = GameObject::Create("Start").AddComponent<zk::MatchStartCountdown>();
    countdown.m_Container = &container;
    countdown.m_CountText = &GameObject::Create("Count", &container).AddComponent<engine::Text>("3");
    countdown.m_StartText = &GameObject::Create("Go", &container).AddComponent<engine::Text>("Fight!");
    countdown.Initialize();
    EXPECT_TRUE(container.ActiveSelf());
    countdown.SetText("");
    EXPECT_EQ(countdown.m_CountText->GetText(), "");
    // Swaps the number for the start text. The second Initialize must leave that swap alone; if it
    // reset the view, the number would appear again over a countdown that has already ended.
    countdown.Toggle();
    countdown.Initialize();
    EXPECT_FALSE(countdown.m_CountText->Enabled());
    EXPECT_TRUE(countdown.m_StartText->Enabled());
    countdown.Finish();
    EXPECT_FALSE(container.ActiveSelf());
}

}  // namespace
