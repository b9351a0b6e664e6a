// Abilities and effects: the order the locomotion calls their steps in, start and stop rules on the real
// action map, blocking, forced starts and stops, and steps that throw.
#include <gmock/gmock.h>

#include <stdexcept>

#include "KitFixture.hpp"
#include "engine/kit/abilities/Fall.hpp"
#include "engine/kit/abilities/FullSpeed.hpp"
#include "engine/kit/abilities/HeightChange.hpp"
#include "engine/kit/abilities/MoveTowards.hpp"
#include "engine/kit/abilities/SpeedChange.hpp"
#include "engine/media/Animator.hpp"

namespace kittest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Notes every step the locomotion calls, as "<name> <step>".
class NotingAbility : public kit::Ability {
public:
    // The callback is shared in effect with the fixture's event list, so notes from several
    // abilities and the character's own events can be compared as one sequence.
    NotingAbility(std::string name, std::function<void(std::string)> note)
        : m_Name(std::move(name)), m_Note(std::move(note)) {}

    // Switches a test sets to steer the answers given below. The defaults let the ability start,
    // stop and read input without getting in the way of others.
    bool canStart = true;
    bool canStop = true;
    bool blocks = false;
    bool readsInput = true;
    int stateIndex = 0;
    bool throwInUpdate = false;

    // The locomotion asks for this while starting the ability, before AbilityStarted, so "int
    // data" comes ahead of "started" in the expected lists.
    [[nodiscard]] int AbilityIntData() const override {
        m_Note(m_Name + " int data");
        return stateIndex;
    }
    void Awake() override { m_Note(m_Name + " creation"); }
    bool CanStartAbility() override {
        m_Note(m_Name + " start test");
        // The note is taken first, so a refused test still shows in the list. The base class's own
        // rules stay in force, and canStart can only add a refusal to them.
        return Ability::CanStartAbility() && canStart;
    }
    // Called on an ability that is already active when another one wants to start. Returning true
    // refuses that start.
    bool ShouldBlockAbilityStart(kit::Ability& starting) override {
        m_Note(m_Name + " blocks-start test");
        (void)starting;
        return blocks;
    }
    void AbilityStarted() override { m_Note(m_Name + " started"); }
    void InactiveUpdate() override { m_Note(m_Name + " inactive update"); }
    void Update() override {
        m_Note(m_Name + " update");
        if (throwInUpdate) throw std::runtime_error("update broke");
    }
    void UpdateAnimator() override {
        m_Note(m_Name + " animator step");
        // Both values are written on each animator step, so the animator test can look for
        // stateIndex and 0.5.
        SetAbilityIntDataParameter(stateIndex);
        SetAbilityFloatDataParameter(0.5f);
    }
    bool CanStopAbility() override {
        m_Note(m_Name + " stop test");
        return canStop;
    }
    // The forced flag goes into the note, which lets a test tell a forced stop from one that
    // passed the stop test.
    void AbilityStopped(bool force) override { m_Note(m_Name + (force ? " stopped forced" : " stopped")); }
    [[nodiscard]] bool CanReceiveInput() const override {
        m_Note(m_Name + " input check");
        return readsInput;
    }
    void OnDestroy() override { m_Note(m_Name + " destruction"); }

private:
    std::string m_Name;
    std::function<void(std::string)> m_Note;
};

// The counterpart of NotingAbility for effects. The two start questions are noted and then
// answered by the base class, so the real rules decide the outcome.
class NotingEffect : public kit::Effect {
public:
    explicit NotingEffect(std::function<void(std::string)> note) : m_Note(std::move(note)) {}
    bool stopAfterOneUpdate = false;

    void Awake() override { m_Note("effect creation"); }
    void EffectStarted() override { m_Note("effect started"); }
    void Update() override {
        m_Note("effect update");
        // The effect ends itself from inside its own update, so its stop follows "effect update"
        // within the same frame.
        if (stopAfterOneUpdate) StopEffect();
    }
    void EffectStopped() override { m_Note("effect stopped"); }
    void OnDestroy() override { m_Note("effect destruction"); }
    [[nodiscard]] bool CanStartWhenEnabled() const override {
        m_Note("effect start-when-enabled");
        return Effect::CanStartWhenEnabled();
    }
    bool CanStartEffect() override {
        m_Note("effect start test");
        return Effect::CanStartEffect();
    }

private:
    std::function<void(std::string)> m_Note;
};

class AbilityTest : public KitTest {
protected:
    std::function<void(std::string)> Noter() {
        // Captures the fixture by pointer, so the callback may be used only while the test object
        // lives. Notes land in the list that TakeEvents returns and empties.
        return [this](std::string line) { Note(std::move(line)); };
    }
};

// Walks two abilities through creation, automatic start, manual start, refused and forced stops,
// and destruction, comparing the complete event list at most stages. TakeEvents clears the list,
// so each expectation covers just what happened since the one before.
TEST_F(AbilityTest, TheLocomotionCallsAbilityStepsInTheirOrder) {
    Floor();
    NotingAbility* a = nullptr;
    NotingAbility* b = nullptr;
    Character c = MakeCharacter("Hero", {0, 0, 0}, [&](kit::CharacterLocomotion& l) {
        a = &l.AddAbility<NotingAbility>("A", Noter());
        b = &l.AddAbility<NotingAbility>("B", Noter());
        // B starts by itself and would also stop by itself, but canStop keeps it running. That
        // makes the stop test appear in every later frame without ending the ability. A has an
        // input name that is never pressed, so it is only asked whether it reads input.
        b->m_StartType = kit::AbilityStartType::Automatic;
        b->m_StopType = kit::AbilityStopType::Automatic;
        b->canStop = false;
        a->m_InputNames = {"Fire1"};
    });
    Record(*c.object);
    EXPECT_THAT(TakeEvents(), ElementsAre("A creation", "B creation"));

    // A frame: the start and stop rules in list order, then every update, then the animator steps.
    Step();
    // B starts during the rules pass, so it already gets update and animator steps in this frame,
    // while the idle A gets an inactive update and no animator step. B has no stop test yet; the
    // first one comes in the next frame.
    EXPECT_THAT(TakeEvents(), ElementsAre("OnCharacterGrounded true", "A input check", "B start test", "B int data",
                                          "OnCharacterAbilityActive NotingAbility true", "B started",
                                          "A inactive update", "B update", "B animator step"));
    Step();
    EXPECT_THAT(TakeEvents(),
                ElementsAre("A input check", "B stop test", "A inactive update", "B update", "B animator step"));

    // A start asks every active ability whether it blocks; a stop asks the stop test unless forced.
    ASSERT_TRUE(a->StartAbility());
    EXPECT_THAT(TakeEvents(), ElementsAre("A start test", "B blocks-start test", "A int data",
                                          "OnCharacterAbilityActive NotingAbility true", "A started"));
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("A input check", "B stop test", "A update", "B update", "A animator step",
                                          "B animator step"));
    // The refused stop leaves only "B stop test" in the list. The forced stop skips that test,
    // sends the event and notes "stopped forced". A then stops the ordinary way, test first.
    EXPECT_FALSE(b->StopAbility());
    EXPECT_TRUE(b->StopAbility(true));
    EXPECT_TRUE(a->StopAbility());
    EXPECT_THAT(TakeEvents(),
                ElementsAre("B stop test", "OnCharacterAbilityActive NotingAbility false", "B stopped forced",
                            "A stop test", "OnCharacterAbilityActive NotingAbility false", "A stopped"));

    Destroy(c.object);
    Step();
    // Looks for the one line instead of the whole list, since the step may bring other events
    // along with the destruction.
    EXPECT_THAT(TakeEvents(), ::testing::Contains("A destruction"));
}

TEST_F(AbilityTest, ABlockedStartAndAFailedStartTestLeaveTheAbilityIdle) {
    NotingAbility* a = nullptr;
    NotingAbility* b = nullptr;
    MakeCharacter("Hero", {0, 0, 0}, [&](kit::CharacterLocomotion& l) {
        a = &l.AddAbility<NotingAbility>("A", Noter());
        b = &l.AddAbility<NotingAbility>("B", Noter());
    });
    Step();
    // B has to be running before blocks is set, because only active abilities are asked whether
    // they block.
    ASSERT_TRUE(b->StartAbility());
    b->blocks = true;
    EXPECT_FALSE(a->StartAbility());
    EXPECT_TRUE(a->StartAbility(true));  // a forced start skips the tests
    EXPECT_TRUE(a->StopAbility());
    b->blocks = false;
    // Blocking is lifted first, so the refusal below can come only from A's own start test.
    a->canStart = false;
    EXPECT_FALSE(a->StartAbility());
    a->SetEnabled(false);
    EXPECT_FALSE(a->StartAbility(true));  // not even forced while disabled
    // Disabling a running ability stops it.
    b->SetEnabled(false);
    EXPECT_FALSE(b->IsActive());
}

// Compares the ability with the button on every frame, so a start or stop that came one frame late
// would fail at that frame.
TEST_F(AbilityTest, AButtonDownButtonUpAbilityRunsExactlyWhileTheActionIsHeld) {
    NotingAbility* a = nullptr;
    MakeCharacter("Hero", {0, 0, 0}, [&](kit::CharacterLocomotion& l) {
        a = &l.AddAbility<NotingAbility>("A", [](const std::string&) {});
        a->m_StartType = kit::AbilityStartType::ButtonDown;
        a->m_StopType = kit::AbilityStopType::ButtonUp;
        a->m_InputNames = {"Fire1"};
    });
    auto& input = engine::InputSystem::Get();
    auto* player = input.GetPlayer(0);
    // Held over frames 3-7, then a one-frame tap on frame 10.
    const std::vector<int> presses{3, 10}, releases{8, 11};
    int runs = 0, held = 0;
    for (int frame = 1; frame <= 14; ++frame) {
        // The action changes before Step(), so the frame being checked already sees the press or
        // release. The press at frame 3 therefore counts as held in frame 3, and the release at
        // frame 8 makes 8 the first frame without it.
        if (std::find(presses.begin(), presses.end(), frame) != presses.end()) input.PressAction("Fire1");
        if (std::find(releases.begin(), releases.end(), frame) != releases.end()) input.ReleaseAction("Fire1");
        Step();
        SCOPED_TRACE(frame);
        // The real action map is asked for the button state, so the test doesn't rely on its own
        // idea of when the button is down.
        EXPECT_EQ(a->IsActive(), player->GetButton("Fire1"));
        runs += a->IsActive() ? 1 : 0;
        held += player->GetButton("Fire1") ? 1 : 0;
    }
    // Frames 3 to 7 make five and the tap on frame 10 makes one, six in all. The counts also rule
    // out a run in which the ability and the button agreed only because neither was ever on.
    EXPECT_EQ(runs, 6);
    EXPECT_EQ(held, 6);
}

// Runs one press and release script over different pairs of start and stop rules. Each case gets
// its own character, so no ability state carries over.
TEST_F(AbilityTest, StartAndStopRulesFollowTheirTypes) {
    struct Case {
        const char* name;
        kit::AbilityStartType start;
        kit::AbilityStopType stop;
        bool readsInput;
        // Whether the ability runs after: the press frame, a held frame, the release frame, a later frame,
        // a second press, its release.
        std::vector<bool> active;
    };
    using Start = kit::AbilityStartType;
    using Stop = kit::AbilityStopType;
    // In the toggle row the first press starts the ability, the release changes nothing and the
    // second press stops it: true four times, then false twice. In the release row the start waits
    // for the third frame, and with a manual stop nothing ends it afterwards. The last row has
    // ordinary button rules but refuses input, so its presses have no effect.
    const std::vector<Case> cases{
        {"down / up", Start::ButtonDown, Stop::ButtonUp, true, {true, true, false, false, true, false}},
        {"toggle: down / down", Start::ButtonDown, Stop::ButtonDown, true, {true, true, true, true, false, false}},
        {"on release / manual", Start::ButtonUp, Stop::Manual, true, {false, false, true, true, true, true}},
        {"automatic / manual", Start::Automatic, Stop::Manual, true, {true, true, true, true, true, true}},
        {"manual / up", Start::Manual, Stop::ButtonUp, true, {false, false, false, false, false, false}},
        {"input check false", Start::ButtonDown, Stop::ButtonUp, false, {false, false, false, false, false, false}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        NotingAbility* a = nullptr;
        Character c = MakeCharacter(tc.name, {0, 0, 0}, [&](kit::CharacterLocomotion& l) {
            a = &l.AddAbility<NotingAbility>("A", [](const std::string&) {});
            a->m_StartType = tc.start;
            a->m_StopType = tc.stop;
            a->readsInput = tc.readsInput;
            a->m_InputNames = {"Fire1"};
        });
        auto& input = engine::InputSystem::Get();
        std::vector<bool> seen;
        auto frame = [&](const char* action) {
            // Comparing with a std::string compares the text; two character pointers would be
            // compared by address. "hold" and "wait" match neither test and just let a frame pass.
            if (action == std::string("press")) input.PressAction("Fire1");
            if (action == std::string("release")) input.ReleaseAction("Fire1");
            Step();
            seen.push_back(a->IsActive());
        };
        // The script ends with a release, so the action is up again when the next case begins.
        for (const char* action : {"press", "hold", "release", "wait", "press", "release"}) frame(action);
        EXPECT_EQ(seen, tc.active);
        Destroy(c.object);
        // The destroyed character gets a frame to go away before the next one is made at the same
        // place.
        Step();
    }
}

// Follows one effect through its automatic start, a stop from inside its update, a manual restart
// and destruction, with the full event list checked at each stage.
TEST_F(AbilityTest, TheEffectStepsComeInTheirOrderAndAnEffectStartsOnce) {
    NotingEffect* e = nullptr;
    Character c = MakeCharacter("Hero", {0, 0, 0}, [&](kit::CharacterLocomotion& l) {
        e = &l.AddEffect<NotingEffect>(Noter());
        e->m_StartWhenEnabled = true;
    });
    // Recording begins after the effect has started on its own, so the first list lacks
    // OnEffectStarted. The manual restart further down does show that event.
    Record(*c.object);
    // Creation, then (on enable) the start-when-enabled step starts it.
    EXPECT_THAT(TakeEvents(),
                ElementsAre("effect creation", "effect start-when-enabled", "effect start test", "effect started"));
    EXPECT_TRUE(e->IsActive());
    // The refusal comes before the start test, which is why the next list holds nothing but the
    // update.
    EXPECT_FALSE(c.locomotion->TryStartEffect(*e));  // runs already
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("effect update"));
    // Stays set after the restart, but no further frame runs before StopAllEffects, so the
    // restarted effect is still active there.
    e->stopAfterOneUpdate = true;
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("effect update", "effect stopped", "OnEffectStopped NotingEffect"));
    ASSERT_TRUE(c.locomotion->TryStartEffect(*e));
    EXPECT_THAT(TakeEvents(), ElementsAre("effect start test", "effect started", "OnEffectStarted NotingEffect"));
    EXPECT_EQ(c.locomotion->GetEffect(0), e);
    EXPECT_EQ(e->Index(), 0);
    // Returns how many effects were stopped, here the single running one.
    EXPECT_EQ(c.locomotion->StopAllEffects(), 1);
    // Throws away the events of that stop, so that the last list holds the destruction alone.
    TakeEvents();
    Destroy(c.object);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("effect destruction"));
}

// Stopping from within AbilityStarted must not cut that step short. The request is accepted at
// once but carried out after the step returns, so observers see a complete start followed by a
// complete stop.
TEST_F(AbilityTest, AStopAskedForDuringTheStartHappensAfterTheStartedStep) {
    class StopsAtOnce : public kit::Ability {
    public:
        explicit StopsAtOnce(std::function<void(std::string)> note) : m_Note(std::move(note)) {}
        void AbilityStarted() override {
            // True means the stop was accepted, although "started done" is still noted before
            // "stopped".
            EXPECT_TRUE(StopAbility());
            m_Note("started done");
        }
        void AbilityStopped(bool) override { m_Note("stopped"); }

    private:
        std::function<void(std::string)> m_Note;
    };
    StopsAtOnce* a = nullptr;
    Character c =
        MakeCharacter("Hero", {0, 0, 0}, [&](kit::CharacterLocomotion& l) { a = &l.AddAbility<StopsAtOnce>(Noter()); });
    Record(*c.object);
    // The start counts as successful even though the ability has already stopped again when the
    // call returns.
    EXPECT_TRUE(a->StartAbility());
    EXPECT_FALSE(a->IsActive());
    EXPECT_THAT(TakeEvents(), ElementsAre("OnCharacterAbilityActive StopsAtOnce true", "started done",
                                          "OnCharacterAbilityActive StopsAtOnce false", "stopped"));
}

// FullSpeed counts as a SpeedChange, so a lookup by the base type finds it too. The search goes in
// list order: index 1 holds FullSpeed and is returned ahead of the plain SpeedChange at index 2.
// Asking for all of them gives both but leaves out MoveTowards.
TEST_F(AbilityTest, LookupByTypeFindsDerivedAbilities) {
    Character c = MakeCharacter("Hero", {0, 0, 0}, [&](kit::CharacterLocomotion& l) {
        l.AddAbility<kit::MoveTowards>();
        l.AddAbility<kit::FullSpeed>();
        l.AddAbility<kit::SpeedChange>();
    });
    EXPECT_EQ(c.locomotion->GetAbility<kit::SpeedChange>(), c.locomotion->GetAbility(1));
    EXPECT_EQ(c.locomotion->GetAbilities<kit::SpeedChange>().size(), 2u);
    EXPECT_EQ(c.locomotion->GetAbility<kit::FullSpeed>()->Index(), 1);
    // A type with no matching ability gives null instead of an error.
    EXPECT_EQ(c.locomotion->GetAbility<kit::Use>(), nullptr);
}

// The animator gets its values during a frame, so each change is followed by a Step() before the
// parameters are read.
TEST_F(AbilityTest, AbilitiesWriteTheirDataToTheCharacterAnimator) {
    NotingAbility* a = nullptr;
    Character c = MakeCharacter("Hero", {0, 0, 0}, [&](kit::CharacterLocomotion& l) {
        l.GetGameObject().AddComponent<engine::Animator>();
        a = &l.AddAbility<NotingAbility>("A", [](const std::string&) {});
        a->m_AbilityIndexParameter = 7;
        a->stateIndex = 2;
    });
    auto* animator = c.object->GetComponent<engine::Animator>();
    Step();
    // With no ability active the index is 0, so the test uses 7 to be able to tell the two states
    // apart.
    EXPECT_EQ(animator->GetInteger("AbilityIndex"), 0);
    a->StartAbility();
    Step();
    EXPECT_EQ(animator->GetInteger("AbilityIndex"), 7);
    EXPECT_EQ(animator->GetInteger("AbilityIntData"), 2);
    EXPECT_FLOAT_EQ(animator->GetFloat("AbilityFloatData"), 0.5f);
    a->StopAbility();
    Step();
    // Stopping sets the index back to 0. The int and float data are not checked here.
    EXPECT_EQ(animator->GetInteger("AbilityIndex"), 0);
}

TEST_F(AbilityTest, SpeedChangeAndFullSpeedScaleTheInputWithinTheirBounds) {
    Floor();
    Character c = MakeCharacter(
        "Runner", {0, 0, 0}, [&](kit::CharacterLocomotion& l) { l.AddAbility<kit::FullSpeed>().m_AbilityTime = 0.5f; });
    auto* sprint = c.locomotion->GetAbility<kit::FullSpeed>();
    auto& input = engine::InputSystem::Get();
    input.SetActionValue(kVertical, 0.75f);
    // A few frames with the stick held but no sprint, so the ability starts on a character that is
    // already moving.
    Step(3);
    input.PressAction("Full_Speed");
    Step();
    ASSERT_TRUE(sprint->IsActive());
    // 0.75 x 2 = 1.5, within [-2, 2]; the raw input too.
    EXPECT_FLOAT_EQ(c.locomotion->InputVector().y, 1.5f);
    EXPECT_FLOAT_EQ(c.locomotion->RawInputVector().y, 1.5f);
    // The sprint time (0.5 s) runs out while the button is held: a forced stop.
    int frames = 0;
    // The limit of 100 frames ends the loop if the sprint never stops, and the frame count below
    // then fails.
    while (sprint->IsActive() && frames < 100) {
        Step();
        ++frames;
    }
    // Half a second lasting about 25 frames means a frame of about 0.02 s. One frame of slack
    // allows for rounding at the end.
    EXPECT_NEAR(frames, 25, 1);
    EXPECT_LE(sprint->AbilityProgress(), 5.0f);
    input.ReleaseAction("Full_Speed");
    Step(40);
    // Progress is a percentage of the sprint time. 40 frames are about 0.8 s, more than the 0.5 s
    // needed to fill it from empty.
    EXPECT_NEAR(sprint->AbilityProgress(), 100.0f, 5.0f);  // a second of sprint back per second of rest
}

TEST_F(AbilityTest, MoveTowardsDrivesTheCharacterToThePointAndTurnsIt) {
    Floor();
    Character c =
        MakeCharacter("Bot", {0, 0, 0}, [&](kit::CharacterLocomotion& l) { l.AddAbility<kit::MoveTowards>(); });
    // Player input is switched off so that it can't overwrite the movement the ability sets.
    c.input->SetEnabled(false);
    auto* move = c.locomotion->GetAbility<kit::MoveTowards>();
    Step();
    const auto facing = engine::Quaternion::Euler(0, 90, 0);
    // The target is 5 units away (3 and 4 along the axes) and the facing is a quarter turn from
    // the start, so both travel and rotation are needed.
    ASSERT_TRUE(move->MoveTowardsLocation({3, 0, 4}, facing));
    EXPECT_FALSE(move->HasArrived());
    // Arrival has to happen within the given limit; without it the position checks below would
    // mean nothing, hence ASSERT.
    ASSERT_TRUE(Until([&] { return move->HasArrived(); }, 300));
    const Vector3 p = c.object->GetTransform().Position();
    EXPECT_NEAR(p.x, 3, 0.11f);
    EXPECT_NEAR(p.z, 4, 0.11f);
    EXPECT_LT(engine::Quaternion::Angle(c.object->GetTransform().Rotation(), facing), 0.01f);
    EXPECT_FALSE(move->IsActive());
    // The ability leaves no movement behind, otherwise the character would walk on past the
    // target.
    EXPECT_EQ(c.locomotion->InputVector(), Vector2::Zero());
}

TEST_F(AbilityTest, ACrouchedCharacterStandsUpOnlyWithRoomAbove) {
    Floor();
    // Covers x from 2 to 4, so the character is under it at x = 3 and in the open at x = 0.
    Box("Roof", {3, 1.6f, 0}, {2, 0.2f, 4});  // underside at 1.5 m: room for 1.0 m, not for 1.8 m
    Character c =
        MakeCharacter("Crouch", {0, 0, 0}, [](kit::CharacterLocomotion& l) { l.AddAbility<kit::HeightChange>(); });
    auto* crouch = c.locomotion->GetAbility<kit::HeightChange>();
    auto* capsule = c.object->GetComponent<engine::CapsuleCollider>();
    Step();
    ASSERT_TRUE(crouch->StartAbility());
    // The capsule shrinks as part of StartAbility itself, with no frame in between.
    EXPECT_FLOAT_EQ(capsule->Height(), 1.0f);
    // The centre is half the height, 0.5 for 1.0 and 0.9 for 1.8, which keeps the bottom at zero
    // in both poses.
    EXPECT_FLOAT_EQ(capsule->Center().y, 0.5f);  // the bottom stays on the floor
    c.object->GetTransform().SetPosition({3, 0, 0});
    // Under the roof the stop is refused, because the standing capsule of 1.8 m would reach into
    // it at 1.5 m. The same call succeeds once the character is back in the open.
    EXPECT_FALSE(crouch->StopAbility());
    c.object->GetTransform().SetPosition({0, 0, 0});
    EXPECT_TRUE(crouch->StopAbility());
    EXPECT_FLOAT_EQ(capsule->Height(), 1.8f);
    EXPECT_FLOAT_EQ(capsule->Center().y, 0.9f);
}

// Two characters fall in the same scene, 5 units apart so they stay out of each other's way. Both
// are airborne at first, so height is what separates the one that starts the ability from the one
// that doesn't.
TEST_F(AbilityTest, AHighFallStartsOnlyHighAboveTheGround) {
    Floor();
    Character low = MakeCharacter("Low", {0, 2, 0}, [](kit::CharacterLocomotion& l) { l.AddAbility<kit::HighFall>(); });
    Character high =
        MakeCharacter("High", {5, 10, 0}, [](kit::CharacterLocomotion& l) { l.AddAbility<kit::HighFall>(); });
    // A few frames give the automatic start rule a chance to run while both are still in the air.
    Step(3);
    EXPECT_FALSE(low.locomotion->GetAbility<kit::HighFall>()->IsActive());
    EXPECT_TRUE(high.locomotion->GetAbility<kit::HighFall>()->IsActive());
    ASSERT_TRUE(Until([&] { return high.locomotion->Grounded(); }, 200));
    // One more frame after landing lets the ability's stop rule run with the character on the
    // ground.
    Step();
    EXPECT_FALSE(high.locomotion->GetAbility<kit::HighFall>()->IsActive());
}

}  // namespace
}  // namespace kittest
