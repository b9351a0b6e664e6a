// The match character's own abilities on real characters of a match the local room server plays: the dash,
// the free fall, holding a pick-up, ingravity and the sprint's foot state, each on the copy whose client
// drives it (a's own character, and the bot on the master client a).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charabilities/CharAbilitySupport.hpp"
#include "characters/abilities/CharacterFootEffectFullSpeedStateHandler.hpp"
#include "characters/abilities/Dash.hpp"
#include "characters/abilities/FreeFall.hpp"
#include "characters/abilities/Ingravity.hpp"
#include "characters/abilities/InteractableItem.hpp"
#include "characters/abilities/Interaction.hpp"
#include "engine/EventBus.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/abilities/Fall.hpp"
#include "engine/kit/abilities/FullSpeed.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/physics/Collider.hpp"

namespace {

using namespace abilitytest;
namespace kit = engine::kit;

// What was asked of a pick-up; kept apart from it, since a pick-up that is taken goes.
struct ItemCounts {
    int started = 0;
    int stopped = 0;
    int interacted = 0;
    // Starts outside the progress range, so "never updated" can be told from a progress of 0.
    float lastProgress = -1;
};

// A pick-up that says what was asked of it.
class CountingItem : public zk::InteractableItem {
public:
    // The answer Interact gives; true lets the ability take the item, after which its object is
    // destroyed.
    bool takes = true;
    // Held by shared pointer so that a test can copy it and go on reading the counts after the
    // item is gone.
    std::shared_ptr<ItemCounts> counts = std::make_shared<ItemCounts>();
    void StartInteract() override { ++counts->started; }
    void UpdateProgress(float progress) override { counts->lastProgress = progress; }
    bool Interact(GameObject& /*character*/) override {
        ++counts->interacted;
        return takes;
    }
    void StopInteract() override { ++counts->stopped; }
};

// SetUp puts a ground, a's own character and a bot into a match of three clients. The tests fetch
// an ability from the copy on client a, start it or let it start, and step frames while reading
// its state. Notices about pick-ups near a's character collect in near_, in the order they were
// raised.
class AbilityTest : public ThreeClientTest {
protected:
    void SetUp() override {
        ThreeClientTest::SetUp();
        GameObject& ground = GameObject::Create("Ground");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0, where the characters
        // are placed.
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({400, 1, 400});
        aView = Create(*a, Creation(*a, a->userId), {0, 0, 0});
        botView = Create(*a, Creation(*a, bots[0]), {8, 0, 0});
        ASSERT_TRUE(aView && botView);
        // Creation has to arrive on the other clients before any test looks a character up there.
        ASSERT_TRUE(OnEveryClient({aView, botView}));
        QuietBot(botView);
        character = On(*a, aView);
        locomotion = character->GetComponent<kit::CharacterLocomotion>();
        // Registered on a's character alone, so what the bot comes near never enters near_.
        nearToken = engine::EventBus::Register(
            character, zk::kOnInteractableNear,
            [this](zk::InteractableItem* item, bool near) { near_.emplace_back(item, near); });
    }
    void TearDown() override {
        engine::EventBus::Unregister(nearToken);
        ThreeClientTest::TearDown();
    }
    template <typename T>
    T& AbilityOf(GameObject& object) {
        // Uses the looked-up ability without a check, so it must be one the character carries.
        return *object.GetComponent<kit::CharacterLocomotion>()->GetAbility<T>();
    }
    // Frames for this much game time.
    void RunSeconds(float seconds) {
        // Adding 0.5 rounds to the nearest frame. A quotient of 179.99, a whole number spoiled by
        // float error, gives 180 and not 179.
        const auto frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }
    // The count down is the hold time in seconds. The item has no collider here: tests hand it to
    // the ability themselves, in place of a trigger.
    CountingItem& Item(const char* name, float countDown) {
        auto& item = GameObject::Create(name).AddComponent<CountingItem>();
        item.countDown = countDown;
        return item;
    }

    int aView = 0;
    int botView = 0;
    GameObject* character = nullptr;
    kit::CharacterLocomotion* locomotion = nullptr;
    std::vector<std::pair<zk::InteractableItem*, bool>> near_;
    engine::EventToken nearToken = 0;
};

TEST_F(AbilityTest, EveryCharacterOfTheCatalogueCarriesTheAbilitiesAndTheEffects) {
    // Goes over each client and both characters, so copies driven from elsewhere are checked as
    // well as the driven ones.
    for (Player* p : Clients())
        for (int view : {aView, botView}) {
            auto& l = *On(*p, view)->GetComponent<kit::CharacterLocomotion>();
            for (bool has : {l.GetAbility<zk::Dash>() != nullptr, l.GetAbility<zk::FreeFall>() != nullptr,
                             l.GetAbility<zk::Interaction>() != nullptr, l.GetAbility<zk::Ingravity>() != nullptr,
                             l.GetAbility<zk::Emote>() != nullptr})
                EXPECT_TRUE(has);
        }
    EXPECT_TRUE(AbilityOf<zk::FreeFall>(*On(*a, botView)).m_IsBot);
    EXPECT_FALSE(AbilityOf<zk::FreeFall>(*character).m_IsBot);
}

TEST_F(AbilityTest, ADashLastsHalfASecondFallsFromSevenToTwoAndWaitsThreeSecondsForTheNext) {
    auto& dash = AbilityOf<zk::Dash>(*character);
    EXPECT_FALSE(dash.StartAbility());  // the cooldown has not passed since the character was made
    // A little over the three seconds of cooldown, so frame rounding cannot leave it just short.
    RunSeconds(3.1f);
    EXPECT_GE(dash.AbilityProgress(), 100);
    ASSERT_TRUE(dash.StartAbility());
    EXPECT_FLOAT_EQ(dash.SpeedMultiplier(), 7);
    int frames = 0;
    float last = 7;
    // The cap of 120 frames turns a dash that never ends into a failed check instead of a hang.
    while (dash.IsActive() && frames < 120) {
        Frame();
        ++frames;
        // The frame that ends the dash is left out: last must keep the final multiplier of the
        // dash itself, close to 2.
        if (dash.IsActive()) {
            EXPECT_LE(dash.SpeedMultiplier(), last);
            last = dash.SpeedMultiplier();
        }
    }
    // Time is counted in whole frames and both ends can fall inside one, hence the tolerance of
    // two and a half frames.
    EXPECT_NEAR(frames * kFrame, 0.5f, 2.5f * kFrame);
    EXPECT_NEAR(last, 2, 0.25f);
    EXPECT_FLOAT_EQ(dash.AbilityProgress(), 0);
    RunSeconds(2.8f);
    // 2.8 seconds are too few, and the refused try must not restart the wait: 0.3 more make 3.1,
    // and the dash starts.
    EXPECT_FALSE(dash.StartAbility());
    RunSeconds(0.3f);
    // The dash time is full again, up to one frame more.
    EXPECT_GE(dash.AbilityTime(), 0.5f);
    EXPECT_LE(dash.AbilityTime(), 0.5f + kFrame + 1e-4f);
    EXPECT_TRUE(dash.StartAbility());
}

TEST_F(AbilityTest, ADashClampsTheMultipliedInputToTen) {
    auto& dash = AbilityOf<zk::Dash>(*character);
    RunSeconds(3.1f);
    // Without the player's input the test's vector stands for the stick.
    character->GetComponent<kit::PlayerInput>()->SetEnabled(false);
    locomotion->SetInputVector({3, -3});
    ASSERT_TRUE(dash.StartAbility());
    Frame();
    // The multiplier is still near 7, so 3 becomes about 21 and is cut to 10. Each axis is clamped
    // by itself and keeps its sign, so -3 ends at -10.
    EXPECT_FLOAT_EQ(locomotion->InputVector().x, 10);
    EXPECT_FLOAT_EQ(locomotion->InputVector().y, -10);
}

TEST_F(AbilityTest, HoldingAPickUpCompletesAfterItsCountDownAndTakesIt) {
    auto& interaction = AbilityOf<zk::Interaction>(*character);
    CountingItem& item = Item("Medkit", 0.5f);
    // Copied while the item exists, because the item is destroyed before the test ends.
    const std::shared_ptr<ItemCounts> itemCounts = item.counts;
    // The Ref turns empty once the object is destroyed, which the last wait relies on. The raw
    // pointer below is kept for comparing addresses and is not followed.
    engine::Ref<GameObject> object = &item.GetGameObject();
    const GameObject* const made = object.Get();
    GameObject* completed = nullptr;
    const engine::EventToken done =
        engine::EventBus::Register(zk::kOnInteracted, [&](GameObject* taken) { completed = taken; });
    interaction.SetInteractable(&item.GetGameObject());
    interaction.SetInteractable(&item.GetGameObject());  // the same again: no second notice
    EXPECT_EQ(near_, (std::vector<std::pair<zk::InteractableItem*, bool>>{{&item, true}}));
    // Nobody calls StartAbility here: having an interactable is enough for the ability to start
    // itself within the following frames.
    ASSERT_TRUE(Run([&] { return interaction.IsActive(); }));  // its start rule starts it
    EXPECT_EQ(itemCounts->started, 1);
    ASSERT_TRUE(Run([&] { return completed != nullptr; }));
    EXPECT_EQ(completed, made);
    EXPECT_EQ(itemCounts->interacted, 1);
    EXPECT_FLOAT_EQ(itemCounts->lastProgress, 1.0f);
    EXPECT_FALSE(interaction.IsActive());
    // Completing withdraws the notice too, as the pair of null and false, so a listener can drop
    // its prompt.
    EXPECT_EQ(near_.back(), (std::pair<zk::InteractableItem*, bool>{nullptr, false}));
    ASSERT_TRUE(Run([&] { return !object; }));  // taken, it goes
    // The callback captures locals of this test, so it must not outlive them.
    engine::EventBus::Unregister(done);
}

TEST_F(AbilityTest, ASecondPickUpTakesOverTheNoticeAndDeathClearsTheHold) {
    auto& interaction = AbilityOf<zk::Interaction>(*character);
    // Ten seconds are long enough that neither hold completes while the test runs, so changes come
    // from the hand-overs alone.
    CountingItem& first = Item("First", 10);
    CountingItem& second = Item("Second", 10);
    interaction.SetInteractable(&first.GetGameObject());
    ASSERT_TRUE(Run([&] { return interaction.Started(); }));
    // Changing the item first withdraws the old notice and then gives the new one, so listeners
    // never have two items at once. The hold starts over: progress on the first does not count for
    // the second.
    interaction.SetInteractable(&second.GetGameObject());
    EXPECT_EQ(near_,
              (std::vector<std::pair<zk::InteractableItem*, bool>>{{&first, true}, {nullptr, false}, {&second, true}}));
    EXPECT_FALSE(interaction.Started());
    // Death: no notice, but the next hand-over notices again.
    engine::EventBus::Execute(character, "OnCharacterDeath", static_cast<GameObject*>(nullptr), character);
    // Still the three notices from before: death clears the item silently.
    EXPECT_EQ(near_.size(), 3u);
    EXPECT_EQ(interaction.CurrentInteractable(), nullptr);
    // The same item would be ignored if it were still current. It is noticed again because death
    // had cleared it.
    interaction.SetInteractable(&second.GetGameObject());
    EXPECT_EQ(near_.back(), (std::pair<zk::InteractableItem*, bool>{&second, true}));
    // Leaving the trigger: the notice goes and the hold stops.
    interaction.SetInteractable(nullptr);
    EXPECT_EQ(near_.back(), (std::pair<zk::InteractableItem*, bool>{nullptr, false}));
    EXPECT_FALSE(interaction.IsActive());
}

TEST_F(AbilityTest, ABotsHoldCompletesOnItsFirstFrame) {
    auto& interaction = AbilityOf<zk::Interaction>(*On(*a, botView));
    // Five seconds of count down would show if a bot had to wait like a player. Its progress is 1
    // at once and the item is used a single time.
    CountingItem& item = Item("Ammo", 5);
    const std::shared_ptr<ItemCounts> itemCounts = item.counts;
    interaction.SetInteractable(&item.GetGameObject());
    ASSERT_TRUE(Run([&] { return itemCounts->interacted > 0; }));
    EXPECT_EQ(itemCounts->interacted, 1);
    EXPECT_FLOAT_EQ(itemCounts->lastProgress, 1.0f);
}

TEST_F(AbilityTest, IngravityFloatsSixSecondsBlendsBackOverOneAndRestoresTheGravityTwice) {
    auto& ingravity = AbilityOf<zk::Ingravity>(*character);
    const engine::Vector3 start = locomotion->GravityDirection();
    // The second use catches a start gravity that was saved wrongly or not fully restored, since
    // it would then begin from a different direction.
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        ASSERT_TRUE(ingravity.StartAbility());
        // A positive y points up, so the character drifts slowly upwards instead of just losing
        // weight.
        EXPECT_FLOAT_EQ(locomotion->GravityDirection().y, 0.095f);
        RunSeconds(5.9f);
        EXPECT_TRUE(ingravity.IsActive());
        EXPECT_FLOAT_EQ(locomotion->GravityDirection().y, 0.095f);
        // 5.9 + 0.6 = 6.5 seconds, the middle of the blend from 6 to 7. The value must lie
        // strictly between the floating and the normal one.
        RunSeconds(0.6f);  // halfway back
        EXPECT_LT(locomotion->GravityDirection().y, 0.095f);
        EXPECT_GT(locomotion->GravityDirection().y, start.y);
        RunSeconds(0.6f);
        EXPECT_FALSE(ingravity.IsActive());
        // Compared exactly, not within a tolerance: the end must set the saved direction back, not
        // stop close to it.
        EXPECT_EQ(locomotion->GravityDirection(), start);
    }
}

TEST_F(AbilityTest, AFreeFallStartsOnlyHighUpBlocksTheFallAndEndsByItselfAtTheGround) {
    auto& freeFall = AbilityOf<zk::FreeFall>(*character);
    // The heights are set here so that the steps can be worked out: a start needs more than 5 of
    // free space below, and state 1 holds from 7 upwards.
    freeFall.m_FallHeight = 5;
    freeFall.m_FallFly = 7;
    freeFall.m_FallIdleHeight = 2.5f;
    ASSERT_TRUE(Run([&] { return locomotion->Grounded(); }));
    EXPECT_FALSE(freeFall.StartAbility());  // ground within 5 below
    // At 9 above the ground both limits are passed, so the ability may start and begins in state
    // 1.
    character->GetComponent<kit::CharacterRespawner>()->Respawn({0, 9, 0}, engine::Quaternion::Identity());
    ASSERT_TRUE(freeFall.StartAbility());
    std::vector<int> states;
    bool fellAlongside = false;
    // Bounded so that a fall which never ends fails the check below instead of looping on.
    for (int frame = 0; frame < 600 && freeFall.IsActive(); ++frame) {
        Frame();
        // Notes a state only when it changes, so the list is the sequence of states passed
        // through, whatever number of frames each lasted.
        if (states.empty() || states.back() != freeFall.StateIndex()) states.push_back(freeFall.StateIndex());
        // Once true it stays true, so a single frame with the ordinary fall active is enough to
        // fail the test.
        fellAlongside = fellAlongside || locomotion->GetAbility<kit::Fall>()->IsActive();
    }
    EXPECT_FALSE(freeFall.IsActive());
    EXPECT_FALSE(fellAlongside);
    EXPECT_EQ(states.front(), 1);  // 7 or more above the ground
    EXPECT_NE(std::find(states.begin(), states.end(), 2), states.end());
    // The index goes back to 0 when the ability ends, after state 2 closer to the ground.
    EXPECT_EQ(freeFall.StateIndex(), 0);
    EXPECT_LT(character->GetTransform().Position().y, 1.1f);
}

TEST_F(AbilityTest, TheSprintSwitchesTheFootStateOnAndOff) {
    auto& sprint = AbilityOf<kit::FullSpeed>(*character);
    ASSERT_TRUE(sprint.StartAbility(true));
    EXPECT_TRUE(kit::StateManager::IsStateActive(character, zk::kFullSpeedCharacterFootState));
    ASSERT_TRUE(sprint.StopAbility(true));
    EXPECT_FALSE(kit::StateManager::IsStateActive(character, zk::kFullSpeedCharacterFootState));
    // A disabled handler leaves the state alone.
    character->GetComponent<zk::CharacterFootEffectFullSpeedStateHandler>()->SetEnabled(false);
    // The state was switched off before the handler was disabled, so its staying off now shows
    // that the handler, and not the sprint itself, switches it.
    ASSERT_TRUE(sprint.StartAbility(true));
    EXPECT_FALSE(kit::StateManager::IsStateActive(character, zk::kFullSpeedCharacterFootState));
}

}  // namespace
