// The look interaction on one client: the aim reaching and leaving an item, the hold of whole seconds and
// its release, and the prompt following the character's hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/abilities/InteractableItem.hpp"
#include "characters/abilities/Interaction.hpp"
#include "content/KitDeclarations.hpp"
#include "engine/GameObject.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/LookSource.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/GameAudioManager.hpp"
#include "framework/PlayClip.hpp"
#include "match/controls/FireLayouts.hpp"
#include "match/world/InteractableHandler.hpp"
#include "match/world/InteractableMonitor.hpp"
#include "match/world/InteractableRig.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;

// Whether the manager's pooled source of that key plays.
bool Playing(const zk::GameAudioManager& manager, const std::string& key) {
    // A key without an entry and an entry with an empty source both count as silent, so a test can
    // also ask about a sound that was never started.
    auto found = manager.m_AudioSources2.find(key);
    return found != manager.m_AudioSources2.end() && found->second && found->second->IsPlaying();
}

// The aim the tests steer by hand: writing to along turns the look, and nothing else here changes
// it. The defaults look from height 1 straight down +z, which meets the first item's box.
class FixedLook final : public engine::kit::LookSource {
public:
    engine::Vector3 from{0, 1, 0};
    engine::Vector3 along{0, 0, 1};
    [[nodiscard]] engine::Vector3 LookPosition() const override { return from; }
    [[nodiscard]] engine::Vector3 LookDirection() const override { return along; }
    void Restart() override {}
};

// Counts the completed interactions. It accepts each one, so taken rises by one for every call
// that reaches it.
class CountedItem final : public zk::InteractableItem {
public:
    int taken = 0;
    bool Interact(GameObject& /*character*/) override {
        ++taken;
        return true;
    }
    // Left empty so that the item and its count stay in the scene for the checks after it was
    // taken.
    void Destruct() override {}
};

// One character with the handler and a steerable look, two items in front of it, and a record of
// what the handler reports. The tests read the reports in order from events and the number of
// completed interactions from done.
class LookInteraction : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        content::DeclareInputActions(engine::InputSystem::Get());
        character = &GameObject::Create("Character");
        handler = &character->AddComponent<zk::InteractableHandler>();
        look = &GameObject::Create("Look").AddComponent<FixedLook>();
        look->AttachToCharacter(character);
        // From (0, 1, 0) the first item lies straight ahead and the second off to the right. Both
        // centres are at the look's own height, so turning about the vertical is enough to change
        // from one to the other.
        first = &Item("First", {0, 1, 5});
        second = &Item("Second", {3, 1, 5});
        // Keeps every report with its flag, in the order of arrival. The tests check the size of
        // this list as well, so a report repeated each frame would fail them.
        near = engine::EventBus::Register(zk::kOnInteractableNear, [this](zk::InteractableItem* item, bool isNear) {
            events.emplace_back(item, isNear);
        });
        interacted = engine::EventBus::Register(zk::kOnInteracted, [this](GameObject*) { ++done; });
    }
    void TearDown() override {
        // Both callbacks capture this fixture, so they have to be gone before it is.
        engine::EventBus::Unregister(near);
        engine::EventBus::Unregister(interacted);
        EngineFixture::TearDown();
    }
    CountedItem& Item(const char* name, engine::Vector3 at) {
        GameObject& object = GameObject::Create(name);
        object.GetTransform().SetPosition(at);
        auto& box = object.AddComponent<engine::BoxCollider>();
        box.SetSize({1, 1, 1});
        // The box is a trigger, so the look has to count triggers as hits for the item to be found
        // at all.
        box.SetIsTrigger(true);
        auto& item = object.AddComponent<CountedItem>();
        // With a count-down of 2, a hold of 1.5 seconds must leave the item and one of 2.5 seconds
        // must take it.
        item.countDown = 2;
        return item;
    }

    GameObject* character = nullptr;
    zk::InteractableHandler* handler = nullptr;
    FixedLook* look = nullptr;
    CountedItem* first = nullptr;
    CountedItem* second = nullptr;
    // The item is null and the flag false when the aim has left an item.
    std::vector<std::pair<zk::InteractableItem*, bool>> events;
    int done = 0;
    engine::EventToken near = 0;
    engine::EventToken interacted = 0;
};

TEST_F(LookInteraction, AHeldButtonTakesTheItemOnceItsCountDownHasPassedAndAReleaseStartsOver) {
    // The aim rests on the first item from the start. Two frames still give one report, because
    // the handler tells of a change and not of every frame on the item.
    Frames(2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(static_cast<zk::InteractableItem*>(first), true));
    EXPECT_TRUE(handler->IsInteractable());
    EXPECT_EQ(handler->MaxProgress(), 2.0f);

    // Released after a second: nothing taken, the count starts over.
    engine::InputSystem::Get().PressAction("Interact");
    // Long enough for the progress to leave 0, too short for the count-down of 2.
    Seconds(1.5f);
    EXPECT_GT(handler->GetProgress(), 0.0f);
    engine::InputSystem::Get().ReleaseAction("Interact");
    Frames(2);
    EXPECT_EQ(first->taken, 0);
    EXPECT_EQ(handler->m_HoldTime, 0.0f);
    EXPECT_EQ(handler->GetProgress(), 0.0f);

    // The second hold is again 1.5 seconds. Had the first one been kept, the two would add up to 3
    // seconds and the item would already be taken at the next check.
    engine::InputSystem::Get().PressAction("Interact");
    Seconds(1.5f);
    EXPECT_EQ(first->taken, 0);
    Seconds(1.0f);  // the third whole second passes the count-down of 2
    EXPECT_EQ(first->taken, 1);
    EXPECT_EQ(done, 1);
}

TEST_F(LookInteraction, AimingFromOneItemToAnotherReportsNoneForAFrameThenTheOther) {
    Frames(2);
    // A unit vector, (0.6, 0, 0.8). It reaches the front of the second box, z = 4.5, at x = 3.375,
    // inside that box's 2.5 to 3.5 and well past the first one's edge at 0.5.
    look->along = engine::Vector3{3, 0, 4} / 5.0f;
    Frames(1);
    ASSERT_EQ(events.size(), 2u);
    // The change takes two reports: first that no item is near, and a frame later the new item. A
    // listener can therefore clear the old item before it hears of the next.
    EXPECT_EQ(events[1], std::make_pair(static_cast<zk::InteractableItem*>(nullptr), false));
    Frames(1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], std::make_pair(static_cast<zk::InteractableItem*>(second), true));
    look->along = {0, 1, 0};  // at the sky
    Frames(1);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_FALSE(events[3].second);
    EXPECT_FALSE(handler->IsInteractable());
}

TEST_F(LookInteraction, ThePromptShowsTheItemWhileNearAndGoesOnTheCharactersDeath) {
    first->m_InteractableItemName = "Ammo";
    first->m_Description = "FULL AMMO";
    GameObject& hud = GameObject::Create("Hud");
    // Inactive while it is put together, so the monitor first becomes active with its info and its
    // open text already set.
    hud.SetActive(false);
    auto& monitor = hud.AddComponent<zk::InteractableMonitor>();
    GameObject& infoObject = GameObject::Create("Info", &hud);
    auto& info = infoObject.AddComponent<zk::InteractableInfo>();
    info.m_Name = &GameObject::Create("Name", &infoObject).AddComponent<engine::Text>();
    info.m_Description = &GameObject::Create("Description", &infoObject).AddComponent<engine::Text>();
    monitor.m_InteractableInfo = &info;
    GameObject& open = GameObject::Create("Open", &hud);
    monitor.textToOpenBox = &open;
    hud.SetActive(true);
    // Both parts start hidden, so finding them active later shows that the report switched them
    // on.
    infoObject.SetActive(false);
    open.SetActive(false);
    monitor.Attach(engine::Ref<GameObject>(character));
    // Sent to the character by hand, as the handler would report it. The monitor hears it because
    // it was attached to this character just before.
    engine::EventBus::Execute(character, zk::kOnInteractableNear, static_cast<zk::InteractableItem*>(first), true);
    Frames(1);
    EXPECT_TRUE(infoObject.ActiveSelf());
    EXPECT_EQ(info.m_Name->GetText(), "Ammo");
    EXPECT_EQ(info.m_Description->GetText(), "FULL AMMO");
    EXPECT_TRUE(open.ActiveSelf());
    // The look still rests on the first item here, so it is the death and not a lost aim that
    // hides the prompt.
    engine::EventBus::Execute(character, "OnCharacterDeath", static_cast<GameObject*>(nullptr), character);
    Frames(1);
    EXPECT_FALSE(infoObject.ActiveSelf());
    EXPECT_FALSE(open.ActiveSelf());
}

TEST_F(LookInteraction, TheInteractButtonShowsWhileAnItemIsInReachAndStandsInForTheOtherOnlyOnTheProRig) {
    // One rig and whether the other button is expected to stay visible while an item is in reach.
    struct Case {
        zk::RigType rig;
        bool otherWhileNear;
    };
    for (const Case c : {Case{zk::RigType::PRO, false}, Case{zk::RigType::NORMAL, true}}) {
        SCOPED_TRACE(static_cast<int>(c.rig));
        // Each case starts without an item. The second would otherwise begin with the aim the
        // first one left behind.
        look->along = {0, 1, 0};  // nothing in reach
        Frames(2);
        GameObject& controls = GameObject::Create("Controls");
        controls.SetActive(false);
        auto& rig = controls.AddComponent<zk::RigMode>();
        auto& swap = controls.AddComponent<zk::InteractableRig>();
        GameObject& interact = GameObject::Create("Interact", &controls);
        GameObject& other = GameObject::Create("Switch", &controls);
        // Only the interact button starts hidden. The other one is visible until an item comes
        // into reach.
        interact.SetActive(false);
        swap.m_InteractableButton = &interact;
        swap.m_SustitutedButton = &other;
        controls.SetActive(true);
        rig.SetRig(c.rig);
        swap.Attach(engine::Ref<GameObject>(character));
        Frames(2);
        EXPECT_FALSE(interact.ActiveSelf());
        EXPECT_TRUE(other.ActiveSelf());

        look->along = {0, 0, 1};  // at the first item
        Frames(2);
        EXPECT_TRUE(interact.ActiveSelf());
        // On the PRO rig the interact button takes the other's place, so that one hides. On the
        // NORMAL rig both are visible.
        EXPECT_EQ(other.ActiveSelf(), c.otherWhileNear);

        look->along = {0, 1, 0};
        Frames(2);
        EXPECT_FALSE(interact.ActiveSelf());
        EXPECT_TRUE(other.ActiveSelf());
        // The frame after this lets the old controls go before the next case builds its own on the
        // same character.
        engine::Destroy(&controls);
        Frames(1);
    }
}

TEST_F(LookInteraction, TheItemsInfoFloatsOverItOnTheScreenRaisedByItsOffset) {
    // The canvas's middle is the origin for the positions below, so the right edge lies 1920 / 2 =
    // 960 from it.
    engine::Screen::SetResolution(1920, 1080);
    GameObject& eye = GameObject::Create("Eye");
    eye.SetTag(engine::Camera::kMainCameraTag);
    eye.AddComponent<engine::Camera>();
    GameObject& hud = GameObject::Create("Hud");
    auto& canvasRect = hud.AddComponent<engine::RectTransform>();
    hud.AddComponent<engine::Canvas>();
    GameObject& infoObject = GameObject::Create("Info", &hud);
    infoObject.AddComponent<engine::RectTransform>();
    auto& info = infoObject.AddComponent<zk::InteractableInfo>();
    info.m_CanvasRectTransform = &canvasRect;
    info.m_Offset = {0, 0};
    // Straight ahead of the camera: the middle of the screen.
    GameObject& ahead = GameObject::Create("Ahead");
    ahead.GetTransform().SetPosition({0, 0, 10});
    // Called once only. The later move of the object has to be picked up by the info itself, frame
    // by frame.
    info.Initialize("Ammo", "FULL AMMO", &ahead);
    Frames(1);
    EXPECT_NEAR(infoObject.GetTransform().LocalPosition().x, 0, 0.5f);
    EXPECT_NEAR(infoObject.GetTransform().LocalPosition().y, 0, 0.5f);
    // The item to the right: the info follows it; the offset lifts it above.
    ahead.GetTransform().SetPosition({2, 0, 10});
    // The item is still at the camera's height, where y came out as 0 above, so whatever y shows
    // now comes from the offset.
    info.m_Offset = {0, 1};
    Frames(1);
    EXPECT_GT(infoObject.GetTransform().LocalPosition().x, 10.0f);
    EXPECT_GT(infoObject.GetTransform().LocalPosition().y, 10.0f);
    EXPECT_LT(infoObject.GetTransform().LocalPosition().x, 960.0f);  // still on the screen
}

TEST_F(LookInteraction, EachDropNoticeSaysItsOwnTextWithItsOwnSoundAndHidesAfterItsTime) {
    GameObject& audio = GameObject::Create("Audio");
    audio.SetTag(zk::PlayClip::kManagerTag);
    auto& manager = audio.AddComponent<zk::GameAudioManager>();
    GameObject& hud = GameObject::Create("Hud");
    auto& monitor = hud.AddComponent<zk::InteractableMonitor>();
    auto& notice = GameObject::Create("Notice", &hud).AddComponent<engine::Text>();
    // These words are the warning's. The landing notice replaces them with its own, and the
    // warning must bring them back.
    notice.SetText("Drops are coming!");
    notice.GetGameObject().SetActive(false);
    monitor.textToNotify = &notice;
    monitor.secondsLeftDropSound = {"drop_warning", 2};
    monitor.landingDropSound = {"drop_landing", 2};
    // The notices stay for 1 second, so the waits of 1.2 seconds below end just after they hide.
    monitor.timeTextDropsAlive = 1;

    engine::EventBus::Execute("OnDeployDrop");
    EXPECT_TRUE(notice.GetGameObject().ActiveSelf());
    EXPECT_EQ(notice.GetText(), zk::InteractableMonitor::kDeployedText);
    EXPECT_TRUE(Playing(manager, "drop_landing"));
    // Each notice has its own key. Checking that the other one is silent catches the two sounds
    // being swapped or played together.
    EXPECT_FALSE(Playing(manager, "drop_warning"));
    Seconds(1.2f);
    EXPECT_FALSE(notice.GetGameObject().ActiveSelf());

    // The warning after a landing says its own words again.
    engine::EventBus::Execute("OnWarmUpDrop");
    EXPECT_TRUE(notice.GetGameObject().ActiveSelf());
    EXPECT_EQ(notice.GetText(), "Drops are coming!");
    EXPECT_TRUE(Playing(manager, "drop_warning"));
    Seconds(1.2f);
    EXPECT_FALSE(notice.GetGameObject().ActiveSelf());
}

}  // namespace
