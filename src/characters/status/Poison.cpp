/*
 * Runs one repeating step from enable to disable. Every step checks its parent, target, originator
 * and views afresh before it raises a hit, so whatever was lost since the last step is noticed
 * then.
 */
#include "characters/status/Poison.hpp"

#include "characters/status/HazardHits.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

namespace kit = engine::kit;

void Poison::OnEnable() {
    for (const auto& ref : m_ParticleSystem) {
        engine::ParticleSystem* particles = ref.Get();
        if (!particles) continue;
        particles->Stop();
        particles->SetDuration(m_PoisonOnSeconds);
        particles->SetStartDelay(kFirstHitDelay);
        particles->Play();
    }
    m_Repeat = InvokeRepeating([this] { HitStep(); }, kFirstHitDelay, m_PoisonOnSeconds);
}

void Poison::OnDisable() {
    CancelInvoke(m_Repeat);
    m_Repeat = 0;
    if (!GetGameObject().IsDestroying()) engine::Destroy(&GetGameObject());
}

void Poison::HitStep() {
    engine::GameObject& self = GetGameObject();
    engine::GameObject* target = m_Target.Get();
    // The last hit leaves m_Hits at 0 and the next step removes the object: 3 hits at 1.5, 4.5 and
    // 7.5 s, gone at 10.5 s.
    if (!self.GetTransform().Parent() || m_Hits <= 0 || !target) return engine::Destroy(&self);
    engine::rooms::NetworkView* targetView = kit::FindNetworkView(*target);
    if (!targetView) return engine::Destroy(&self);
    engine::GameObject* originator = m_Originator.Get();
    // A step skipped here keeps its hit: m_Hits is unchanged, so the hits are put off and not used
    // up.
    if ((m_TargetLayerMask & (1 << target->Layer())) == 0 || !originator) return;
    // A bot's view belongs to the room: the client that drives it stands for its owner.
    if (!kit::FindNetworkView(*originator) || targetView->ControllerActorNr() == 0) return engine::Destroy(&self);
    RaiseHazardHit(*target, *originator, self.GetTransform().Position(), kHitDivisor);
    m_Hits -= 1;
}

}  // namespace zk
