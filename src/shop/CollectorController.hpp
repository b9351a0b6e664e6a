#pragma once
// A lobby counter's prize collector: when it starts it takes the pooled prizes of its item id out of
// "pooled_prizes", flies a burst of icons from its spawn area into the counter and announces the prize id,
// on which the profile is reloaded.
#include <cstdint>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/Controller.hpp"
#include "framework/Params.hpp"

namespace zk::Zentrik {

// What one flying icon aims at.
class ItemCollector : public Params {
public:
    explicit ItemCollector(engine::Ref<engine::GameObject> target) : m_Target(target) {}
    [[nodiscard]] const engine::Ref<engine::GameObject>& Target() const { return m_Target; }

private:
    engine::Ref<engine::GameObject> m_Target;
};

class ItemCollectorController : public Controller {
public:
    static constexpr float kLifeSeconds = 5;
    static constexpr float kWaitSeconds = 1;

    engine::Ref<engine::GameObject> m_Target;
    float m_LerpValue = 0;
    float m_WaitSeconds = 0;

    using Controller::Initialize;
    // An ItemCollector: aims at its target and lives at most kLifeSeconds.
    void Initialize(const ParamsPtr& params) override;

protected:
    // Every frame: still for the first second, then towards the target, faster and faster.
    void Update() override;
    // A 2D trigger contact: the target absorbs the icon.
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

class CollectorController : public Controller {
public:
    // The collector's prizes reached their counter: the prize (item) id.
    static inline engine::Event<std::int32_t> OnPrizeCollected;

    // Designer-set.
    engine::Ref<engine::GameObject> m_ItemCollector;
    engine::Ref<engine::RectTransform> m_SpawnArea;
    engine::Ref<engine::GameObject> m_ItemCollectorTarget;
    int m_SpawnAmount = 0;
    std::int32_t m_PrizeId = 0;

    std::vector<engine::Ref<engine::GameObject>> m_Pool;

    using Controller::Initialize;
    // Any record: a burst of icons, then OnPrizeCollected.
    void Initialize(const ParamsPtr& params) override;

protected:
    // Before the first update: takes this collector's prizes from the pool at the end of the frame.
    void Start() override;

private:
    engine::Routine Take();
};

}  // namespace zk::Zentrik
