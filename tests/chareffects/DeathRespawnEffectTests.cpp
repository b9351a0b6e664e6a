// The death and respawn effects of real characters between two real room clients of a deathmatch: every copy
// materialises when it is placed, each with its own quarter second; a bot the server kills plays its dissolve
// on every copy, is hidden and says "OnDeathAnimationEnd" once per copy, and the server's respawn of it shows it
// again where it is not driven, on its layer with its enemy outline.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "characters/effects/CharacterEffectDrivers.hpp"
#include "characters/effects/CharacterEffects.hpp"
#include "characters/effects/CharacterLayers.hpp"
#include "characters/effects/ShaderEffects.hpp"
#include "characters/hub/CharacterImpactHandler.hpp"
#include "characters/skins/CharacterSkinManager.hpp"
#include "chareffects/CharacterEffectsSupport.hpp"
#include "engine/EventBus.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/media/Animator.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/Shader.hpp"
#include "match/hud/LocalFeedbackDataPools.hpp"
#include "match/hud/LocalFeedbackItemData.hpp"

namespace {

using namespace effectstest;

class DeathRespawnTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        Start(kDeathmatch, 2);
        ASSERT_EQ(bots.size(), 2u);
    }
    static std::vector<engine::MaterialPtr> SkinMaterials(CharacterManager& hub) {
        return hub.GetComponent<zk::CharacterSkinManager>()->CurrentMaterials();
    }
    static bool AllOn(const std::vector<engine::MaterialPtr>& materials, const char* shader) {
        for (const auto& m : materials)
            if (!m || !m->GetShader() || m->GetShader()->Name() != shader) return false;
        return !materials.empty();
    }
};

TEST_F(DeathRespawnTest, CharactersPlacedTogetherEachMaterialiseInTheirOwnQuarterSecondOnEveryCopy) {
    // Two bots placed in the same frame on the master client, and so on the other client's copies too.
    const int bot0 = Create(P(0), Creation(P(0), bots[0]), {4, 0, 0});
    const int bot1 = Create(P(0), Creation(P(0), bots[1]), {-4, 0, 0});
    ASSERT_NE(bot0, 0);
    ASSERT_NE(bot1, 0);
    std::vector<zk::FlashRespawnAnimation*> effects{HubOn(P(0), bot0)->GetComponent<zk::FlashRespawnAnimation>(),
                                                    HubOn(P(0), bot1)->GetComponent<zk::FlashRespawnAnimation>()};
    for (auto* e : effects) {
        ASSERT_TRUE(e->m_EffectStarted);
        EXPECT_TRUE(AllOn(e->EffectMaterials(), zk::kFlashShader));
    }
    // With speed 4 an effect needs a quarter second: past half of it both still run (a timer shared by the two
    // would have carried them past the end already), and both end together.
    Frames(9);
    for (auto* e : effects) EXPECT_TRUE(e->m_EffectStarted) << "still materialising after 9 frames";
    Frames(8);
    for (auto* e : effects) {
        EXPECT_FALSE(e->m_EffectStarted);
        EXPECT_TRUE(AllOn(e->EffectMaterials(), "Standard")) << "the skin's shader is back";
        EXPECT_FLOAT_EQ(e->m_Dissolve, 0.0f);
    }
    // The other client's copies materialised when they arrived there.
    ASSERT_TRUE(Run([&] { return HubOn(P(1), bot0) && HubOn(P(1), bot1); }));
    for (int v : {bot0, bot1}) {
        auto* copy = HubOn(P(1), v)->GetComponent<zk::FlashRespawnAnimation>();
        ASSERT_TRUE(Run([&] { return !copy->m_EffectStarted; }));
        EXPECT_TRUE(copy->m_Initialized);
        EXPECT_TRUE(AllOn(copy->EffectMaterials(), "Standard"));
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(DeathRespawnTest, ABotTheServerKillsDissolvesOnEveryCopyIsHiddenOnceAndComesBackAsAnEnemy) {
    const int bot = Create(P(0), Creation(P(0), bots[0]), {0, 0, 10});
    ASSERT_NE(bot, 0);
    HubOn(P(0), bot)->GetComponent<engine::ai::BehaviorTree>()->SetEnabled(false);  // it stands still
    const int shooter = Create(P(1), Creation(P(1), P(1).userId));
    ASSERT_TRUE(Run([&] { return HubOn(P(0), shooter) && HubOn(P(1), bot) && HubOn(P(1), bot)->Character(); }));
    // b's view: its own character, then the bot (an enemy in a deathmatch).
    for (CharacterManager* hub : {HubOn(P(1), shooter), HubOn(P(1), bot)})
        engine::EventBus::Execute("OnPlayerEntered", &hub->CharacterObject(), hub->Character());
    std::vector<CharacterManager*> copies{HubOn(P(0), bot), HubOn(P(1), bot)};
    ASSERT_EQ(copies[1]->CharacterObject().Layer(), 29);

    std::map<CharacterManager*, int> ended;
    std::vector<engine::EventToken> tokens;
    for (CharacterManager* copy : copies)
        tokens.push_back(engine::EventBus::Register(&copy->CharacterObject(), "OnDeathAnimationEnd",
                                                    [&ended, copy] { ++ended[copy]; }));
    for (CharacterManager* copy : copies)
        ASSERT_TRUE(Run([&] { return !copy->GetComponent<zk::FlashRespawnAnimation>()->m_EffectStarted; }));

    // The kill notices: b's client, whose player kills the bot, tells of the elimination and the streak once
    // (the bot enters the match's pools as the spawner would add it).
    GameObject& pools = GameObject::Create("FeedbackPools");
    pools.AddComponent<zk::KilledByLocalFeedbackItemDataPool>();
    pools.AddComponent<zk::EliminatedLocalFeedbackItemDataPool>();
    engine::EventBus::Execute<CharacterManager*>("OnPlayerAddedToPool", HubOn(P(1), bot));
    std::vector<std::int32_t> notices;
    tokens.push_back(engine::EventBus::Register(
        "OnLocalFeedback",
        [&notices](std::int32_t id, const zk::LocalFeedbackItemDataPtr&) { notices.push_back(id); }));
    // Hits count once the bot's spawn protection is over on b's copy.
    ASSERT_TRUE(Run([&] { return copies[1]->GetComponent<zk::CharacterImpactHandler>()->IsImpactable(); }));
    // b's hits at the weapon's pace until the server says the bot died.
    for (int shot = 0; shot < 60 && P(0).Count(S2C::PlayerDied) == 0; ++shot) {
        clock.Advance(1.0);
        const std::size_t before = P(0).Count(S2C::PlayerDamaged) + P(0).Count(S2C::PlayerDied);
        engine::kit::RaiseHitscanImpact(*P(1).room.client.Network().Find(bot),
                                        *P(1).room.client.Network().Find(shooter),
                                        copies[1]->CriticalPoint()->Position(), {0, 0, 1});
        ASSERT_TRUE(Run([&] { return P(0).Count(S2C::PlayerDamaged) + P(0).Count(S2C::PlayerDied) > before; }));
    }
    ASSERT_EQ(P(0).Count(S2C::PlayerDied), 1u);
    ASSERT_TRUE(Run([&] { return copies[0]->IsDeath() && copies[1]->IsDeath(); }));
    EXPECT_EQ(notices, (std::vector<std::int32_t>{zk::FeedbackItemId::Eliminated, zk::FeedbackItemId::KillStreak}));

    // "Dying" at once; the dissolve a quarter second later, on the skin's materials of every copy.
    for (CharacterManager* copy : copies) {
        auto* animator = copy->GetComponentInChildren<engine::Animator>(true);
        EXPECT_TRUE(animator->GetBool("Dying"));
        EXPECT_TRUE(copy->GetComponent<zk::CharacterDeathEffect>()->Pending());
    }
    ASSERT_TRUE(Run([&] {
        return copies[0]->GetComponent<zk::DissolveDeathAnimation>()->m_EffectStarted ||
               !copies[0]->CharacterObject().ActiveSelf();
    }));
    for (CharacterManager* copy : copies) {
        ASSERT_TRUE(Run([&] { return !copy->CharacterObject().ActiveSelf(); }));
        EXPECT_EQ(ended[copy], 1);
        EXPECT_TRUE(AllOn(SkinMaterials(*copy), "Standard")) << "the skin's shaders are back";
        EXPECT_FLOAT_EQ(copy->GetComponent<zk::DissolveDeathAnimation>()->m_Cutoff, 1.0f);
        EXPECT_FALSE(copy->GetComponent<engine::OutlineEffect>()->Enabled()) << "no outline on the dead";
    }

    // The server brings the bot back by itself: the copy the master does not drive shows again, on its layer.
    for (int second = 0; second < 6 && P(0).Count(S2C::RespawnPlayer) == 0; ++second) {
        clock.Advance(1.0);
        RunFor(20);
    }
    ASSERT_TRUE(Run([&] { return P(1).Count(S2C::RespawnPlayer) >= 1 && copies[1]->CharacterObject().ActiveSelf(); }));
    EXPECT_EQ(copies[1]->CharacterObject().Layer(), 29);
    EXPECT_TRUE(copies[1]->GetComponent<engine::OutlineEffect>()->IsShown()) << "an enemy again";
    EXPECT_FALSE(copies[1]->GetComponent<zk::CharacterDeathEffect>()->HidCharacter());
    // The master's copy is the spawner's to place and show.
    EXPECT_FALSE(copies[0]->CharacterObject().ActiveSelf());
    RunFor(100);
    for (CharacterManager* copy : copies) EXPECT_EQ(ended[copy], 1) << "hidden once";
    for (engine::EventToken t : tokens) engine::EventBus::Unregister(t);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The death effect's edges on a real bot's copy on the master client, its death told by the death notice.
TEST_F(DeathRespawnTest, TheDeathEffectCanBeStoppedBeforeOrWhileItRunsAndARevivedCharacterStaysShown) {
    const int view = Create(P(0), Creation(P(0), bots[0]));
    ASSERT_NE(view, 0);
    CharacterManager& hub = *HubOn(P(0), view);
    GameObject& object = hub.CharacterObject();
    auto& driver = *hub.GetComponent<zk::CharacterDeathEffect>();
    auto& dissolve = *hub.GetComponent<zk::DissolveDeathAnimation>();
    auto* animator = hub.GetComponentInChildren<engine::Animator>(true);
    ASSERT_TRUE(Run([&] { return !hub.GetComponent<zk::FlashRespawnAnimation>()->m_EffectStarted; }));
    int ended = 0;
    const engine::EventToken token = engine::EventBus::Register(&object, "OnDeathAnimationEnd", [&ended] { ++ended; });
    const auto die = [&] {
        hub.Death();
        engine::EventBus::Execute(&object, "OnCharacterDeath", static_cast<GameObject*>(nullptr), &object);
    };
    const auto revive = [&] {
        hub.Revive();
        hub.Character()->Heal();
        object.SetActive(true);
    };

    // Stopped before its start: nothing shows, nothing ends.
    die();
    EXPECT_TRUE(animator->GetBool("Dying"));
    driver.StopAnimation();
    Seconds(1);
    EXPECT_FALSE(animator->GetBool("Dying"));
    EXPECT_FALSE(dissolve.m_EffectStarted);
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(ended, 0);

    // Stopped while it runs and the character is still dead: it ends at once, hidden, told once.
    ASSERT_TRUE(AllOn(SkinMaterials(hub), "Standard"));
    die();
    ASSERT_TRUE(Run([&] { return dissolve.m_EffectStarted; }));
    EXPECT_TRUE(AllOn(SkinMaterials(hub), zk::kDissolveShader));
    driver.StopAnimation();
    EXPECT_FALSE(dissolve.m_EffectStarted);
    EXPECT_TRUE(AllOn(SkinMaterials(hub), "Standard"));
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_EQ(ended, 1);

    // Revived before the effect ends: shown, nothing told.
    revive();
    die();
    ASSERT_TRUE(Run([&] { return dissolve.m_EffectStarted; }));
    revive();
    ASSERT_TRUE(Run([&] { return !dissolve.m_EffectStarted; }));
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(ended, 1);

    // Started twice without an end: the skin's own shaders come back, not the effect's.
    dissolve.StartAnimation(&hub, hub.GetComponent<zk::CharacterSkinManager>()->CurrentHead(),
                            hub.GetComponent<zk::CharacterSkinManager>()->CurrentBody(), nullptr);
    dissolve.StartAnimation(&hub, hub.GetComponent<zk::CharacterSkinManager>()->CurrentHead(),
                            hub.GetComponent<zk::CharacterSkinManager>()->CurrentBody(), nullptr);
    ASSERT_TRUE(Run([&] { return !dissolve.m_EffectStarted; }));
    EXPECT_TRUE(AllOn(SkinMaterials(hub), "Standard"));
    engine::EventBus::Unregister(token);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(DeathRespawnTest, AStarDeathEndsThreeSecondsLaterEvenWhenStopped) {
    const int view = Create(P(0), Creation(P(0), bots[0]));
    ASSERT_NE(view, 0);
    CharacterManager& hub = *HubOn(P(0), view);
    GameObject& effects = GameObject::Create("Stars", &hub.CharacterObject());
    effects.SetActive(false);
    auto& star = hub.CharacterObject().AddComponent<zk::StarSoftDeathAnimation>();
    star.m_Effects = &effects;
    int ended = 0;
    star.OnEndAnimation([&ended] { ++ended; });
    star.StartAnimation(&hub, nullptr, nullptr, nullptr);
    star.StopAnimation();
    EXPECT_TRUE(effects.ActiveSelf());
    Seconds(2.9f);
    EXPECT_EQ(ended, 0);
    Seconds(0.2f);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(effects.ActiveSelf()) << "the star effect is never hidden by its component";
}

}  // namespace
