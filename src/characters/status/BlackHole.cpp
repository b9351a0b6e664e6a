/*
 * Runs on two clocks: Update() takes the object through growing, holding, shrinking and gone by
 * frame time and sets its scale, while the trigger's stay calls reach Visit() at the physics step
 * to pull or hit. The two meet in currentPullForce, which Start() sets to the maximum and the end
 * of growth recomputes. canFire and timer belong to the object, so a hit on one character delays
 * the next one's too.
 */
#include "characters/status/BlackHole.hpp"

#include <algorithm>

#include "characters/status/HazardHits.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void BlackHole::Start() {
    currentPullForce = maxPullForce;
    m_FromScale = GetTransform().LocalScale();
    m_Elapsed = 0;
    m_Phase = Phase::Growing;
}

void BlackHole::Update() {
    engine::Transform& t = GetTransform();
    m_Elapsed += engine::Time::DeltaTime();
    switch (m_Phase) {
        case Phase::Growing: {
            // With a scaleDuration of 0 this test fails at once, so the division is never reached
            // and the object jumps to full size.
            if (m_Elapsed < scaleDuration) {
                t.SetLocalScale(engine::Vector3::Lerp(m_FromScale, targetSize, Clamp01(m_Elapsed / scaleDuration)));
                return;
            }
            t.SetLocalScale(targetSize);
            const float target = targetSize.Magnitude();
            // Default values: targetSize (2, 2, 2) has length 3.46, so a is 2.46 / 2.46 = 1 and
            // the force drops from 20 to 5. A length of exactly 1 would divide by zero, so a is 0
            // there and the maximum stays.
            const float a = target == 1 ? 0 : Clamp01((t.LocalScale().Magnitude() - 1) / (target - 1));
            currentPullForce = maxPullForce + a * (minPullForce - maxPullForce);
            m_Phase = Phase::Holding;
            m_Elapsed = 0;
            return;
        }
        case Phase::Holding:
            if (m_Elapsed < kHoldSeconds) return;
            m_FromScale = t.LocalScale();
            m_Phase = Phase::Shrinking;
            m_Elapsed = 0;
            return;
        case Phase::Shrinking:
            if (m_Elapsed < downscaleDuration) {
                t.SetLocalScale(engine::Vector3::Lerp(m_FromScale, engine::Vector3::Zero(),
                                                      Clamp01(m_Elapsed / downscaleDuration)));
                return;
            }
            t.SetLocalScale(engine::Vector3::Zero());
            m_Phase = Phase::Gone;
            engine::Destroy(&GetGameObject());
            return;
        case Phase::Gone:
            return;
    }
}

void BlackHole::OnTriggerStay(engine::Collider& other) { Visit(other, engine::Time::FixedDeltaTime()); }

void BlackHole::Visit(engine::Collider& other, float stepTime) {
    engine::GameObject& root = other.GetTransform().Root().GetGameObject();
    engine::rooms::NetworkView* view = root.GetComponent<engine::rooms::NetworkView>();
    auto* locomotion = root.GetComponent<kit::CharacterLocomotion>();
    engine::GameObject* originator = m_Orignator.Get();
    if (!view || view->ControllerActorNr() == 0 || !originator || !kit::FindNetworkView(*originator) || !locomotion)
        return;
    const engine::Vector3 centre = GetTransform().Position();
    const engine::Vector3 at = other.GetTransform().Position();
    const float d = (centre - at).Magnitude();
    // Dividing by a distance near zero would give a huge force, so a visitor this close gets none;
    // it still advances the timer below.
    if (d > kCentre) {
        if (d < kHitDistance && canFire) {
            RaiseHazardHit(root, *originator, centre, m_Reducer);
            canFire = false;
            timer = 0;
        }
        // Unit direction times force over distance: at a pull of 20, a visitor 2 away gets 10 and
        // one 0.5 away gets 40.
        locomotion->AddForce((centre - at) / d * (currentPullForce / d));
    }
    timer += stepTime;
    if (timer >= fireRate) canFire = true;
}

}  // namespace zk
