#include "engine/kit/ai/NavMeshMovement.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/abilities/MoveTowards.hpp"
#include "engine/kit/abilities/SpeedChange.hpp"

namespace engine::kit {

void NavMeshMovement::OnStart() {
    m_Locomotion = GetGameObject().GetComponentInParent<CharacterLocomotion>();
    m_HasDestination = false;
    if (!m_Locomotion) {
        detail::Error(&GetGameObject(), "a movement task without a character locomotion moves nothing");
        return;
    }
    if (m_ChangeSpeed)
        if (auto* speed = m_Locomotion->GetAbility<SpeedChange>()) speed->StartAbility();
}

void NavMeshMovement::OnEnd() {
    Stop();
    if (CharacterLocomotion* locomotion = m_Locomotion.Get(); locomotion && m_ChangeSpeed)
        if (auto* speed = locomotion->GetAbility<SpeedChange>()) speed->StopAbility(true);
}

bool NavMeshMovement::SetDestination(Vector3 target) {
    CharacterLocomotion* locomotion = m_Locomotion.Get();
    if (!locomotion) return false;
    auto* move = locomotion->GetAbility<MoveTowards>();
    if (!move) {
        detail::Error(&locomotion->GetGameObject(), "a movement task needs a move-towards ability; not moving");
        return false;
    }
    const Vector3 from = locomotion->GetTransform().Position();
    if (!NavMesh::CalculatePath(from, target, NavMesh::AllAreas, m_Path) || m_Path.Corners().empty()) {
        Stop();
        return false;
    }
    m_HasDestination = move->MoveAlongPath(m_Path.Corners());
    return m_HasDestination;
}

bool NavMeshMovement::HasArrived() const {
    const CharacterLocomotion* locomotion = m_Locomotion.Get();
    const auto* move = locomotion ? locomotion->GetAbility<MoveTowards>() : nullptr;
    return m_HasDestination && move && move->HasArrived();
}

void NavMeshMovement::Stop() {
    m_HasDestination = false;
    if (CharacterLocomotion* locomotion = m_Locomotion.Get())
        if (auto* move = locomotion->GetAbility<MoveTowards>(); move && move->IsActive()) move->StopAbility(true);
}

}  // namespace engine::kit
