#pragma once
// Steady spinners about their own up axis, turned together. Two mechanisms:
//   RotationSystem + RotationSystemItem: the items' transforms, registered while enabled, are turned by one
//     parallel job per frame (RotateJob over worker threads), waited for within the frame step.
//   RotateAroundPivotPool + RotateAroundPivot: pooled pivots register in a class-wide array with a count that
//     one pool component turns each frame at the pool's speed; an unpooled pivot turns itself.
// One step of rotation: local rotation x (0, speed x dt, 0) degrees, which turns the object about its own up
// axis in the world (the same as world rotation x that turn) and writes only the object's own transform, so
// the job's calls over different transforms never touch shared state.
#include <cstddef>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace zk {

// One step of rotation for a speed and a time step.
[[nodiscard]] engine::Quaternion RotationStep(float speed, float deltaTime);
void ApplyRotationStep(engine::Transform& transform, engine::Quaternion step);

// The job's values, copied in when scheduled.
struct RotateJob {
    float speed = 0;
    float deltaTime = 0;
    void Execute(std::size_t index, engine::Transform& transform) const;
};

class RotationSystem : public engine::Behaviour {
public:
    // Below this many transforms per worker the job runs in one batch.
    static constexpr std::size_t kBatch = 64;

    float speed = 100;  // designer-set, degrees per second

    static void AddItem(engine::Transform& transform);
    static void RemoveItem(engine::Transform& transform);
    [[nodiscard]] static std::size_t ItemCount() { return m_Items.size(); }
    // The access array: built from the items, empty once released.
    [[nodiscard]] static const std::vector<engine::Transform*>& Transforms() { return transforms; }
    // Jobs scheduled since start-up (tests).
    [[nodiscard]] static std::size_t JobsScheduled() { return s_Jobs; }
    // Runs the job over the transforms on the worker threads and returns when every call is done.
    static void RunParallel(const RotateJob& job, const std::vector<engine::Transform*>& over);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Every frame: one job over every item.
    void Update() override;

private:
    static void Rebuild();
    static inline std::vector<engine::Ref<engine::Transform>> m_Items;
    static inline std::vector<engine::Transform*> transforms;
    static inline std::size_t s_Jobs = 0;
};

class RotationSystemItem : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> m_Transform;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

class RotateAroundPivot;

class RotateAroundPivotPool : public engine::Behaviour {
public:
    static constexpr std::size_t kInitialCapacity = 32;

    float speed = 100;  // designer-set, degrees per second

    // The slot the pivot now holds.
    static int AddObject(RotateAroundPivot& pivot);
    static void RemoveObject(int index);
    [[nodiscard]] static std::size_t Capacity() { return ObjectsToRotate.size(); }
    [[nodiscard]] static int Length() { return ObjectsLength; }
    [[nodiscard]] static RotateAroundPivot* At(int index);

protected:
    // Every frame: one step for every registered pivot, in slot order.
    void Update() override;
    // The registry starts over, empty.
    void OnDestroy() override;

private:
    static void Reset();
    static inline std::vector<engine::Ref<RotateAroundPivot>> ObjectsToRotate =
        std::vector<engine::Ref<RotateAroundPivot>>(kInitialCapacity);
    static inline int ObjectsLength = 0;
};

class RotateAroundPivot : public engine::Behaviour {
public:
    // Designer-set.
    bool m_RotateWithPool = true;
    float speed = 100;

    [[nodiscard]] engine::Transform* GetTransform() const { return m_Transform.Get(); }
    [[nodiscard]] int Slot() const { return m_Slot; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Every frame, unpooled only: its own step.
    void Update() override;

private:
    friend class RotateAroundPivotPool;
    engine::Ref<engine::Transform> m_Transform;
    int m_Slot = -1;
};

}  // namespace zk
