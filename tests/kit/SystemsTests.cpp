// The state system, the layer manager, the object pool, the audio clip set, look sources and the AI agent.
#include <gmock/gmock.h>

#include "KitFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "engine/kit/AudioClipSet.hpp"
#include "engine/kit/LookSource.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/MoveTowards.hpp"
#include "engine/kit/ai/DeathmatchAgent.hpp"
#include "engine/kit/ai/NavMeshMovement.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/nav/NavMeshBox.hpp"

namespace kittest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records each change as one line of text, so the final list proves both the order of the
// announcements and the absence of extra ones.
TEST_F(KitTest, StatesGoOnAndOffPerObjectAndOnlyChangesAreAnnounced) {
    auto& states = kit::StateManager::Get();
    for (const char* name : {"Zoom", "TeamGreen", "TeamRed"}) states.DefineState(name);
    auto& a = GameObject::Create("A");
    auto& b = GameObject::Create("B");
    std::vector<std::string> changes;
    states.OnStateChange.Add([&](GameObject& object, const std::string& state, bool on) {
        changes.push_back(object.Name() + " " + state + (on ? " on" : " off"));
    });
    kit::StateManager::SetState(&a, "TeamGreen", true);
    kit::StateManager::SetState(&a, "Zoom", true);
    kit::StateManager::SetState(&a, "Zoom", true);  // no change
    kit::StateManager::SetState(&b, "TeamRed", true);
    kit::StateManager::SetState(&a, "TeamGreen", false);
    EXPECT_THAT(kit::StateManager::ActiveStates(&a), ElementsAre("Zoom"));
    EXPECT_THAT(kit::StateManager::ActiveStates(&b), ElementsAre("TeamRed"));
    EXPECT_TRUE(kit::StateManager::IsStateActive(&a, "Zoom"));
    EXPECT_FALSE(kit::StateManager::IsStateActive(&b, "Zoom"));
    // Five SetState calls give four entries: switching Zoom on for A a second time changes nothing
    // and so adds no line.
    EXPECT_THAT(changes, ElementsAre("A TeamGreen on", "A Zoom on", "B TeamRed on", "A TeamGreen off"));
}

TEST_F(KitTest, ClearingTheStateCacheBetweenMatchesForgetsTheMatchsObjectsAndKeepsThePersistentOnes) {
    auto& states = kit::StateManager::Get();
    for (const char* name : {"Zoom", "TeamGreen", "TeamRed"}) states.DefineState(name);
    auto& camera = GameObject::Create("Main Camera");
    // The camera has to outlive both scene loads below; destroyed with its scene, it would not be
    // the one entry left after the cache is cleared.
    engine::DontDestroyOnLoad(camera);
    kit::StateManager::SetState(&camera, "Zoom", true);
    LoadScene("Match", [](engine::Scene&) {
        for (int i = 0; i < 20; ++i)
            kit::StateManager::SetState(&GameObject::Create("Character " + std::to_string(i)),
                                        i % 2 ? "TeamRed" : "TeamGreen", true);
    });
    Step();
    // The 20 characters plus the camera.
    EXPECT_EQ(states.CachedObjectCount(), 21u);
    LoadScene("Post", [](engine::Scene&) {});  // the match's characters are gone
    Step();
    EXPECT_EQ(states.CachedObjectCount(), 21u);  // still cached
    // Loading a scene leaves the entries of destroyed objects in the cache; this call drops them.
    // Here that takes the count from 21 to 1, and the camera's Zoom state must survive it.
    states.ClearTypeCache();
    EXPECT_EQ(states.CachedObjectCount(), 1u);
    EXPECT_TRUE(kit::StateManager::IsStateActive(&camera, "Zoom"));
    // The declared names stay: the next match switches them as before.
    auto& next = GameObject::Create("Next match's character");
    // No second DefineState: clearing removes cached objects, not the state names declared at the
    // top.
    kit::StateManager::SetState(&next, "TeamRed", true);
    EXPECT_TRUE(kit::StateManager::IsStateActive(&next, "TeamRed"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(KitTest, LoadedTemplatesArePooledByKeyAndCanBeHandedOutAsleep) {
    int woken = 0;
    struct Counter : engine::Behaviour {
        int* woken = nullptr;
        // When the copy is first active: counts it.
        void Awake() override { ++*woken; }
    };
    // The counter's pointer is set only after AddComponent returns, so this relies on the root
    // being asleep while it is built. An Awake run inside AddComponent would write through a null
    // pointer.
    auto asset = std::make_shared<engine::TemplateAsset>(
        "Drops/Crate", [&woken](GameObject& root) { root.AddComponent<Counter>().woken = &woken; });
    // The last argument asks for a sleeping copy; the null before it means no parent.
    GameObject* asleep = kit::ObjectPool::Instantiate(asset, {1, 0, 0}, {}, nullptr, false);
    ASSERT_NE(asleep, nullptr);
    EXPECT_FALSE(asleep->ActiveSelf());
    EXPECT_EQ(woken, 0);  // nothing of it woke
    EXPECT_TRUE(kit::ObjectPool::InstantiatedWithPool(asleep));
    asleep->SetActive(true);
    EXPECT_EQ(woken, 1);
    kit::ObjectPool::Destroy(asleep);
    // Copies of a loaded asset are pooled under a key derived from the asset's name, so an engine
    // template registered under the same plain name cannot be mixed up with them.
    EXPECT_EQ(kit::ObjectPool::Get().PooledCount(kit::ObjectPool::AssetPoolKey("Drops/Crate")), 1u);
    EXPECT_EQ(kit::ObjectPool::Get().PooledCount("Drops/Crate"), 0u);  // not an engine template's pool

    // Another load of the key is served from the same pool, inactive when asked and awake otherwise.
    auto reload = std::make_shared<engine::TemplateAsset>("Drops/Crate", [](GameObject&) {});
    // This asset is a different object with an empty builder. Getting the first copy back shows
    // that the pool goes by key and that the new builder is not needed while a returned copy is
    // waiting.
    GameObject* again = kit::ObjectPool::Instantiate(reload, {2, 0, 0}, {}, nullptr, false);
    EXPECT_EQ(again, asleep);
    EXPECT_FALSE(again->ActiveSelf());
    ExpectNear(again->GetTransform().Position(), {2, 0, 0});
    kit::ObjectPool::Destroy(again);
    // Leaving out the last two arguments hands the copy out awake.
    EXPECT_EQ(kit::ObjectPool::Instantiate(reload, {}, {}), asleep);
    EXPECT_TRUE(asleep->ActiveSelf());
    // The null pointer is typed so that the asset overload is called. It yields null and a log
    // line.
    EXPECT_EQ(kit::ObjectPool::Instantiate(std::shared_ptr<engine::TemplateAsset>(), {}, {}), nullptr);
    EXPECT_TRUE(Logged("[kit] the object pool was asked for a copy of no template"));
}

TEST_F(KitTest, TheEnemyLayerMaskOnlyGainsBits) {
    auto& g = GameObject::Create("Hero");
    auto& layers = g.AddComponent<kit::CharacterLayerManager>();
    EXPECT_TRUE(layers.IsEnemyLayer(kit::CharacterLayerManager::EnemyLayer));
    EXPECT_FALSE(layers.IsEnemyLayer(kit::CharacterLayerManager::CharacterLayer));
    layers.AddEnemyLayer(8);
    layers.AddEnemyLayer(31);
    EXPECT_TRUE(layers.IsEnemyLayer(8));
    EXPECT_TRUE(layers.IsEnemyLayer(29));
    EXPECT_TRUE(layers.IsEnemyLayer(31));
    // Bit 29 is there from the start, 8 and 31 are added, giving 0xA0000100. The shifts are done
    // unsigned because bit 31 is the sign bit of an int; the mask compares as a negative number.
    EXPECT_EQ(layers.EnemyLayers(), static_cast<int>((1u << 8) | (1u << 29) | (1u << 31)));
    // The solid-object layers leave the characters out.
    EXPECT_EQ(layers.SolidObjectLayers() & (1 << 8), 0);
    EXPECT_EQ(layers.SolidObjectLayers() & (1 << 29), 0);
    // Compared with zero, not one: a set bit 25 makes the result 33554432.
    EXPECT_NE(layers.SolidObjectLayers() & (1 << 25), 0);
}

TEST_F(KitTest, ThePoolHandsBackWhatWasReturnedAndDestroysWhatItDidNotMake) {
    // Counts runs of the template's builder, which tells a reused copy from a newly built one.
    int built = 0;
    Engine().GetTemplates().Register("Bullet", [&](GameObject& root) {
        ++built;
        root.SetName("Bullet");
    });
    auto& holder = GameObject::Create("Holder");
    GameObject* first = kit::ObjectPool::Instantiate("Bullet", {1, 2, 3}, engine::Quaternion::Identity(), &holder);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(kit::ObjectPool::InstantiatedWithPool(first));
    EXPECT_EQ(first->Parent(), &holder);
    kit::ObjectPool::Destroy(first);
    // A second entry for the same object would let two later requests receive one copy between
    // them.
    kit::ObjectPool::Destroy(first);  // twice: pooled once
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_EQ(kit::ObjectPool::Get().PooledCount("Bullet"), 1u);

    // Asked for without a parent and at another place, so nothing of the first use, neither the
    // holder nor the position (1, 2, 3), may remain.
    GameObject* again = kit::ObjectPool::Instantiate("Bullet", {4, 5, 6}, engine::Quaternion::Identity());
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->ActiveInHierarchy());
    ExpectNear(again->GetTransform().Position(), {4, 5, 6});
    EXPECT_EQ(built, 1);

    auto& stranger = GameObject::Create("Stranger");
    EXPECT_FALSE(kit::ObjectPool::InstantiatedWithPool(&stranger));
    // The pool did not make this object, so it is destroyed instead of kept. It can still be read
    // on the next line, where it is only marked as being destroyed.
    kit::ObjectPool::Destroy(&stranger);
    EXPECT_TRUE(stranger.IsDestroying());
    EXPECT_EQ(kit::ObjectPool::Instantiate("NoSuchTemplate", {}, {}), nullptr);
}

TEST_F(KitTest, AnAudioClipSetPlaysOnTheObjectAndStopsOnlyItsOwnClips) {
    auto& g = GameObject::Create("Dasher");
    kit::AudioClipSet set;
    set.m_AudioClips = {{"whoosh", 0.5f}};
    kit::AudioModifier loud;
    loud.m_Volume = 0.5f;
    // The object has no audio source yet; playing the clip provides one, which is looked up next.
    ASSERT_TRUE(set.PlayAudioClip(&g, loud));
    auto* source = g.GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Clip().id, "whoosh");
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
    EXPECT_TRUE(source->IsPlaying());
    kit::AudioClipSet other;
    other.m_AudioClips = {{"bang", 1}};
    // The source is playing "whoosh", which is not among this set's clips, so the stop must pass
    // it by.
    other.Stop(&g);
    EXPECT_TRUE(source->IsPlaying());
    set.Stop(&g);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(kit::AudioClipSet{}.PlayAudioClip(&g));
    EXPECT_FALSE(set.PlayAudioClip(&g, {}, 3));
}

TEST_F(KitTest, ALookSourceAttachesToItsCharacterAndTheLocomotionKeepsIt) {
    Floor();
    Character c = MakeCharacter("Bot", {0, 0, 0}, [](kit::CharacterLocomotion& l) {
        auto& eyes = GameObject::Create("Eyes", &l.GetGameObject());
        eyes.AddComponent<kit::LocalLookSource>();
    });
    auto* source = c.object->GetComponentInChildren<kit::LocalLookSource>();
    ASSERT_NE(source, nullptr);
    // Nothing here attaches the look source by hand: being on a child of the character is enough
    // for both sides to know each other.
    EXPECT_EQ(c.locomotion->GetLookSource(), source);
    EXPECT_EQ(source->AttachedCharacter(), c.object);
    // The child was given no position of its own, so the height of 1.6 comes from the look
    // source's own offset.
    ExpectNear(source->LookPosition(), {0, 1.6f, 0});
    ExpectNear(source->LookDirection(), {0, 0, 1});

    std::vector<kit::LookSource*> attached;
    // Registered after the first attachment, so the list holds only what Restart announces.
    engine::EventBus::Register(c.object, kit::events::OnCharacterAttachLookSource,
                               [&](kit::LookSource* s) { attached.push_back(s); });
    source->Restart();
    EXPECT_THAT(attached, ElementsAre(source));
}

TEST_F(KitTest, TheAgentAnnouncesItselfAndTakesTheInventorysWeapons) {
    std::vector<std::string> started;
    // Registered before the bot exists, since the agent announces itself while starting and a
    // later listener would miss it.
    engine::EventBus::Register(kit::events::OnDeathmatchAgentStarted,
                               [&](GameObject* agent, engine::ai::BehaviorTree* tree) {
                                   started.push_back(agent->Name() + (tree ? " with tree" : ""));
                               });
    Character c = MakeCharacter("Bot", {0, 0, 0}, [](kit::CharacterLocomotion& l) {
        l.GetGameObject().AddComponent<engine::ai::BehaviorTree>();
        l.GetGameObject().AddComponent<kit::DeathmatchAgent>();
    });
    auto& gunObject = GameObject::Create("Gun", c.object);
    // The item sleeps until its definition is set, so that it wakes with the definition in place.
    gunObject.SetActive(false);
    auto& gun = gunObject.AddComponent<kit::UsableItem>();
    gun.m_ItemDefinition = std::make_shared<kit::ItemDefinition>(kit::ItemDefinition{5, "Gun"});
    gunObject.SetActive(true);
    Step();
    EXPECT_THAT(started, ElementsAre("Bot with tree"));
    auto* agent = c.object->GetComponent<kit::DeathmatchAgent>();
    // Starting up does not collect the weapons; that waits for the explicit InitializeWeapons
    // call, which finds the gun carried by a child object.
    EXPECT_FALSE(agent->WeaponsInitialized());
    agent->InitializeWeapons();
    EXPECT_TRUE(agent->WeaponsInitialized());
    EXPECT_THAT(agent->AvailableWeapons(), ElementsAre(&gun));
}

// A tree task that walks to a point and answers success once there.
class WalkTo : public kit::NavMeshMovement {
public:
    explicit WalkTo(Vector3 target) : m_Target(target) {}
    void OnStart() override {
        NavMeshMovement::OnStart();
        // Remembers whether the target was accepted, so OnUpdate can fail at once instead of
        // running on without a destination.
        m_Found = SetDestination(m_Target);
    }
    engine::ai::TaskStatus OnUpdate() override {
        // Checked before HasArrived, whose answer says nothing about the target if no destination
        // was set.
        if (!m_Found) return engine::ai::TaskStatus::Failure;
        return HasArrived() ? engine::ai::TaskStatus::Success : engine::ai::TaskStatus::Running;
    }

private:
    Vector3 m_Target;
    bool m_Found = false;
};

TEST_F(KitTest, TheMovementTaskWalksTheBotOverTheNavigationMesh) {
    auto& floor = Floor();
    floor.AddComponent<engine::NavMeshBox>(Vector3{40, 1, 40});
    Character c =
        MakeCharacter("Bot", {0, 0, 0}, [](kit::CharacterLocomotion& l) { l.AddAbility<kit::MoveTowards>(); });
    // With the input off, only the tree's task can move the bot.
    c.input->SetEnabled(false);
    // The tree is given as a factory, which makes a new WalkTo on each call, so no task state is
    // shared between runs of it.
    auto tree = std::make_shared<engine::ai::ExternalBehaviorTree>("Walk", [] {
        return std::make_unique<WalkTo>(Vector3{4, 0, 3});
    });
    auto& component = c.object->AddComponent<engine::ai::BehaviorTree>(tree);
    // The walk from (0, 0, 0) to (4, 0, 3) is 5 m in a straight line; the limit of 300 turns a bot
    // that never arrives into a failed test instead of an endless wait.
    ASSERT_TRUE(Until([&] { return component.ExecutionStatus() == engine::ai::TaskStatus::Success; }, 300));
    const Vector3 p = c.object->GetTransform().Position();
    // Arrival need not be exact: x may be 3.7 to 4.3, and z 2.7 to 3.3. The height is not checked.
    EXPECT_NEAR(p.x, 4, 0.3f);
    EXPECT_NEAR(p.z, 3, 0.3f);
}

}  // namespace
}  // namespace kittest
