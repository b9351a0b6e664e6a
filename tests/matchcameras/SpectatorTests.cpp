// The spectator camera over real room clients on the local room server: a's player is shot dead by a bot
// (which a, the master client, drives), the room server announces the death, and on a's client the camera waits
// for the death animation, follows the killer and switches targets with the switch action.
//
// The clients share one process and so the class-wide registries: each character is announced once, with the
// copy of the client that saw it first (a's player and the bots come first, so a's spectator knows them), and
// the killer named by the death is whichever copy the registry holds. The tests take the killer from the death.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/hub/CharacterImpactHandler.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "engine/EventBus.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/camera/CameraControllerHandler.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/cameras/InGameSettingsManager.hpp"
#include "match/cameras/ObserverCameraController.hpp"
#include "match/cameras/SensitivityHandlers.hpp"
#include "matchchars/MatchCharacterSupport.hpp"

namespace {

using namespace matchtest;
using engine::GameObject;

class SpectatorTest : public CharacterMatchFixture {
protected:
    // a's main camera: the kit's camera and the spectator, watching a's client's copies. Made before the
    // characters are announced.
    zk::ObserverCameraController& Camera(bool onlyTeam) {
        GameObject& camera = GameObject::Create("Main Camera");
        camera.SetActive(false);
        kitCamera = &camera.AddComponent<engine::kit::CameraController>();
        kitHandler = &camera.AddComponent<engine::kit::CameraControllerHandler>();
        auto& observer = camera.AddComponent<zk::ObserverCameraController>();
        observer.m_CameraController = kitCamera;
        observer.m_CameraControllerHandler = kitHandler;
        observer.m_OnlyTeam = onlyTeam;
        observer.m_Client = &a->room.client;
        label = &GameObject::Create("Spectating").AddComponent<engine::Text>();
        observer.m_TargetLabel = label;
        auto& follow = camera.AddComponent<zk::LocalCameraFollow>();
        follow.m_CameraController = kitCamera;
        follow.m_Client = &a->room.client;
        camera.SetActive(true);
        return observer;
    }

    // a's player, then the bots standing still (so that only the test's shots count), then b's player.
    void Populate() {
        aView = Create(*a, Creation(*a, a->userId), {5, 0, 0});
        ASSERT_TRUE(aView && OnEveryClient(aView));
        for (const std::string& bot : bots) {
            const int view = Create(*a, Creation(*a, bot), {0, 0, 8.0f + 2.0f * static_cast<float>(botViews.size())});
            ASSERT_TRUE(view);
            HubOn(*a, view)->GetComponent<engine::ai::BehaviorTree>()->SetEnabled(false);
            ASSERT_TRUE(OnEveryClient(view));
            botViews.push_back(view);
        }
        bView = Create(*b, Creation(*b, b->userId), {-5, 0, 0});
        ASSERT_TRUE(bView && OnEveryClient(bView));
        ASSERT_FALSE(botViews.empty());
    }

    // The first bot shoots a's player until the server says it died; a's copy has died when this returns.
    void KillA() {
        zk::CharacterManager* victim = HubOn(*a, aView);
        const int killer = botViews.front();
        for (int shot = 0; shot < 60 && !victim->IsDeath(); ++shot) {
            ASSERT_TRUE(Run([&] { return victim->GetComponent<zk::CharacterImpactHandler>()->IsImpactable(); }));
            const std::size_t before = a->Count(S2C::PlayerDamaged);
            engine::kit::RaiseHitscanImpact(*ViewOn(*a, aView), *ViewOn(*a, killer),
                                            victim->CriticalPoint()->Position(), {0, 0, 1});
            ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) > before || victim->IsDeath(); }));
            clock.Advance(1.0);
        }
        ASSERT_TRUE(Run([&] { return victim->IsDeath(); }));
    }

    GameObject& OnA(int view) { return HubOn(*a, view)->CharacterObject(); }
    void PressSwitch() {
        engine::InputSystem::Get().PressAction("Switch_Camera_Target");
        Frame();
        engine::InputSystem::Get().ReleaseAction("Switch_Camera_Target");
        Frame();
        Frame();
    }

    using CharacterManager = zk::CharacterManager;
    engine::kit::CameraController* kitCamera = nullptr;
    engine::kit::CameraControllerHandler* kitHandler = nullptr;
    engine::Text* label = nullptr;
    int aView = 0;
    int bView = 0;
    std::vector<int> botViews;
};

TEST_F(SpectatorTest, AfterItsDeathThePlayerWatchesItsKillerAndSwitchesThroughTheOthersOnceTheKillerIsGone) {
    zk::ObserverCameraController& observer = Camera(false);
    ASSERT_NO_FATAL_FAILURE(Populate());
    GameObject& aPlayer = OnA(aView);
    ASSERT_EQ(observer.m_Player.Get(), &aPlayer);
    ASSERT_EQ(kitCamera->Character().Get(), &aPlayer);  // the camera follows a's own character
    for (int bot : botViews) {
        GameObject* copy = &OnA(bot);
        EXPECT_NE(std::find_if(observer.m_AllTargets.begin(), observer.m_AllTargets.end(),
                               [copy](const auto& t) { return t.Get() == copy; }),
                  observer.m_AllTargets.end());
    }
    std::vector<GameObject*> switched;
    engine::EventBus::Register(&aPlayer, zk::ObserverCameraController::kSwitchCameraTargetEvent,
                               [&switched](GameObject* target) { switched.push_back(target); });

    ASSERT_NO_FATAL_FAILURE(KillA());
    EXPECT_TRUE(observer.m_Actived);
    EXPECT_FALSE(kitCamera->Enabled());
    EXPECT_FALSE(kitHandler->Enabled());
    ASSERT_TRUE(observer.m_AttackerTarget);
    GameObject& killer = *observer.m_AttackerTarget;
    EXPECT_EQ(killer.GetComponent<zk::CharacterManager>()->Character()->UserId(), bots.front());
    EXPECT_FALSE(observer.m_Target) << "the target waits for the end of the death animation";

    ASSERT_TRUE(Run([&] { return observer.m_Target.Get() != nullptr; }));
    EXPECT_EQ(observer.m_Target.Get(), &killer);
    ASSERT_EQ(switched, std::vector<GameObject*>{&killer});
    EXPECT_EQ(label->GetText(), "Spectating " + HubOn(*a, botViews.front())->Character()->Nickname());
    // 3.5 behind the killer along its forward, looking at it, then raised by 2.25.
    Frame();
    const engine::Transform& camera = observer.GetTransform();
    const engine::Vector3 behind = killer.GetTransform().Position() - killer.GetTransform().Forward() * 3.5f;
    EXPECT_NEAR(camera.Position().x, behind.x, 1e-3f);
    EXPECT_NEAR(camera.Position().y, behind.y + 2.25f, 1e-3f);
    EXPECT_NEAR(camera.Position().z, behind.z, 1e-3f);
    const engine::Vector3 towards = (killer.GetTransform().Position() - behind).Normalized();
    EXPECT_NEAR(engine::Vector3::Dot(camera.Forward(), towards), 1.0f, 1e-3f);

    // While the killer stands, every switch lands on it again.
    PressSwitch();
    EXPECT_EQ(observer.m_Target.Get(), &killer);
    EXPECT_EQ(switched.size(), 2u);

    // Once its object is gone from view, the switch walks the characters in announcement order and wraps.
    killer.SetActive(false);
    std::vector<GameObject*> order;
    for (std::size_t i = 0; i < 2 * observer.m_AllTargets.size(); ++i) {
        PressSwitch();
        order.push_back(observer.m_Target.Get());
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t expected = (2 + i) % observer.m_AllTargets.size();  // two presses were made already
        EXPECT_EQ(order[i], observer.m_AllTargets[expected].Get()) << "press " << i;
    }
    killer.SetActive(true);
}

// Watching mates only, in a deathmatch (nobody shares a team): switch presses while dead push the index beyond
// the empty list, and the target chosen when the death animation ends is still looked up inside it.
TEST_F(SpectatorTest, WatchingMatesOnlyWithNobodyOnTheTeamKeepsTheIndexInsideTheLists) {
    zk::ObserverCameraController& observer = Camera(true);
    ASSERT_NO_FATAL_FAILURE(Populate());
    ASSERT_TRUE(observer.m_PossibleTargets.empty());  // deathmatch: everyone on a team of their own
    ASSERT_NO_FATAL_FAILURE(KillA());
    ASSERT_FALSE(observer.m_Target);
    ASSERT_TRUE(observer.m_AttackerTarget);
    GameObject& killer = *observer.m_AttackerTarget;
    for (int i = 0; i < 7; ++i) observer.SwitchTarget();  // nothing to switch to yet, but the index moves
    killer.SetActive(false);
    ASSERT_TRUE(Run([&] { return observer.m_Target.Get() != nullptr; }));
    const auto& all = observer.m_AllTargets;
    EXPECT_NE(std::find_if(all.begin(), all.end(), [&](const auto& t) { return t.Get() == observer.m_Target.Get(); }),
              all.end());
    EXPECT_GE(observer.m_CurrentTargetIndex, 0);
    EXPECT_LT(observer.m_CurrentTargetIndex, static_cast<int>(all.size()));
    killer.SetActive(true);
}

// The character's sensitivity handler acts on the copy its client owns and leaves the others' copies alone; the
// in-match dialog finds that copy as its player.
TEST_F(SpectatorTest, OnlyTheOwningClientsCopyTakesTheLookSensitivity) {
    Camera(false);
    ASSERT_NO_FATAL_FAILURE(Populate());
    ASSERT_TRUE(
        Run([&] { return HubOn(*a, aView)->GetComponent<zk::TouchRigSensitivityHandler>()->IsActiveAndEnabled(); }));
    Frame();
    auto* own = HubOn(*a, aView)->GetComponent<engine::kit::PlayerInput>();
    auto* mirror = HubOn(*b, aView)->GetComponent<engine::kit::PlayerInput>();
    EXPECT_FLOAT_EQ(own->LookSensitivity().x, 0.25f);
    EXPECT_FALSE(HubOn(*b, aView)->GetComponent<zk::TouchRigSensitivityHandler>()->Enabled());
    EXPECT_FLOAT_EQ(mirror->LookSensitivity().x, 2.0f);  // the kit's own default, untouched
    EXPECT_EQ(HubOn(*a, aView)->CharacterObject().Tag(), "Player");
    EXPECT_NE(HubOn(*a, botViews.front())->CharacterObject().Tag(), "Player");
}

}  // namespace
