#include "engine/kit/ai/NavMeshMovement.hpp"

#include <cstdint>
#include <iterator>
#include <unordered_map>

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/abilities/MoveTowards.hpp"
#include "engine/kit/abilities/SpeedChange.hpp"

namespace engine::kit {

namespace {
// The movement task that gave each character its current walk. Only that task stops the walk, so a task that
// starts and ends at once (a check that finds nothing to walk to) or one a higher branch broke into after
// that branch set its own walk leaves the other task's walk alone. Main thread only.
std::unordered_map<const CharacterLocomotion*, std::uint64_t>& Walkers() {
    static std::unordered_map<const CharacterLocomotion*, std::uint64_t> walkers;
    return walkers;
}
std::uint64_t g_LastSerial = 0;
}  // namespace

NavMeshMovement::NavMeshMovement() : m_Serial(++g_LastSerial) {}

NavMeshMovement::~NavMeshMovement() {
    for (auto it = Walkers().begin(); it != Walkers().end();)
        it = it->second == m_Serial ? Walkers().erase(it) : std::next(it);
}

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
    if (m_HasDestination) Walkers()[locomotion] = m_Serial;
    return m_HasDestination;
}

bool NavMeshMovement::HasArrived() const {
    const CharacterLocomotion* locomotion = m_Locomotion.Get();
    const auto* move = locomotion ? locomotion->GetAbility<MoveTowards>() : nullptr;
    return m_HasDestination && move && move->HasArrived();
}

void NavMeshMovement::Stop() {
    m_HasDestination = false;
    CharacterLocomotion* locomotion = m_Locomotion.Get();
    if (!locomotion) return;
    const auto walker = Walkers().find(locomotion);
    if (walker == Walkers().end() || walker->second != m_Serial) return;
    Walkers().erase(walker);
    if (auto* move = locomotion->GetAbility<MoveTowards>(); move && move->IsActive()) move->StopAbility(true);
}

}  // namespace engine::kit
