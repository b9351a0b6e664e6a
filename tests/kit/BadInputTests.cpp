// Bad input: non-finite values, names and indices of things that do not exist, and game code that throws
// in a step. Each is one error line naming the character; the rest of the character goes on.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "KitFixture.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/EquipUnequip.hpp"
#include "engine/kit/abilities/MoveTowards.hpp"

namespace kittest {
namespace {

using ::testing::HasSubstr;

// Throwing stubs are put on a character made by MakeCharacter, and the tests then read the
// recorded lines through Errors and ErrorsWith. The table-driven tests compare the log before and
// after a case, so a silent refusal fails as surely as a crash. After the bad input come checks on
// positions, counters or stored values, which show that the frames went on. An exception that got
// out of a step would fail the test by itself, so the Step calls are checks too.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Throws in the steps named in `throwing`; counts its updates.
class Thrower : public kit::Ability {
public:
    // Compared as a whole string, so it must be spelled exactly like one of the names passed to
    // Throw below.
    std::string throwing;
    int updates = 0;

    // The message is built from the step's name: with "update" selected it reads "update broke",
    // which the test expects at the end of the log line. Const, because const hooks call it too.
    void Throw(const char* step) const {
        if (throwing == step) throw std::runtime_error(std::string(step) + " broke");
    }
    // The comma runs Throw first and then yields 0, so the hook gives a normal answer when another
    // step is selected.
    [[nodiscard]] int AbilityIntData() const override { return Throw("int data"), 0; }
    void Awake() override { Throw("creation"); }
    // Falls through to the base class's answer, so the other cases start by the usual rules.
    bool CanStartAbility() override { return Throw("start test"), Ability::CanStartAbility(); }
    void AbilityStarted() override { Throw("started"); }
    void InactiveUpdate() override { Throw("inactive update"); }
    void Update() override {
        ++updates;
        Throw("update");
    }
    void UpdateAnimator() override { Throw("animator step"); }
    bool CanStopAbility() override { return Throw("stop test"), true; }
    void AbilityStopped(bool) override { Throw("stopped"); }
    [[nodiscard]] bool CanReceiveInput() const override { return Throw("input check"), true; }
};

// The neighbour of a Thrower on the same character: a missed update here means that the throw
// disturbed more than its own ability.
class Counter : public kit::Ability {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

class ThrowingEffect : public kit::Effect {
public:
    // A std::logic_error where the other stubs throw std::runtime_error; its text must reach the
    // log as well.
    void Update() override { throw std::logic_error("effect broke"); }
};

class BreakingGun : public kit::UsableItem {
public:
    int uses = 0;
    void UseItem() override {
        // Counted before the throw, so the number of uses can be compared with the number of error
        // lines.
        ++uses;
        throw std::runtime_error("jammed");
    }
};

class BadInputTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Floor();
    }
};

TEST_F(BadInputTest, NonFiniteValuesAreRefusedAndTheOldOnesKept) {
    Character c =
        MakeCharacter("Hero", {0, 0, 0}, [](kit::CharacterLocomotion& l) { l.AddAbility<kit::MoveTowards>(); });
    // With the player input off, the vector set by hand on the next line is the one the steps at
    // the end walk by.
    c.input->SetEnabled(false);
    c.locomotion->SetInputVector({1, 0});
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    // One bad component is enough to refuse a whole vector, and -1 shows that a time scale can be
    // finite and still refused. The lambdas hold `c` by reference, so the table must not outlive
    // it.
    const std::vector<Case> cases{
        {"input vector",
         [&] {
             c.locomotion->SetInputVector({kNaN, 0});
         }},
        {"raw input vector",
         [&] {
             c.locomotion->SetRawInputVector({0, kNaN});
         }},
        {"motor acceleration",
         [&] {
             c.locomotion->SetMotorAcceleration({kNaN, 0, 0});
         }},
        {"airborne acceleration",
         [&] {
             c.locomotion->SetMotorAirborneAcceleration({0, 0, kNaN});
         }},
        {"time scale", [&] { c.locomotion->SetTimeScale(kNaN); }},
        {"negative time scale", [&] { c.locomotion->SetTimeScale(-1); }},
        {"gravity",
         [&] {
             c.locomotion->SetGravityDirection({0, kNaN, 0});
         }},
        {"force",
         [&] {
             c.locomotion->AddForce({kNaN, 0, 0});
         }},
        {"look sensitivity",
         [&] {
             c.input->SetLookSensitivity({kNaN, 1});
         }},
        {"move target",
         [&] {
             c.locomotion->GetAbility<kit::MoveTowards>()->MoveTowardsLocation({kNaN, 0, 0}, {});
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const std::size_t before = Errors().size();
        tc.set();
        // Exactly one more line, so logging a refusal twice fails too. It is an ASSERT because
        // back() on the next line needs an entry to exist.
        ASSERT_EQ(Errors().size(), before + 1);
        EXPECT_THAT(Errors().back(), HasSubstr("[kit] 'Hero'"));
    }
    EXPECT_EQ(c.locomotion->InputVector(), (Vector2{1, 0}));
    EXPECT_FLOAT_EQ(c.locomotion->TimeScale(), 1);
    // A refused target must not leave the ability running towards nowhere.
    EXPECT_FALSE(c.locomotion->GetAbility<kit::MoveTowards>()->IsActive());
    Step(11);
    // The numbers mean 0.02 s a step: 11 * 0.02 * 5 = 1.1. A NaN let through earlier would have
    // spoiled the position.
    EXPECT_NEAR(c.object->GetTransform().Position().x, 1.1f, 1e-3f);  // 11 steps at 5 m/s by the last good input
    ExpectNear(c.locomotion->Velocity(), Vector3::Zero());
}

TEST_F(BadInputTest, AnAbilityThatThrowsInAStepIsLoggedOnceAndTheCharacterGoesOn) {
    struct Case {
        const char* step;
        const char* logged;     // the step's name in the log line
        // False for "start test" alone: a test that throws counts as a refusal, while a throw in
        // another step leaves the ability startable.
        bool startsAfterwards;  // a start asked for after the throw succeeds
    };
    const std::vector<Case> cases{
        {"creation", "creation step", true},
        {"int data", "int data", true},
        {"start test", "start test", false},
        {"started", "started step", true},
        {"inactive update", "inactive update", true},
        {"update", "update", true},
        {"animator step", "animator step", true},
        {"stop test", "stop test", true},
        {"stopped", "stopped step", true},
        {"input check", "input check", true},
    };
    auto& input = engine::InputSystem::Get();
    input.SetActionValue(kHorizontal, 1);
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.step);
        Thrower* thrower = nullptr;
        Counter* counter = nullptr;
        // The step is part of the character's name, so the count further down takes in this case's
        // lines only, although errors from earlier cases are still recorded.
        Character c = MakeCharacter(std::string("Hero ") + tc.step, {0, 0, 0}, [&](kit::CharacterLocomotion& l) {
            thrower = &l.AddAbility<Thrower>();
            // Set after AddAbility returns, so the "creation" case relies on Awake running later
            // than this.
            thrower->throwing = tc.step;
            thrower->m_InputNames = {"Fire2"};
            counter = &l.AddAbility<Counter>();
        });
        // Started before the first step, so that it can reach the full count of updates checked
        // below.
        counter->StartAbility();
        Step(2);
        EXPECT_EQ(thrower->StartAbility(), tc.startsAfterwards);
        Step(3);
        thrower->StopAbility();
        // Goes through starting and stopping a second time, so a hook that threw before can throw
        // again; the count of 1 below then shows that repeats are not logged.
        thrower->StartAbility();
        thrower->StopAbility(true);
        Step(3);
        const std::string who = "[kit] 'Hero " + std::string(tc.step) + "': Thrower " + tc.logged + " threw: ";
        // For "started" the full text is "[kit] 'Hero started': Thrower started step threw:
        // started broke".
        EXPECT_EQ(ErrorsWith(who + tc.step + " broke"), 1);
        // 2 + 3 + 3 steps make 8.
        EXPECT_EQ(counter->updates, 8);                          // the other ability ran every frame
        // At 0.1 m a step, as in the test above, 8 steps give 0.8 m; 0.5 leaves some room.
        EXPECT_GT(c.object->GetTransform().Position().x, 0.5f);  // and the character walked
        Destroy(c.object);
        Step();
    }
}

TEST_F(BadInputTest, AnEffectThatThrowsAndAnItemHookThatThrowsAreLoggedWithTheirNames) {
    Character c = MakeCharacter("Hero", {0, 0, 0}, [](kit::CharacterLocomotion& l) {
        l.AddEffect<ThrowingEffect>();
        l.AddAbility<kit::Use>();
    });
    ASSERT_TRUE(c.locomotion->GetEffect(0)->StartEffect());
    // The effect throws on its updates over three steps, yet one line is expected, and it stays
    // active.
    Step(3);
    EXPECT_EQ(ErrorsWith("[kit] 'Hero': ThrowingEffect update threw: effect broke"), 1);
    EXPECT_TRUE(c.locomotion->GetEffect(0)->IsActive());

    auto& gunObject = GameObject::Create("Jammer", c.object);
    // Kept inactive until the definition and the use rate are set, so both are in place when the
    // item wakes.
    gunObject.SetActive(false);
    auto& gun = gunObject.AddComponent<BreakingGun>();
    gun.m_ItemDefinition = std::make_shared<kit::ItemDefinition>(kit::ItemDefinition{3, "Jammer"});
    // 10 steps of 0.02 s are 0.2 s, room for about 0.2 / 0.05 = 4 uses; the test asks for at least
    // 3.
    gun.m_UseRate = 0.05f;
    gunObject.SetActive(true);
    c.inventory->PickupItem(gun.m_ItemDefinition, 1, -1, true);
    Record(*c.object);
    engine::InputSystem::Get().PressAction("Fire1");
    Step(10);
    EXPECT_GE(gun.uses, 3);  // still used at its rate
    // Unlike an ability or effect step, which is logged once, the item's hook adds a line for each
    // use.
    EXPECT_EQ(ErrorsWith("[kit] 'Hero': the item 'Jammer' (BreakingGun) use threw: jammed"), gun.uses);
    EXPECT_THAT(TakeEvents(), ::testing::Contains("OnUseAbilityUsedItem Jammer"));
}

TEST_F(BadInputTest, AListenerThatThrowsIsLoggedAndTheCharacterGoesOn) {
    // Starts 3 m up, so that it lands after the listener below is registered.
    Character c = MakeCharacter("Hero", {0, 3, 0});
    engine::EventBus::Register(c.object, kit::events::OnCharacterGrounded,
                               [](bool) { throw std::runtime_error("listener broke"); });
    engine::InputSystem::Get().SetActionValue(kHorizontal, 1);
    // 60 steps are 1.2 s, in which full speed would cover 6 m; asking for more than 3 leaves room
    // for the fall.
    Step(60);
    EXPECT_EQ(ErrorsWith("[kit] 'Hero': a listener of \"OnCharacterGrounded\" threw: listener broke"), 1);
    EXPECT_TRUE(c.locomotion->Grounded());
    EXPECT_GT(c.object->GetTransform().Position().x, 3.0f);  // it landed and walked on
}

TEST_F(BadInputTest, NamesAndIndicesOfThingsThatDoNotExistAreErrorLines) {
    // Only "Zoom" is defined, so "Flying" is unknown below while "Zoom" must still work at the
    // end.
    kit::StateManager::Get().DefineState("Zoom");
    Character c =
        MakeCharacter("Hero", {0, 0, 0}, [](kit::CharacterLocomotion& l) { l.AddAbility<kit::EquipUnequip>(); });
    auto ammo = std::make_shared<kit::ItemDefinition>(kit::ItemDefinition{7, "Ammo"});
    c.inventory->PickupItem(ammo, 5);
    auto unnamed = std::make_shared<kit::ItemDefinition>();
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* text;
    };
    const std::vector<Case> cases{
        {"effect index", [&] { EXPECT_EQ(c.locomotion->GetEffect(3), nullptr); }, "no effect at index 3"},
        {"ability index", [&] { EXPECT_EQ(c.locomotion->GetAbility(-1), nullptr); }, "no ability at index -1"},
        {"item definition id", [&] { EXPECT_EQ(c.inventory->FindItemDefinition(42), nullptr); },
         "no item definition with id 42"},
        {"empty definition", [&] { EXPECT_FALSE(c.inventory->PickupItem(nullptr, 1)); }, "empty item definition"},
        {"definition without id", [&] { EXPECT_FALSE(c.inventory->PickupItem(unnamed, 1)); }, "has no id"},
        {"negative amount", [&] { EXPECT_FALSE(c.inventory->PickupItem(ammo, -3)); }, "negative amount"},
        {"item slot", [&] { EXPECT_EQ(c.inventory->GetActiveItem(9), nullptr); }, "no item slot 9"},
        {"item set", [&] { EXPECT_FALSE(c.locomotion->GetAbility<kit::EquipUnequip>()->StartEquipUnequip(4)); },
         "no item set 4"},
        {"state", [&] { kit::StateManager::SetState(c.object, "Flying", true); }, "no state named \"Flying\""},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const std::size_t before = Errors().size();
        tc.call();
        ASSERT_EQ(Errors().size(), before + 1);
        EXPECT_THAT(Errors().back(), HasSubstr("[kit] 'Hero': "));
        EXPECT_THAT(Errors().back(), HasSubstr(tc.text));
    }
    // The refused -3 must not have been taken off: the amount is 5, not 2.
    EXPECT_EQ(c.inventory->GetItemIdentifierAmount(*ammo), 5);
    EXPECT_TRUE(kit::StateManager::ActiveStates(c.object).empty());
    kit::StateManager::SetState(c.object, "Zoom", true);
    EXPECT_TRUE(kit::StateManager::IsStateActive(c.object, "Zoom"));
}

}  // namespace
}  // namespace kittest
