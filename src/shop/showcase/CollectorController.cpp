/*
 * Claims a prize from the shared pool and plays its icons flying to a target. After the first
 * frame the controller takes the items with its prize id out of the stored list and, if there were
 * any, scatters copies of the icon template around the spawn area and raises OnPrizeCollected.
 * From then on an icon steers itself: it waits, speeds up towards its target, and is destroyed on
 * touching it or when its lifetime runs out. The pool must be stored before the end of the frame
 * in which Start runs, or nothing is claimed.
 */
#include "shop/CollectorController.hpp"

#include <algorithm>
#include <memory>

#include "engine/Templates.hpp"
#include "engine/Time.hpp"
#include "engine/device/Random.hpp"
#include "engine/media/Animator.hpp"
#include "engine/physics/Collider2D.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/InventoryItem.hpp"

namespace zk::Zentrik {

using PrizePool = SharedData<std::vector<InventoryItemPtr>>;

void CollectorController::Start() { StartRoutine(Take()); }

engine::Routine CollectorController::Take() {
    co_await engine::EndOfFrame{};
    std::shared_ptr<std::vector<InventoryItemPtr>> pooled =
        PrizePool::Instance().GetStored(SharedDataKeys::PooledPrizes);
    if (!pooled) co_return;
    // The remainder goes into a new list, so the stored one is not changed while it is walked.
    // Matching items are all dropped: with ids 3, 5, 3 and prize 3, only 5 is kept and the icons
    // still play once.
    auto rest = std::make_shared<std::vector<InventoryItemPtr>>();
    bool mine = false;
    for (const InventoryItemPtr& item : *pooled) {
        if (item && item->ItemId() == m_PrizeId)
            mine = true;
        else
            rest->push_back(item);
    }
    if (!mine) co_return;
    PrizePool::Instance().Store(SharedDataKeys::PooledPrizes, rest);
    Initialize(std::make_shared<EmptyControllerParams>());
}

void CollectorController::Initialize(const ParamsPtr& /*params*/) {
    for (const auto& icon : m_Pool)
        if (icon) engine::Destroy(icon.Get());
    m_Pool.clear();
    if (m_SpawnArea && m_ItemCollector) {
        const engine::Vector3 base = m_SpawnArea->GetGameObject().GetTransform().LocalPosition();
        const engine::Vector2 size = m_SpawnArea->Size();
        for (int i = 0; i < m_SpawnAmount; ++i) {
            // The size is the reach to either side of the centre: an x of 2 gives offsets between
            // -2 and 2.
            const float dx = engine::Random::Range(-size.x, size.x);
            const float dy = engine::Random::Range(-size.y, size.y);
            const engine::Vector3 at{base.x + dx, base.y + dy, 0};
            engine::GameObject* icon = engine::Instantiate(*m_ItemCollector, &m_SpawnArea->GetGameObject(), false);
            if (!icon) continue;
            icon->GetTransform().SetRotation(m_ItemCollector->GetTransform().Rotation());
            icon->GetTransform().SetLocalPosition(at);
            icon->SetActive(true);
            if (auto* flight = icon->GetComponent<ItemCollectorController>())
                flight->Initialize(std::make_shared<ItemCollector>(m_ItemCollectorTarget));
            m_Pool.emplace_back(icon);
        }
    }
    // Raised even when the area or template is unset and no icon appeared, so listeners do not
    // depend on the visuals.
    OnPrizeCollected.Invoke(m_PrizeId);
}

void ItemCollectorController::Initialize(const ParamsPtr& params) {
    if (auto collector = std::dynamic_pointer_cast<ItemCollector>(params)) m_Target = collector->Target();
    // The timed destruction is set up even without a target, so an icon that never moves still
    // goes away.
    engine::Destroy(&GetGameObject(), kLifeSeconds);
    Activate();
}

void ItemCollectorController::Update() {
    if (!m_Target) return;
    const float dt = engine::Time::DeltaTime();
    m_WaitSeconds += dt;
    if (m_WaitSeconds < kWaitSeconds) return;
    // The ramp starts after the wait and gains 0.35 a second: one second in, the speed is 250 +
    // 750 * 0.35 = 512.5, and it reaches 1000 after about 2.9 seconds.
    m_LerpValue += dt * 0.35f;
    const float speed = 250 + 750 * std::clamp(m_LerpValue, 0.0f, 1.0f);
    engine::Transform& self = GetGameObject().GetTransform();
    const engine::Vector3 from = self.Position();
    const engine::Vector3 goal = m_Target->GetTransform().Position();
    const engine::Vector3 to{goal.x - from.x, goal.y - from.y, 0 - from.z};
    const float distance = to.Magnitude();
    const float step = speed * dt;
    // A step that would overshoot lands on the goal instead: at speed 512.5 and a frame of 0.02 s
    // the step is 10.25, so a distance of 8 snaps to the target.
    self.SetPosition(distance <= step || distance == 0 ? engine::Vector3{goal.x, goal.y, 0}
                                                       : from + to * (step / distance));
    if (auto* rect = GetGameObject().GetComponent<engine::RectTransform>()) {
        const engine::Vector3 anchored = rect->AnchoredPosition3D();
        rect->SetAnchoredPosition3D({anchored.x, anchored.y, 0});
    }
}

void ItemCollectorController::OnTriggerEnter2D(engine::Collider2D& other) {
    // Contacts with other colliders, such as neighbouring icons, are ignored.
    if (!m_Target || &other.GetGameObject() != m_Target.Get()) return;
    if (auto* animator = m_Target->GetComponent<engine::Animator>()) animator->Play("PrizeCollectorImpact", 0, 0);
    engine::Destroy(&GetGameObject());
}

}  // namespace zk::Zentrik
