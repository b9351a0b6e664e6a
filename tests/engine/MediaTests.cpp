/*
 * Tests the animator's state machine and clip events, then the audio source and the video player,
 * all driven by counting frames of 1/60 s. A test builds a controller or clip, puts the component
 * on a new object, runs frames to just before the expected moment and then one more, so an effect
 * that comes a frame early or late fails. Listeners and a message recorder collect what was
 * raised, in order, and the tests compare the whole list. Frame counts follow from length divided
 * by speed or time scale: 0.5 s at normal speed is 30 frames. Refused calls are checked through
 * the captured log lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/media/VideoPlayer.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::AnimatorCondition;
using engine::AnimatorController;
using engine::Animator;
using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::VideoClip;
using engine::VideoPlayer;

// The transition cover: Idle -(trigger "Start")-> Covering (0.5 s) -(after its length)-> Covered.
std::shared_ptr<const AnimatorController> CoverController() {
    AnimatorController c;
    c.AddTrigger("Start");
    c.AddState({.name = "Idle"});
    // The events are listed out of order on purpose: "OnHalf" at 0.25 s must still be raised
    // before "OnCovered" at 0.5 s. The second one sits on the very end of the state, so it also
    // tests that the end event is not lost when the state moves on.
    c.AddState({.name = "Covering", .length = 0.5f, .events = {{0.5f, "OnCovered"}, {0.25f, "OnHalf"}}});
    c.AddState({.name = "Covered"});
    c.AddTransition({.from = "Idle", .to = "Covering", .conditions = {AnimatorCondition::Trigger("Start")}});
    // Has no condition; reaching the length of "Covering" is the whole cause.
    c.AddTransition({.from = "Covering", .to = "Covered", .afterLength = true});
    return std::make_shared<const AnimatorController>(std::move(c));
}

// Fixture for the animator, audio and video tests. The two lists at the end collect from all
// animators made through MakeAnimator in one test, so a test that makes several gets their entries
// mixed in the order raised.
class MediaTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }

    // An animator on a new active object, with the state names it enters recorded.
    Animator& MakeAnimator(std::shared_ptr<const AnimatorController> controller, const std::string& name = "Anim") {
        auto& animator = GameObject::Create(name).AddComponent<Animator>();
        animator.OnStateEntered.Add([this](const std::string& state) { m_Entered.push_back(state); });
        animator.AnimationEvent.Add([this](const std::string& fn) { m_Events.push_back(fn); });
        // Set after the listeners are added: on an active object this enters the first state at
        // once, and that entry would otherwise not be recorded.
        animator.SetController(std::move(controller));
        return animator;
    }

    // Counts captured lines of any type, not only errors, so warnings can be checked to come once.
    std::size_t CountLogged(const std::string& fragment) const {
        std::size_t n = 0;
        for (const auto& line : LogLines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }

    std::vector<std::string> m_Entered;
    std::vector<std::string> m_Events;
};

// ---- Animator

TEST_F(MediaTest, TriggerDrivesTransitionAndIsConsumed) {
    Animator& animator = MakeAnimator(CoverController());
    EXPECT_EQ(animator.CurrentStateName(), "Idle");  // entered at once: the object is active
    Frames(5);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");

    animator.SetTrigger("Start");
    EXPECT_TRUE(animator.IsTriggerSet("Start"));
    // One frame takes the transition and uses up the trigger.
    Frames(1);
    EXPECT_EQ(animator.CurrentStateName(), "Covering");
    EXPECT_FALSE(animator.IsTriggerSet("Start"));

    // Consumed: back in Idle, nothing fires it again.
    animator.Play("Idle");
    Frames(5);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    // Exactly three entries: a trigger that was still set after Play would have added a second
    // "Covering".
    EXPECT_EQ(m_Entered, (std::vector<std::string>{"Idle", "Covering", "Idle"}));

    // A trigger reset before the animator sees it does nothing; one set stays set until a transition uses it.
    animator.SetTrigger("Start");
    animator.ResetTrigger("Start");
    // The reset came before a frame ran, so nothing had looked at the trigger while it was set.
    Frames(2);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MediaTest, StateWithLengthMovesOnAfterItScaledBySpeed) {
    struct Case {
        float speed;
        int frames;  // frames of 1/60 s for the 0.5 s state
    };
    // 0.5 s is 30 frames; at speed 2 it takes 15 and at speed 0.5 it takes 60.
    for (Case c : {Case{1.0f, 30}, Case{2.0f, 15}, Case{0.5f, 60}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        Animator& animator = MakeAnimator(CoverController());
        animator.SetSpeed(c.speed);
        animator.Play("Covering");
        // Stops one frame short of the end, so that the next frame alone must make the change.
        Frames(c.frames - 1);
        EXPECT_EQ(animator.CurrentStateName(), "Covering");
        Frames(1);
        EXPECT_EQ(animator.CurrentStateName(), "Covered");
        Frames(c.frames);
        EXPECT_EQ(animator.CurrentStateName(), "Covered");  // a state without length holds
    }
}

TEST_F(MediaTest, TimeScaleStretchesStates) {
    Animator& animator = MakeAnimator(CoverController());
    animator.Play("Covering");
    engine::Time::SetTimeScale(0.5f);
    // At half time scale each frame advances 1/120 s, so 0.5 s takes 60 frames; after 59 the state
    // must still hold.
    Frames(59);
    EXPECT_EQ(animator.CurrentStateName(), "Covering");
    Frames(1);
    EXPECT_EQ(animator.CurrentStateName(), "Covered");
}

TEST_F(MediaTest, AnimationEventsFireOnceWhenTheirTimePasses) {
    Animator& animator = MakeAnimator(CoverController());
    animator.Play("Covering");
    // 14 frames are about 0.233 s, just short of the event at 0.25 s.
    Frames(14);
    EXPECT_TRUE(m_Events.empty());
    Frames(1);  // 0.25 s
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnHalf"}));
    // 29 frames in all, about 0.483 s: neither a repeat of "OnHalf" nor an early "OnCovered".
    Frames(14);
    EXPECT_EQ(m_Events.size(), 1u);
    Frames(1);  // 0.5 s: the end event fires before the state moves on in the same frame
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnHalf", "OnCovered"}));
    EXPECT_EQ(animator.CurrentStateName(), "Covered");
    // "Covered" has no events, and those of the state left behind must not go on firing.
    Frames(60);
    EXPECT_EQ(m_Events.size(), 2u);

    // Entering the state again runs its events again.
    animator.Play("Covering");
    Frames(30);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnHalf", "OnCovered", "OnHalf", "OnCovered"}));
}

TEST_F(MediaTest, LoopingStateFiresItsEventsEachCycle) {
    AnimatorController c;
    // An event at time 0 belongs to the start of each cycle, so it has to fire on entry and again
    // at each wrap.
    c.AddState({.name = "Pulse", .length = 0.5f, .loop = true, .events = {{0.0f, "Begin"}, {0.25f, "Mid"}}});
    Animator& animator = MakeAnimator(std::make_shared<const AnimatorController>(std::move(c)));
    Frames(60);  // two cycles, and the third has begun
    // After 60 frames, 1.0 s, the wrap into the third cycle has just happened: its "Begin" has
    // fired, its "Mid" is still 0.25 s away, and the state time is back at 0.
    EXPECT_EQ(m_Events, (std::vector<std::string>{"Begin", "Mid", "Begin", "Mid", "Begin"}));
    EXPECT_EQ(animator.CurrentStateName(), "Pulse");
    EXPECT_NEAR(animator.CurrentStateTime(), 0.0, 1e-4);
}

TEST_F(MediaTest, EventCallbackMayMoveTheState) {
    Animator& animator = MakeAnimator(CoverController());
    animator.AnimationEvent.Add([&animator](const std::string& fn) {
        // Changes the state from inside the event callback, while the animator is in the middle of
        // its step.
        if (fn == "OnHalf") animator.Play("Idle");
    });
    animator.Play("Covering");
    // 40 frames are about 0.67 s, well past the 0.5 s at which "OnCovered" would have fired had
    // the state gone on.
    Frames(40);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnHalf"}));  // OnCovered belonged to the state left
}

TEST_F(MediaTest, ConditionsOnParameters) {
    // One row of the table: the condition on the only transition, what is done to the parameters
    // before the first frame, and whether the transition must then be taken.
    struct Case {
        const char* name;
        AnimatorCondition condition;
        std::function<void(Animator&)> set;
        bool taken;
    };
    // Greater and Less are strict: 2 is not greater than 2, and 0.5 is not less than 0.5. "Flag"
    // is not declared by the controller; setting it by name creates it as a bool, and a numeric
    // comparison on a bool fails. The condition on "Nothing" names a parameter that does not exist
    // and fails as well.
    const std::vector<Case> cases = {
        {"bool true", AnimatorCondition::Bool("Open", true), [](Animator& a) { a.SetBool("Open", true); }, true},
        {"bool true unset", AnimatorCondition::Bool("Open", true), [](Animator&) {}, false},
        {"bool false default", AnimatorCondition::Bool("Open", false), [](Animator&) {}, true},
        {"bool false set", AnimatorCondition::Bool("Open", false), [](Animator& a) { a.SetBool("Open", true); }, false},
        {"int greater", AnimatorCondition::Greater("Step", 2), [](Animator& a) { a.SetInteger("Step", 3); }, true},
        {"int not greater", AnimatorCondition::Greater("Step", 2), [](Animator& a) { a.SetInteger("Step", 2); }, false},
        {"int equals", AnimatorCondition::Equals("Step", 2), [](Animator& a) { a.SetInteger("Step", 2); }, true},
        {"int not equal", AnimatorCondition::NotEqual("Step", 2), [](Animator& a) { a.SetInteger("Step", 2); }, false},
        {"float less", AnimatorCondition::Less("Blend", 0.5), [](Animator& a) { a.SetFloat("Blend", 0.25f); }, true},
        {"float not less", AnimatorCondition::Less("Blend", 0.5), [](Animator& a) { a.SetFloat("Blend", 0.5f); }, false},
        {"float greater", AnimatorCondition::Greater("Blend", 0.5), [](Animator& a) { a.SetFloat("Blend", 0.75f); }, true},
        {"wrong type", AnimatorCondition::Greater("Flag", 0), [](Animator& a) { a.SetBool("Flag", true); }, false},
        {"unknown", AnimatorCondition::Trigger("Nothing"), [](Animator&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatorController controller;
        controller.AddBool("Open");
        controller.AddInt("Step");
        controller.AddFloat("Blend");
        controller.AddState({.name = "A"});
        controller.AddState({.name = "B"});
        controller.AddTransition({.from = "A", .to = "B", .conditions = {c.condition}});
        // A new controller and animator for each row, so no parameter value carries over from the
        // row before.
        Animator& animator = MakeAnimator(std::make_shared<const AnimatorController>(std::move(controller)));
        c.set(animator);
        Frames(1);
        EXPECT_EQ(animator.CurrentStateName(), c.taken ? "B" : "A");
    }
}

TEST_F(MediaTest, AnyStateTransitionsComeFirstAndDoNotReenterTheirTarget) {
    AnimatorController c;
    c.AddState({.name = "Idle"});
    c.AddState({.name = "Run"});
    c.AddState({.name = "Dead"});
    c.AddTransition({.from = "Idle", .to = "Run", .conditions = {AnimatorCondition::Bool("Running", true)}});
    // A transition without a source state applies from any state.
    c.AddTransition({.to = "Dead", .conditions = {AnimatorCondition::Bool("Dying", true)}});
    Animator& animator = MakeAnimator(std::make_shared<const AnimatorController>(std::move(c)));
    // Both conditions hold in the same frame. "Run" is missing from the entered list, so the
    // any-state transition was tried before Idle's own.
    animator.SetBool("Running", true);
    animator.SetBool("Dying", true);
    // "Dying" stays true for all 5 frames; without the rule against re-entry, "Dead" would be
    // recorded again in later frames.
    Frames(5);
    EXPECT_EQ(animator.CurrentStateName(), "Dead");
    EXPECT_EQ(m_Entered, (std::vector<std::string>{"Idle", "Dead"}));
}

TEST_F(MediaTest, ParametersUnknownReadsAreZeroAndWrongTypesAreRefused) {
    AnimatorController c;
    c.AddInt("Step", 2);
    c.AddState({.name = "A"});
    Animator& animator = MakeAnimator(std::make_shared<const AnimatorController>(std::move(c)));

    EXPECT_EQ(animator.GetInteger("Step"), 2);  // the controller's default
    EXPECT_FALSE(animator.GetBool("Missing"));
    EXPECT_EQ(animator.GetInteger("Missing"), 0);
    EXPECT_EQ(animator.GetFloat("Missing"), 0.0f);
    EXPECT_FALSE(animator.IsTriggerSet("Other"));
    // Three reads of "Missing", through three different getters, give one line between them. These
    // lines are not errors, as the check below shows.
    EXPECT_EQ(CountLogged("has no parameter 'Missing'"), 1u);  // once per name
    EXPECT_EQ(CountLogged("has no parameter 'Other'"), 1u);
    EXPECT_TRUE(Errors().empty());

    // "Step" is an int, so the bool setter is refused with an error and the value of 2 stays.
    animator.SetBool("Step", true);
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Logged("SetBool(\"Step\") ignored: the parameter is of type int"));
    EXPECT_EQ(animator.GetInteger("Step"), 2);

    // Setting an undeclared parameter creates it.
    animator.SetFloat("Blend", 0.5f);
    EXPECT_TRUE(animator.HasParameter("Blend"));
    EXPECT_EQ(animator.GetFloat("Blend"), 0.5f);
}

TEST_F(MediaTest, BadControllerAndUnknownStatesAreLoggedAndChangeNothing) {
    AnimatorController c;
    c.AddState({.name = "A"});
    c.AddState({.name = "A"});
    // The controller has a repeated state and a transition to nowhere. Both are reported when it
    // is set, and the rest still works: the animator runs in "A".
    c.AddTransition({.from = "A", .to = "Nowhere"});
    Animator& animator = MakeAnimator(std::make_shared<const AnimatorController>(std::move(c)));
    EXPECT_TRUE(Logged("state 'A' is defined twice"));
    EXPECT_TRUE(Logged("leads to the unknown state 'Nowhere'"));
    Frames(3);
    EXPECT_EQ(animator.CurrentStateName(), "A");

    // Taken after the controller's own errors, so only the line from the failed Play is counted.
    const auto errors = Errors().size();
    EXPECT_FALSE(animator.Play("Missing"));
    EXPECT_EQ(Errors().size(), errors + 1);
    EXPECT_TRUE(Logged("'Anim' has no state 'Missing'"));
    EXPECT_EQ(animator.CurrentStateName(), "A");

    // Without a controller there are no states.
    Animator& bare = GameObject::Create("Bare").AddComponent<Animator>();
    EXPECT_EQ(bare.CurrentStateName(), "");
    EXPECT_FALSE(bare.Play("A"));
    // Steps the animator that has no controller, which must do nothing.
    Frames(1);
}

TEST_F(MediaTest, FireAnimationEventRaisesTheNoticeDirectly) {
    Animator& animator = MakeAnimator(CoverController());
    // Disabled first: the direct call raises the notice without needing the animator to run.
    animator.SetEnabled(false);
    animator.FireAnimationEvent("OnAnimationEnd");
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnAnimationEnd"}));
}

TEST_F(MediaTest, DisabledAnimatorHoldsAndEnablingReentersTheEntryState) {
    Animator& animator = MakeAnimator(CoverController());
    animator.SetTrigger("Start");
    // The first of the 10 frames takes the trigger; the rest run inside "Covering", well short of
    // its 0.5 s.
    Frames(10);
    ASSERT_EQ(animator.CurrentStateName(), "Covering");
    const double time = animator.CurrentStateTime();

    animator.SetEnabled(false);
    Frames(60);
    EXPECT_EQ(animator.CurrentStateName(), "Covering");
    // Compared exactly, not within a tolerance, since no step at all may have been taken while
    // disabled.
    EXPECT_EQ(animator.CurrentStateTime(), time);

    animator.SetEnabled(true);  // the cover's reveal plays again from its entry state
    EXPECT_EQ(animator.CurrentStateName(), "Idle");

    animator.SetKeepStateOnDisable(true);
    animator.SetTrigger("Start");
    // The same trigger and the same 10 frames as above, so the state time must again equal the one
    // stored in time, provided that disabling and enabling keep it.
    Frames(10);
    animator.SetEnabled(false);
    animator.SetEnabled(true);
    EXPECT_EQ(animator.CurrentStateName(), "Covering");
    EXPECT_NEAR(animator.CurrentStateTime(), time, 1e-6);
}

TEST_F(MediaTest, ControllerSetOnAnInactiveObjectStartsWhenItIsActivated) {
    GameObject& go = GameObject::Create("Cover");
    go.SetActive(false);
    auto& animator = go.AddComponent<Animator>();
    animator.SetController(CoverController());
    // On an inactive object the controller is stored, but no state is entered until activation.
    EXPECT_EQ(animator.CurrentStateName(), "");
    go.SetActive(true);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
}

// ---- Animator: parameters by id, Play at a time, manual steps, clip tables

// Records the named messages it registered: which, when (game time) and with what argument.
class MessageRecorder : public engine::Behaviour {
public:
    struct Call {
        std::string method;
        double time;
        engine::MessageArg arg;
    };
    // Registers a handler under the given name. The name is captured by value because the handler
    // runs long after this call returns, and the game time is read when the message arrives, not
    // when it was scheduled.
    void Listen(const std::string& method) {
        RegisterMessage(method, [this, method](const engine::MessageArg& arg) {
            calls.push_back({method, engine::Time::GameTime(), arg});
        });
    }
    // The names alone, in order of arrival, for comparing a whole run in one expression.
    [[nodiscard]] std::vector<std::string> Methods() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.method);
        return out;
    }
    std::vector<Call> calls;
};

// Idle -(bool "Open")-> Opening (0.5 s) -> Opened, with a clip table on both kinds of cause.
std::shared_ptr<const AnimatorController> ChestController() {
    AnimatorController c;
    c.AddBool("Open");
    c.AddTrigger("Load");
    c.AddInt("Victory");
    c.AddState({.name = "Idle"});
    c.AddState({.name = "Opening", .length = 0.5f});
    c.AddState({.name = "Opened"});
    c.AddTransition({.from = "Idle", .to = "Opening", .conditions = {AnimatorCondition::Bool("Open", true)}});
    c.AddTransition({.from = "Opening", .to = "Opened", .afterLength = true});
    // For a bool parameter the row's value is 1 for true and 0 for false, so opening and closing
    // each have their own row and delay.
    c.AddClipEvent({.parameter = "Open", .value = 1, .delay = 0.5f, .method = "OnOpened"});
    c.AddClipEvent({.parameter = "Open", .value = 0, .delay = 0.0f, .method = "OnClosed"});
    // A trigger has no value to match: setting it is the cause.
    c.AddClipEvent({.parameter = "Load", .delay = 0.25f, .method = "OnLoad"});
    // Calls when the int becomes 2 and passes the int 2; the row below passes a string instead, so
    // both kinds of argument are covered.
    c.AddClipEvent({.parameter = "Victory", .value = 2, .delay = 0.0f, .method = "OnVictory", .argument = 2});
    // Caused by entering a state and not by a parameter. With "Open" set, Opening begins in frame
    // 1, Opened in frame 31, and this call comes 15 frames later, in frame 46.
    c.AddClipEvent({.state = "Opened", .delay = 0.25f, .method = "OnAnimationEnd", .argument = std::string("chest")});
    return std::make_shared<const AnimatorController>(std::move(c));
}

// Adds the chest animator and its recorder to the media fixture, for tests of calls scheduled by a
// clip table.
class AnimatorClipTest : public MediaTest {
protected:
    // An animator running the chest controller beside a recorder of every method its table names.
    Animator& MakeChest() {
        Animator& animator = MakeAnimator(ChestController(), "Chest");
        recorder = &animator.GetGameObject().AddComponent<MessageRecorder>();
        // Listens to each method of the table; one left out would log an error for having no
        // receiver and upset the tests that count errors.
        for (const char* m : {"OnOpened", "OnClosed", "OnLoad", "OnVictory", "OnAnimationEnd"}) recorder->Listen(m);
        return animator;
    }
    // Points at the recorder of the latest MakeChest call. It is null before the first, and a
    // further call replaces it.
    MessageRecorder* recorder = nullptr;
};

TEST_F(MediaTest, ParametersByIdAreTheParametersByName) {
    // Being accepted in a static_assert shows that the id can be computed at compile time.
    static_assert(Animator::StringToHash("Dying") == Animator::StringToHash("Dying"));
    EXPECT_NE(Animator::StringToHash("Open"), Animator::StringToHash("Close"));
    const int dying = Animator::StringToHash("Dying");
    const int weapon = Animator::StringToHash("WeaponIndex");
    const int blend = Animator::StringToHash("Blend");
    const int jump = Animator::StringToHash("Jump");

    AnimatorController c;
    c.AddBool("Dying");
    c.AddInt("WeaponIndex");
    c.AddFloat("Blend");
    c.AddTrigger("Jump");
    c.AddState({.name = "A"});
    Animator& animator = MakeAnimator(std::make_shared<const AnimatorController>(std::move(c)));

    animator.SetBool(dying, true);
    // Set by name here and read by id below, while the others go the opposite way, so both forms
    // must reach the same stored value.
    animator.SetInteger("WeaponIndex", 5);
    animator.SetFloat(blend, 0.75f);
    animator.SetTrigger(jump);
    EXPECT_TRUE(animator.GetBool("Dying"));
    EXPECT_EQ(animator.GetInteger(weapon), 5);
    EXPECT_EQ(animator.GetFloat("Blend"), 0.75f);
    EXPECT_TRUE(animator.IsTriggerSet("Jump"));
    animator.ResetTrigger(jump);
    EXPECT_FALSE(animator.IsTriggerSet(jump));
    EXPECT_TRUE(animator.HasParameter(dying));
    EXPECT_TRUE(Errors().empty());

    // By id a parameter must exist: nothing is created, and a wrong type changes nothing.
    const int missing = Animator::StringToHash("Run");
    // Setting an undeclared parameter by name creates it; by id the call is refused with an error
    // instead.
    animator.SetBool(missing, true);
    EXPECT_FALSE(animator.HasParameter(missing));
    EXPECT_TRUE(Logged("SetBool(" + std::to_string(missing) + ") ignored: no parameter has that id"));
    animator.SetFloat(dying, 1.0f);
    EXPECT_TRUE(Logged("SetFloat(\"Dying\") ignored: the parameter is of type bool"));
    EXPECT_TRUE(animator.GetBool(dying));
    // Counted before the read below, which logs a line of its own.
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_FALSE(animator.GetBool(missing));
    EXPECT_TRUE(Logged("has no parameter '#" + std::to_string(missing) + "'"));
}

TEST_F(MediaTest, PlayAtANormalisedTimeSkipsTheEventsBeforeIt) {
    Animator& animator = MakeAnimator(CoverController());
    ASSERT_TRUE(animator.Play("Covering", 0, 0.6f));  // 0.3 s in: "OnHalf" (0.25 s) is behind
    EXPECT_NEAR(animator.CurrentStateTime(), 0.3, 1e-6);
    // From 0.3 s, 11 frames lead to about 0.483 s and the twelfth to 0.5 s. "OnHalf" must not be
    // made up for, although its time has passed.
    Frames(11);
    EXPECT_TRUE(m_Events.empty());
    Frames(1);  // 0.5 s
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnCovered"}));
    EXPECT_EQ(animator.CurrentStateName(), "Covered");

    // An event at the very time played from still fires.
    m_Events.clear();
    // Layer -1 is accepted just like layer 0. Half of the 0.5 s state is 0.25 s, exactly the time
    // of "OnHalf", so the start point is included when events are looked for.
    ASSERT_TRUE(animator.Play("Covering", -1, 0.5f));
    Frames(1);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnHalf"}));

    // A looping state wraps the time into its cycle.
    AnimatorController loop;
    loop.AddState({.name = "Spin", .length = 2.0f, .loop = true});
    Animator& spinner = MakeAnimator(std::make_shared<const AnimatorController>(std::move(loop)), "Spinner");
    // 1.25 cycles of 2 s are 2.5 s, which wraps to 0.5 s.
    ASSERT_TRUE(spinner.Play("Spin", 0, 1.25f));
    EXPECT_NEAR(spinner.CurrentStateTime(), 0.5, 1e-6);

    const auto errors = Errors().size();
    EXPECT_FALSE(animator.Play("Covering", 1));
    EXPECT_TRUE(Logged("'Anim' has no layer 1"));
    EXPECT_FALSE(animator.Play("Covering", 0, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(Errors().size(), errors + 2);
    // Neither refused call, the unknown layer nor the NaN time, moved the state played before
    // them.
    EXPECT_EQ(animator.CurrentStateName(), "Covering");
}

TEST_F(MediaTest, ManualUpdateStepsADisabledAnimator) {
    GameObject& go = GameObject::Create("Lod");
    auto& animator = go.AddComponent<Animator>();
    // Disabled before the controller is set, so that no state is entered; MakeAnimator would enter
    // one at once.
    animator.SetEnabled(false);
    animator.AnimationEvent.Add([this](const std::string& fn) { m_Events.push_back(fn); });
    animator.SetController(CoverController());
    Frames(60);  // disabled: the frame does not step it
    EXPECT_EQ(animator.CurrentStateName(), "");

    // A step of zero seconds is valid and is enough to enter the first state.
    animator.Update(0.0f);  // enters its entry state
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    animator.SetTrigger("Start");
    animator.Update(0.1f);
    // The manual step takes a waiting trigger just as a frame would.
    EXPECT_EQ(animator.CurrentStateName(), "Covering");
    animator.Update(0.25f);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnHalf"}));
    animator.SetSpeed(2.0f);
    // Speed applies to manual steps too: 0.125 s at speed 2 completes the 0.5 s state.
    animator.Update(0.125f);  // 0.25 s of animation
    EXPECT_EQ(m_Events, (std::vector<std::string>{"OnHalf", "OnCovered"}));
    EXPECT_EQ(animator.CurrentStateName(), "Covered");
    Frames(10);
    EXPECT_EQ(animator.CurrentStateName(), "Covered");

    for (float bad : {-0.1f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        animator.Update(bad);
    // One error for each bad step: the negative, the infinite and the NaN one.
    EXPECT_EQ(Errors().size(), 3u);
    EXPECT_TRUE(Logged("the step must be a finite, non-negative number of seconds"));

    go.SetActive(false);  // nothing on an inactive object
    animator.Play("Covering");
    // One second is twice the length of "Covering", so an animator that did step would have
    // reached "Covered".
    animator.Update(1.0f);
    EXPECT_EQ(animator.CurrentStateName(), "Covering");
}

TEST_F(AnimatorClipTest, ParameterBecomingAValueCallsTheMethodAfterItsDelay) {
    Animator& animator = MakeChest();
    Frames(3);
    // The moment of the cause; the arrival time is compared with it to show that the delay is
    // measured in game time.
    const double setAt = engine::Time::GameTime();
    animator.SetBool("Open", true);
    Frames(29);
    EXPECT_TRUE(recorder->calls.empty());
    Frames(1);  // 0.5 s of game time
    ASSERT_EQ(recorder->Methods(), (std::vector<std::string>{"OnOpened"}));
    EXPECT_NEAR(recorder->calls[0].time - setAt, 0.5, 1e-4);

    // Setting the value it already has is no change; each change to the row's value is one call.
    animator.SetBool("Open", true);
    Frames(60);
    // 90 frames after "Open" was set. A second call of "OnOpened" would make this 3, so setting
    // the same value again scheduled nothing.
    EXPECT_EQ(recorder->Methods().size(), 2u);  // OnOpened, then Opened's own row
    animator.SetBool("Open", false);
    Frames(1);  // a delay of 0 calls at the next step
    // No row waits for the value 1. The change to 2 that follows is what schedules "OnVictory".
    animator.SetInteger("Victory", 1);
    animator.SetInteger("Victory", 2);
    Frames(1);
    EXPECT_EQ(recorder->Methods(),
              (std::vector<std::string>{"OnOpened", "OnAnimationEnd", "OnClosed", "OnVictory"}));
    EXPECT_EQ(std::get<int>(recorder->calls[3].arg), 2);

    // Every SetTrigger is a cause, set or not already; by id as by name.
    animator.SetTrigger("Load");
    animator.SetTrigger(Animator::StringToHash("Load"));
    // 15 frames are the 0.25 s delay. Two SetTrigger calls give two messages, although the trigger
    // was already set at the second one: 4 before and 2 now make 6.
    Frames(15);
    EXPECT_EQ(recorder->Methods().size(), 6u);
    EXPECT_EQ(recorder->calls[4].method, "OnLoad");
    EXPECT_EQ(recorder->calls[5].method, "OnLoad");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AnimatorClipTest, StatePlayedCallsTheMethodHoweverItWasEntered) {
    Animator& animator = MakeChest();
    animator.SetBool("Open", true);
    Frames(1);
    ASSERT_EQ(animator.CurrentStateName(), "Opening");
    Frames(30);  // its length: Opened is entered by the after-length transition
    ASSERT_EQ(animator.CurrentStateName(), "Opened");
    // The 14 frames end one short of the 0.25 s row of "Opened"; by then "OnOpened", 0.5 s after
    // the bool was set, has come.
    Frames(14);
    EXPECT_EQ(recorder->Methods(), (std::vector<std::string>{"OnOpened"}));
    Frames(1);
    ASSERT_EQ(recorder->Methods(), (std::vector<std::string>{"OnOpened", "OnAnimationEnd"}));
    EXPECT_EQ(std::get<std::string>(recorder->calls[1].arg), "chest");

    // Play enters it too; the call is made even when the state has been left before its delay.
    animator.Play("Opened");
    // Leaves "Opened" before a single frame runs. The call was scheduled on entry, so it still
    // comes after 15 frames and is the third.
    animator.Play("Idle");
    Frames(15);
    EXPECT_EQ(recorder->Methods().size(), 3u);
}

TEST_F(AnimatorClipTest, DelaysRunOnGameTimeUnderTheTimeScale) {
    struct Case {
        float timeScale;
        int frames;  // frames of 1/60 s until the 0.5 s delay has run
    };
    // The 0.5 s delay takes 30 frames divided by the time scale: 120 at 0.25 and 15 at 2.
    for (Case c : {Case{1.0f, 30}, Case{0.25f, 120}, Case{2.0f, 15}}) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale));
        engine::Time::SetTimeScale(c.timeScale);
        Animator& animator = MakeChest();
        animator.SetBool("Open", true);
        Frames(c.frames - 1);
        EXPECT_TRUE(recorder->calls.empty());
        Frames(1);
        EXPECT_EQ(recorder->Methods(), (std::vector<std::string>{"OnOpened"}));
        // Removes the chest before the next round makes another under the same name. After the
        // frame below, recorder must not be used until MakeChest sets it again.
        engine::Destroy(&animator.GetGameObject());
        Frames(1);
    }

    // Time stopped: the call waits, and goes once time runs again.
    engine::Time::SetTimeScale(0.0f);
    Animator& animator = MakeChest();
    animator.SetBool("Open", true);
    // 600 frames with no game time passing: the call is neither made nor dropped, as the pending
    // count of 1 shows.
    Frames(600);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(animator.PendingClipEventCount(), 1u);
    engine::Time::SetTimeScale(1.0f);
    // The whole delay of 30 frames is still to run, since none of it passed while time stood
    // still.
    Frames(30);
    EXPECT_EQ(recorder->Methods(), (std::vector<std::string>{"OnOpened"}));
}

TEST_F(AnimatorClipTest, ManualStepsRunTheDelaysOfAnAnimatorTheGameSteps) {
    Animator& animator = MakeChest();
    animator.SetEnabled(false);
    // Set while disabled, the trigger still schedules its call; only the countdown waits for a
    // step.
    animator.SetTrigger("Load");
    Frames(60);
    EXPECT_TRUE(recorder->calls.empty());  // held while disabled
    animator.Update(0.2f);
    EXPECT_TRUE(recorder->calls.empty());
    // 0.2 s and 0.05 s add up to the 0.25 s delay, so the remaining time is kept between manual
    // steps.
    animator.Update(0.05f);
    EXPECT_EQ(recorder->Methods(), (std::vector<std::string>{"OnLoad"}));
}

TEST_F(AnimatorClipTest, MissingMethodIsAnErrorLineAndTheFrameGoesOn) {
    AnimatorController c;
    c.AddBool("Open");
    c.AddState({.name = "Idle"});
    c.AddState({.name = "Open"});
    c.AddTransition({.from = "Idle", .to = "Open", .conditions = {AnimatorCondition::Bool("Open", true)}});
    // With no value given, the row answers to the bool becoming true and not to false, as the call
    // counts below show. Nobody listens for this method.
    c.AddClipEvent({.parameter = "Open", .method = "OnNobodyHome"});
    c.AddClipEvent({.parameter = "Open", .delay = 0.1f, .method = "OnOpened"});
    Animator& animator = MakeAnimator(std::make_shared<const AnimatorController>(std::move(c)), "Door");
    auto& rec = animator.GetGameObject().AddComponent<MessageRecorder>();
    rec.Listen("OnOpened");

    animator.SetBool("Open", true);
    // Long enough for the 0.1 s row, which takes 6 frames: the row without a receiver must stop
    // neither the other row nor the state change.
    Frames(10);
    EXPECT_EQ(animator.CurrentStateName(), "Open");
    EXPECT_EQ(rec.Methods(), (std::vector<std::string>{"OnOpened"}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Logged("[animator] 'Door': clip event 'OnNobodyHome' has no receiver"));

    // Once per method and animator, not once per call.
    animator.SetBool("Open", false);
    // Opening a second time schedules both rows again. "OnOpened" arrives once more, but the
    // receiver error for "OnNobodyHome" is not repeated.
    animator.SetBool("Open", true);
    Frames(10);
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(rec.Methods().size(), 2u);

    // A disabled receiver does not count.
    rec.SetEnabled(false);
    EXPECT_FALSE(animator.FireClipEvent("OnOpened"));
    // "OnOpened" had a receiver until now, so this is its first complaint and the second error of
    // the test.
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(AnimatorClipTest, RowsThatSetEachOtherWithoutDelayMakeOneCallAStep) {
    AnimatorController c;
    c.AddBool("Open");
    c.AddState({.name = "A"});
    // Neither row has a delay, so each handler schedules the other row at once. If calls scheduled
    // during a step were made in that same step, the two would go on without end.
    c.AddClipEvent({.parameter = "Open", .value = 1, .method = "Close"});
    c.AddClipEvent({.parameter = "Open", .value = 0, .method = "Open"});
    Animator& animator = MakeAnimator(std::make_shared<const AnimatorController>(std::move(c)), "Flip");
    // Each handler sets the parameter that schedules the other.
    auto& rec = animator.GetGameObject().AddComponent<MessageRecorder>();
    rec.RegisterMessage("Close", [&] {
        // Recorded by hand with a time of 0 and an empty argument, as only the order of the names
        // is compared.
        rec.calls.push_back({"Close", 0, {}});
        animator.SetBool("Open", false);
    });
    rec.RegisterMessage("Open", [&] {
        rec.calls.push_back({"Open", 0, {}});
        animator.SetBool("Open", true);
    });
    animator.SetBool("Open", true);
    Frames(1);
    EXPECT_EQ(rec.Methods(), (std::vector<std::string>{"Close"}));
    Frames(2);
    // One call a frame: "Close", then "Open", then "Close" again. What a handler schedules waits
    // for the next step.
    EXPECT_EQ(rec.Methods(), (std::vector<std::string>{"Close", "Open", "Close"}));
}

TEST_F(AnimatorClipTest, FiredDirectlyAndDroppedWithTheController) {
    Animator& animator = MakeChest();
    // Called directly, the message carries the argument given here, 7, and not the 2 of the
    // table's row, and it arrives without a frame.
    EXPECT_TRUE(animator.FireClipEvent("OnVictory", 7));
    ASSERT_EQ(recorder->Methods(), (std::vector<std::string>{"OnVictory"}));
    EXPECT_EQ(std::get<int>(recorder->calls[0].arg), 7);

    animator.SetBool("Open", true);
    EXPECT_EQ(animator.PendingClipEventCount(), 1u);
    // Setting a controller, even an equal one, drops the calls that are waiting but keeps the
    // parameter values.
    animator.SetController(ChestController());
    EXPECT_EQ(animator.PendingClipEventCount(), 0u);
    // Enough for the new run: Opened is entered in frame 31 and its row calls in frame 46.
    Frames(60);
    // "OnOpened" was dropped; the kept "Open" takes the new run to Opened, whose own row calls.
    EXPECT_EQ(recorder->Methods(), (std::vector<std::string>{"OnVictory", "OnAnimationEnd"}));
}

TEST_F(MediaTest, BadClipTablesAreLogged) {
    AnimatorController c;
    c.AddState({.name = "A"});
    // Each row is wrong in one way: an unknown state, no cause, two causes, a negative delay, no
    // method. Each must be named in its own log line.
    c.AddClipEvent({.state = "Nowhere", .method = "OnX"});
    c.AddClipEvent({.method = "OnNoCause"});
    c.AddClipEvent({.state = "A", .parameter = "P", .method = "OnBoth"});
    c.AddClipEvent({.state = "A", .delay = -1.0f, .method = "OnNegative"});
    c.AddClipEvent({.state = "A"});
    MakeAnimator(std::make_shared<const AnimatorController>(std::move(c)));
    EXPECT_TRUE(Logged("clip event 'OnX' is on the unknown state 'Nowhere'"));
    EXPECT_TRUE(Logged("clip event 'OnNoCause' needs either a state or a parameter"));
    EXPECT_TRUE(Logged("clip event 'OnBoth' needs either a state or a parameter"));
    EXPECT_TRUE(Logged("clip event 'OnNegative' has a negative or invalid delay"));
    EXPECT_TRUE(Logged("a clip event has no method"));
    // Runs the animator with the bad table in place, so trouble in stepping it would show up here.
    Frames(2);
}

// ---- Audio

const AudioClip kOneSecond{"sfx_one", 1.0f};
const AudioClip kHalfSecond{"sfx_half", 0.5f};

// Makes a source on a new active object. The clip is set after the component is added, so the
// source does not start by itself and the tests decide when it plays.
AudioSource& MakeSource(const AudioClip& clip) {
    auto& source = GameObject::Create("Source").AddComponent<AudioSource>();
    source.SetClip(clip);
    return source;
}

TEST_F(MediaTest, AudioStopsAfterItsLengthUnlessLooping) {
    struct Case {
        bool loop;
        float pitch;
        int frames;  // frames of 1/60 s to the end of the 1 s clip
    };
    // The 1 s clip takes 60 frames divided by the pitch, so 30 at pitch 2.
    for (Case c : {Case{false, 1.0f, 60}, Case{false, 2.0f, 30}, Case{true, 1.0f, 60}}) {
        SCOPED_TRACE(std::string(c.loop ? "loop" : "once") + " pitch " + std::to_string(c.pitch));
        AudioSource& source = MakeSource(kOneSecond);
        source.SetLoop(c.loop);
        source.SetPitch(c.pitch);
        source.Play();
        EXPECT_TRUE(source.IsPlaying());
        Frames(c.frames - 1);
        EXPECT_TRUE(source.IsPlaying());
        Frames(1);
        EXPECT_EQ(source.IsPlaying(), c.loop);
        Frames(c.frames / 2);
        EXPECT_EQ(source.IsPlaying(), c.loop);
        // Half a clip length after the end: a looping source is 0.5 s into its second round, while
        // a finished one reads 0.
        EXPECT_NEAR(source.Time(), c.loop ? 0.5f : 0.0f, 1e-3);
    }
}

TEST_F(MediaTest, AudioPlayOnAwakePlaysWhenTheSourceIsEnabled) {
    // The clip and the flag are set after AddComponent, inside the scene's set-up. That "Music"
    // plays shows that the source starts only once the scene is built.
    LoadScene("Sound", [](engine::Scene& scene) {
        auto& music = scene.CreateGameObject("Music").AddComponent<AudioSource>();
        music.SetClip(kOneSecond);
        music.SetLoop(true);
        auto& quiet = scene.CreateGameObject("Quiet").AddComponent<AudioSource>();
        quiet.SetClip(kOneSecond);
        quiet.SetPlayOnAwake(false);
    });
    auto* music = GameObject::Find("Music")->GetComponent<AudioSource>();
    auto* quiet = GameObject::Find("Quiet")->GetComponent<AudioSource>();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(quiet->IsPlaying());

    Frames(30);
    music->SetEnabled(false);  // disabling stops
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->Time(), 0.0f);
    music->SetEnabled(true);  // and enabling plays again
    EXPECT_TRUE(music->IsPlaying());
    // Turned off and on again, the source must stay silent: play on awake is what makes enabling
    // start the clip.
    quiet->SetEnabled(false);
    quiet->SetEnabled(true);
    EXPECT_FALSE(quiet->IsPlaying());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MediaTest, AudioPauseHoldsTime) {
    AudioSource& source = MakeSource(kOneSecond);
    source.Play();
    Frames(30);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    const float held = source.Time();
    EXPECT_NEAR(held, 0.5f, 1e-3);
    // 120 frames, 2 s, are longer than the whole clip, so a time that crept on would not go
    // unseen.
    Frames(120);
    EXPECT_EQ(source.Time(), held);
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    // Half of the clip was left at the pause: 29 frames keep it playing and the thirtieth ends it.
    Frames(29);
    EXPECT_TRUE(source.IsPlaying());
    Frames(1);
    EXPECT_FALSE(source.IsPlaying());

    // Play while paused starts over.
    source.Play();
    Frames(30);
    source.Pause();
    source.Play();
    // Differs from UnPause: the 0.5 s played before the pause is thrown away.
    EXPECT_EQ(source.Time(), 0.0f);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(MediaTest, AudioOneShotsAreRecordedAndSoundForTheirLength) {
    AudioSource& source = MakeSource(kOneSecond);
    source.PlayOneShot(kHalfSecond, 0.7f);
    ASSERT_EQ(source.OneShots().size(), 1u);
    EXPECT_EQ(source.OneShots()[0].clip, kHalfSecond);
    EXPECT_FLOAT_EQ(source.OneShots()[0].volumeScale, 0.7f);
    EXPECT_EQ(source.Clip(), kOneSecond);  // the source's own clip is untouched
    EXPECT_TRUE(source.IsPlaying());
    // The half-second shot lasts 30 frames. The source counts as playing for that time although
    // its own clip was not started.
    Frames(29);
    EXPECT_TRUE(source.IsPlaying());
    Frames(1);
    EXPECT_FALSE(source.IsPlaying());

    source.PlayOneShot(AudioClip{}, 1.0f);
    EXPECT_TRUE(Logged("[audio] PlayOneShot on 'Source' without a clip"));
    source.SetEnabled(false);
    source.PlayOneShot(kHalfSecond);
    // The list is a record of shots played, so the first is still in it after falling silent,
    // while the two refused calls added nothing.
    EXPECT_EQ(source.OneShots().size(), 1u);  // a disabled source plays nothing
    EXPECT_TRUE(Logged("the source is disabled"));

    source.SetEnabled(true);
    source.PlayOneShot(kHalfSecond);
    source.Stop();  // stops one-shots too
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.OneShots().size(), 2u);
}

TEST_F(MediaTest, AudioSettingsAreClamped) {
    // One setting with an out-of-range or plain value, and the getter that shows what was kept.
    struct Case {
        const char* name;
        std::function<void(AudioSource&)> set;
        std::function<float(const AudioSource&)> get;
        float expected;
    };
    // Values outside the range go to its nearest end: a volume of 1.5 becomes 1, a pitch of 5
    // becomes 3, and a time of 4 s becomes the 1 s length of the clip.
    const std::vector<Case> cases = {
        {"volume low", [](AudioSource& s) { s.SetVolume(-0.5f); }, [](const AudioSource& s) { return s.Volume(); }, 0},
        {"volume high", [](AudioSource& s) { s.SetVolume(1.5f); }, [](const AudioSource& s) { return s.Volume(); }, 1},
        {"volume", [](AudioSource& s) { s.SetVolume(0.3f); }, [](const AudioSource& s) { return s.Volume(); }, 0.3f},
        {"pitch", [](AudioSource& s) { s.SetPitch(5); }, [](const AudioSource& s) { return s.Pitch(); }, 3},
        {"blend", [](AudioSource& s) { s.SetSpatialBlend(2); }, [](const AudioSource& s) { return s.SpatialBlend(); },
         1},
        {"min distance", [](AudioSource& s) { s.SetMinDistance(-1); },
         [](const AudioSource& s) { return s.MinDistance(); }, 0},
        {"max below min",
         [](AudioSource& s) {
             s.SetMinDistance(10);
             // The maximum cannot lie below the minimum: 5 is raised to 10.
             s.SetMaxDistance(5);
         },
         [](const AudioSource& s) { return s.MaxDistance(); }, 10},
        {"min above max",
         [](AudioSource& s) {
             s.SetMaxDistance(25);
             // Here the minimum moves last and pushes the maximum from 25 up to 30, so the order
             // of the two calls does not matter to the rule.
             s.SetMinDistance(30);
         },
         [](const AudioSource& s) { return s.MaxDistance(); }, 30},
        {"time", [](AudioSource& s) { s.SetTime(4); }, [](const AudioSource& s) { return s.Time(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh source for each row, so that the distances of one row do not limit the next.
        AudioSource& source = MakeSource(kOneSecond);
        c.set(source);
        EXPECT_FLOAT_EQ(c.get(source), c.expected);
    }
}

TEST_F(MediaTest, AudioPlayWithoutClipOrWhileInactiveWarnsAndPlaysNothing) {
    AudioSource& empty = MakeSource(AudioClip{});
    empty.Play();
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_TRUE(Logged("the source has no clip"));

    GameObject& go = GameObject::Create("Off");
    auto& off = go.AddComponent<AudioSource>();
    off.SetClip(kOneSecond);
    // Deactivated after the clip is set, so the refusal can only come from the inactive object.
    go.SetActive(false);
    off.Play();
    EXPECT_FALSE(off.IsPlaying());
    EXPECT_TRUE(Logged("Play on 'Off': the source is disabled or its object inactive"));
    // Both refusals are warnings and not errors.
    EXPECT_TRUE(Errors().empty());
}

// ---- Video

TEST_F(MediaTest, VideoEndNoticeFiresOnceAfterItsLengthInGameTime) {
    struct Case {
        float timeScale;
        int frames;  // frames of 1/60 s to the end of the 1 s clip
    };
    // The 1 s clip takes 60 frames divided by the time scale, since video runs on game time.
    for (Case c : {Case{1.0f, 60}, Case{0.5f, 120}, Case{2.0f, 30}}) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale));
        engine::Time::SetTimeScale(c.timeScale);
        auto& player = GameObject::Create("Intro").AddComponent<VideoPlayer>();
        int ends = 0;
        player.LoopPointReached.Add([&ends, &player](VideoPlayer& p) {
            EXPECT_EQ(&p, &player);
            ++ends;
        });
        player.SetClip(VideoClip{"intro", 1.0f});
        player.Play();
        Frames(c.frames - 1);
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(player.IsPlaying());
        Frames(1);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_NEAR(player.Time(), 1.0, 1e-6);  // it rests on the end
        // Waits twice the clip's length more to show that resting on the end does not raise the
        // notice again.
        Frames(c.frames * 2);
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(MediaTest, VideoLoopingRaisesTheNoticeAtEachEndAndKeepsPlaying) {
    auto& player = GameObject::Create("Loop").AddComponent<VideoPlayer>();
    int ends = 0;
    player.LoopPointReached.Add([&ends](VideoPlayer&) { ++ends; });
    player.SetClip(VideoClip{"loop", 0.5f});
    player.SetLooping(true);
    player.Play();
    Frames(90);  // 1.5 s
    // 1.5 s hold three ends of a 0.5 s clip; the third falls on the last frame, so the time has
    // just wrapped to 0.
    EXPECT_EQ(ends, 3);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_NEAR(player.Time(), 0.0, 1e-4);
}

TEST_F(MediaTest, VideoPauseHoldsTimeAndPlayResumes) {
    auto& player = GameObject::Create("Intro").AddComponent<VideoPlayer>();
    int ends = 0;
    player.LoopPointReached.Add([&ends](VideoPlayer&) { ++ends; });
    player.SetClip(VideoClip{"intro", 1.0f});
    player.Play();
    Frames(30);
    player.Pause();
    EXPECT_FALSE(player.IsPlaying());
    const double held = player.Time();
    // 2 s, twice the clip's length: a player that ignored the pause would have raised the end
    // notice by now.
    Frames(120);
    EXPECT_EQ(player.Time(), held);
    EXPECT_EQ(ends, 0);
    player.Play();
    // Play after a pause goes on from 0.5 s, so the end is 30 frames away and not 60.
    Frames(29);
    EXPECT_EQ(ends, 0);
    Frames(1);
    EXPECT_EQ(ends, 1);

    player.Play();  // after the end: from the start
    EXPECT_EQ(player.Time(), 0.0);
    player.Stop();
    EXPECT_FALSE(player.IsPrepared());
    // Long enough for the restarted clip to end; the count of 1 shows that Stop really ended it.
    Frames(120);
    EXPECT_EQ(ends, 1);
}

// Asks its player to prepare from its own Update, which runs before the player's in the same frame.
class PrepareInUpdate : public engine::Behaviour {
public:
    engine::Ref<VideoPlayer> player;
    // -1 until asked; afterwards the frame number, which also serves as the mark that the request
    // was made.
    std::int64_t askedInFrame = -1;

protected:
    // Every frame: asks once.
    void Update() override {
        // Waits until the test has set the player, and asks only once, so a later request cannot
        // disturb the frame count.
        if (askedInFrame >= 0 || !player) return;
        askedInFrame = engine::Time::FrameCount();
        player->Prepare();
    }
};

TEST_F(MediaTest, VideoPrepareAskedDuringAFrameCompletesInTheNextOne) {
    auto& caller = GameObject::Create("Caller").AddComponent<PrepareInUpdate>();
    auto& player = GameObject::Create("Intro").AddComponent<VideoPlayer>();
    player.SetClip(VideoClip{"intro", 1.0f});
    std::int64_t completedInFrame = -1;
    player.PrepareCompleted.Add([&completedInFrame](VideoPlayer&) { completedInFrame = engine::Time::FrameCount(); });
    // A frame with no player set: the caller must not ask yet.
    Frames(1);
    caller.player = &player;
    Frames(1);
    ASSERT_GE(caller.askedInFrame, 0);
    EXPECT_EQ(completedInFrame, -1);
    Frames(1);
    // The player's own step comes after the request in the same frame. Completing there would be
    // too early, so the notice has to carry the next frame's number.
    EXPECT_EQ(completedInFrame, caller.askedInFrame + 1);
}

TEST_F(MediaTest, VideoPrepareCompletesAfterOneFrame) {
    auto& player = GameObject::Create("Intro").AddComponent<VideoPlayer>();
    int prepared = 0;
    player.PrepareCompleted.Add([&prepared](VideoPlayer&) { ++prepared; });
    player.SetClip(VideoClip{"intro", 1.0f});
    Frames(1);
    // Asked between frames, so one frame is enough here; preparing does not start playback.
    player.Prepare();
    EXPECT_FALSE(player.IsPrepared());
    EXPECT_EQ(prepared, 0);
    Frames(1);
    EXPECT_TRUE(player.IsPrepared());
    EXPECT_EQ(prepared, 1);
    Frames(3);
    EXPECT_EQ(prepared, 1);
    EXPECT_FALSE(player.IsPlaying());

    auto& empty = GameObject::Create("Empty").AddComponent<VideoPlayer>();
    empty.PrepareCompleted.Add([&prepared](VideoPlayer&) { ++prepared; });
    empty.Prepare();
    Frames(2);
    // Still 1: a player without a clip logs a line and raises no notice.
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(Logged("[video] Prepare on 'Empty': the player has no clip"));
}

TEST_F(MediaTest, VideoPlayOnAwakeAndEndNoticeCanChangeScenes) {
    Scenes().RegisterScene("Next", [](engine::Scene& scene) { scene.CreateGameObject("Marker"); });
    LoadScene("Start", [this](engine::Scene& scene) {
        auto& player = scene.CreateGameObject("Intro").AddComponent<VideoPlayer>();
        player.SetClip(VideoClip{"intro", 0.5f});
        // Loads the next scene from inside the player's own end notice, while the scene that owns
        // the player is still being stepped.
        player.LoopPointReached.Add([this](VideoPlayer&) { Scenes().LoadScene("Next"); });
    });
    // Valid only while the "Start" scene is loaded, so it is read here and not after the change.
    auto* player = GameObject::Find("Intro")->GetComponent<VideoPlayer>();
    EXPECT_TRUE(player->IsPlaying());
    // The 0.5 s clip needs 30 frames to end; the limit leaves room for the scene change that
    // follows.
    EXPECT_TRUE(Until([] { return GameObject::Find("Marker") != nullptr; }, 60));
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
