/*
 * Lets bots start their ultimates once a fight is on. BotUltimates turns the start event into a
 * process-wide count, and BotUltimateStarter thinks only while that count is above zero. Each
 * think first settles which triggers are ready, then measures the nearest enemy once and presses
 * what is in range.
 */
#include "characters/ultimates/BotUltimates.hpp"

#include <limits>

#include "characters/hub/CharacterManager.hpp"
#include "characters/ultimates/UltimateAttackHandler.hpp"
#include "characters/ultimates/weapon/WeaponUltimateAttack.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

void BotUltimates::OnEnable() {
    m_Token = engine::EventBus::Register(kFightStarted, [this] {
        // A second start event must not count this object again, since OnDisable takes back only
        // one.
        if (m_Fighting) return;
        m_Fighting = true;
        ++s_Fighting;
    });
}

void BotUltimates::OnDisable() {
    engine::EventBus::Unregister(m_Token);
    m_Token = 0;
    if (m_Fighting) --s_Fighting;
    m_Fighting = false;
}

float BotUltimateStarter::NearestEnemy() const {
    // Infinity fails both range tests in Think, so no enemy means no press.
    float nearest = std::numeric_limits<float>::infinity();
    const auto* self = GetComponent<CharacterManager>();
    if (!self || !self->Character()) return nearest;
    const engine::Vector3 at = GetTransform().Position();
    for (CharacterManager* other : engine::Scenes().FindObjectsOfType<CharacterManager>()) {
        if (other == self || !other->Character() || other->IsDead()) continue;
        if (other->Character()->Team() == self->Character()->Team()) continue;
        // Only the copies of this bot's own room client: a process may hold several clients' scenes.
        const engine::rooms::NetworkView* mine = self->m_View.Get();
        const engine::rooms::NetworkView* theirs = other->m_View.Get();
        // Copies are told apart only when both have a view; with either view missing the other
        // character still counts.
        if (mine && theirs && &mine->Client() != &theirs->Client()) continue;
        const float d = (other->GetTransform().Position() - at).Magnitude();
        if (d < nearest) nearest = d;
    }
    return nearest;
}

void BotUltimateStarter::Update() {
    m_Wait -= engine::Time::DeltaTime();
    if (m_Wait > 0) return;
    // The overshoot is dropped: 0.1 s left and a 0.3 s frame give -0.2, then a full 0.5 s wait. A
    // long frame therefore brings one think, not several.
    m_Wait = kThinkInterval;
    Think();
}

void BotUltimateStarter::Think() {
    if (!BotUltimates::Allowed()) return;
    auto* hub = GetComponent<CharacterManager>();
    if (!hub || !hub->Character() || !hub->IsBot() || !hub->IsOwnedHere() || hub->IsDead() || hub->IsStopped()) return;
    // A bot whose brain is off or paused (before the fight, while it is held) stands still: no ultimates.
    const auto* tree = GetComponent<engine::ai::BehaviorTree>();
    if (!tree || !tree->Enabled() || tree->IsPaused()) return;
    auto* hero = GetComponent<UltimateAttackHandler>();
    auto* weapon = GetComponent<WeaponUltimateAttackHandler>();
    const bool heroReady = hero && hero->Ready() && hero->GetAttack(hub->Character()->CharacterAsset());
    const bool weaponReady = weapon && !weapon->Executing() && weapon->CanAttack() && hub->SelectedWeapon() &&
                             weapon->GetAttack(hub->SelectedWeapon()->WeaponAsset());
    if (!heroReady && !weaponReady) return;
    const float enemy = NearestEnemy();
    // The hero attack runs other code that may destroy this component, so the weapon press,
    // decided beforehand, goes ahead only if this reference still holds.
    const engine::Ref<BotUltimateStarter> self(this);
    if (heroReady && enemy <= kHeroRange) hero->Attack();
    if (self && weaponReady && enemy <= kWeaponRange) weapon->Attack();
}

}  // namespace zk
