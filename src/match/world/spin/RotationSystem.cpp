/*
 * Turns transforms about their own y axis a little each frame, through two separate class-wide
 * registries. RotationSystem keeps weak references in m_Items as the source and derives from them
 * the raw pointer array that its workers read, so a change to m_Items has to be followed by
 * Rebuild. RotateAroundPivotPool keeps its pivots packed at the front of its array, and each pivot
 * remembers its slot so that OnDisable can give it back. Both paths share RotationStep and
 * ApplyRotationStep.
 */
#include "match/world/spin/RotationSystem.hpp"

#include <algorithm>
#include <string>
#include <thread>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace zk {

// At speed 100 and a frame of 0.02 s the step is 2 degrees about y.
engine::Quaternion RotationStep(float speed, float deltaTime) {
    return engine::Quaternion::Euler(0, speed * deltaTime, 0);
}

void ApplyRotationStep(engine::Transform& transform, engine::Quaternion step) {
    transform.SetLocalRotation(transform.LocalRotation() * step);
}

void RotateJob::Execute(std::size_t /*index*/, engine::Transform& transform) const {
    ApplyRotationStep(transform, RotationStep(speed, deltaTime));
}

// ---- Rotation system

void RotationSystem::Rebuild() {
    transforms.clear();
    // Empty references are left out, which lets RunParallel dereference each pointer without a
    // test.
    for (const engine::Ref<engine::Transform>& item : m_Items)
        if (item) transforms.push_back(item.Get());
}

void RotationSystem::AddItem(engine::Transform& transform) {
    // A transform listed twice would turn twice a frame, and two workers could write to it at
    // once.
    if (std::any_of(m_Items.begin(), m_Items.end(), [&](const auto& t) { return t.Get() == &transform; })) return;
    m_Items.emplace_back(&transform);
    Rebuild();
}

void RotationSystem::RemoveItem(engine::Transform& transform) {
    const auto at = std::find_if(m_Items.begin(), m_Items.end(), [&](const auto& t) { return t.Get() == &transform; });
    if (at == m_Items.end()) return;
    m_Items.erase(at);
    Rebuild();
}

void RotationSystem::RunParallel(const RotateJob& job, const std::vector<engine::Transform*>& over) {
    // hardware_concurrency may return 0 when the count is unknown, and std::clamp needs an upper
    // bound of at least 1.
    const std::size_t hardware = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t workers = std::clamp<std::size_t>(over.size() / kBatch, 1, hardware);
    // Rounded up so that the batches never outnumber the workers: 200 transforms give 200 / 64 = 3
    // workers and batches of 67, 67 and 66.
    const std::size_t per = (over.size() + workers - 1) / workers;
    std::vector<std::jthread> running;
    running.reserve(workers);
    for (std::size_t first = 0; first < over.size(); first += per) {
        const std::size_t last = std::min(over.size(), first + per);
        // The bounds are copied because they change with each pass; job and over can be references
        // because the threads join before this call returns.
        running.emplace_back([&job, &over, first, last] {
            for (std::size_t i = first; i < last; ++i) job.Execute(i, *over[i]);
        });
    }
    // The jthreads join here: the frame step goes on only once every transform has turned.
}

void RotationSystem::OnEnable() { Rebuild(); }

void RotationSystem::OnDisable() { transforms.clear(); }

void RotationSystem::Update() {
    if (m_Items.empty()) return;
    // An item destroyed without being disabled leaves the list here.
    if (std::any_of(m_Items.begin(), m_Items.end(), [](const auto& t) { return !t; })) {
        std::erase_if(m_Items, [](const auto& t) { return !t; });
        // The raw array may still point at the destroyed transforms, so it is rebuilt before the
        // job reads it.
        Rebuild();
    }
    if (transforms.empty()) return;
    ++s_Jobs;
    RunParallel(RotateJob{speed, engine::Time::DeltaTime()}, transforms);
}

void RotationSystemItem::Awake() { m_Transform = engine::Ref<engine::Transform>(&GetTransform()); }

void RotationSystemItem::OnEnable() {
    if (m_Transform) RotationSystem::AddItem(*m_Transform);
}

void RotationSystemItem::OnDisable() {
    if (m_Transform) RotationSystem::RemoveItem(*m_Transform);
}

// ---- Pivot pool

int RotateAroundPivotPool::AddObject(RotateAroundPivot& pivot) {
    // A full array grows by one slot, so the 33rd pivot makes it 33 long.
    if (static_cast<std::size_t>(ObjectsLength) >= ObjectsToRotate.size()) {
        ObjectsToRotate.resize(ObjectsToRotate.size() + 1);
        engine::Log::Warning("[world] the pivot pool grew to " + std::to_string(ObjectsToRotate.size()) + " slots");
    }
    ObjectsToRotate[static_cast<std::size_t>(ObjectsLength)] = engine::Ref<RotateAroundPivot>(&pivot);
    return ObjectsLength++;
}

// Closes the gap and keeps the order: removing slot 1 from A B C D moves C to 1 and D to 2, and
// the count becomes 3. Moved pivots get their new m_Slot, since OnDisable finds them by it.
void RotateAroundPivotPool::RemoveObject(int index) {
    if (index < 0 || index >= ObjectsLength) return;
    const auto slot = static_cast<std::size_t>(index);
    if (!ObjectsToRotate[slot]) return;
    for (std::size_t i = slot; i + 1 < static_cast<std::size_t>(ObjectsLength); ++i) {
        ObjectsToRotate[i] = ObjectsToRotate[i + 1];
        if (ObjectsToRotate[i]) ObjectsToRotate[i]->m_Slot = static_cast<int>(i);
    }
    --ObjectsLength;
    // After the shift the old last slot still holds a copy of the last reference, so it is
    // cleared.
    ObjectsToRotate[static_cast<std::size_t>(ObjectsLength)] = nullptr;
}

RotateAroundPivot* RotateAroundPivotPool::At(int index) {
    if (index < 0 || index >= ObjectsLength) return nullptr;
    return ObjectsToRotate[static_cast<std::size_t>(index)].Get();
}

void RotateAroundPivotPool::Reset() {
    // Also brings a grown array back to 32 slots.
    ObjectsToRotate.assign(kInitialCapacity, nullptr);
    ObjectsLength = 0;
}

void RotateAroundPivotPool::Update() {
    const engine::Quaternion step = RotationStep(speed, engine::Time::DeltaTime());
    for (int i = 0; i < ObjectsLength; ++i) {
        RotateAroundPivot* pivot = ObjectsToRotate[static_cast<std::size_t>(i)].Get();
        if (pivot && pivot->GetTransform()) ApplyRotationStep(*pivot->GetTransform(), step);
    }
}

void RotateAroundPivotPool::OnDestroy() { Reset(); }

// The base class is named because this class's own GetTransform hides it and would return the
// still empty m_Transform.
void RotateAroundPivot::Awake() { m_Transform = engine::Ref<engine::Transform>(&Behaviour::GetTransform()); }

void RotateAroundPivot::OnEnable() {
    if (m_RotateWithPool) m_Slot = RotateAroundPivotPool::AddObject(*this);
}

void RotateAroundPivot::OnDisable() {
    if (!m_RotateWithPool) return;
    // A slot from before the pool started over holds something else now, or nothing: left alone.
    if (RotateAroundPivotPool::At(m_Slot) == this) RotateAroundPivotPool::RemoveObject(m_Slot);
    m_Slot = -1;
}

void RotateAroundPivot::Update() {
    if (!m_RotateWithPool && m_Transform)
        ApplyRotationStep(*m_Transform, RotationStep(speed, engine::Time::DeltaTime()));
}

}  // namespace zk
