#pragma once
// Interaction: holding a pick-up for its count-down. A pick-up hands itself in when the character enters its
// trigger (SetInteractable(object)) and none when it leaves; the prompt hears "OnInteractableNear" on the
// character and reads Progress(). A bot's hold completes at once. Started by its designer-set start rule
// once an item is in reach; the kit reads no input for it.
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"
#include "engine/kit/Ability.hpp"

namespace engine {
class GameObject;
}

namespace zk {

class CharacterManager;
class InteractableItem;

inline constexpr const char* kOnInteractableNear = "OnInteractableNear";
inline constexpr const char* kOnInteracted = "OnInteracted";

class Interaction : public engine::kit::Ability {
public:
    engine::Ref<CharacterManager> m_CharacterManager;

    void SetInteractable(engine::GameObject* interactable);
    [[nodiscard]] float Progress() const { return m_Progress; }
    [[nodiscard]] engine::GameObject* CurrentInteractable() const { return m_CurrentInteractable.Get(); }
    [[nodiscard]] bool Started() const { return m_Started; }

    void Awake() override;
    bool CanStartAbility() override;
    void AbilityStarted() override;
    void Update() override;
    void AbilityStopped(bool force) override;
    [[nodiscard]] bool CanReceiveInput() const override { return false; }
    void OnDestroy() override;

private:
    void RaiseNear(InteractableItem* item, bool near);

    engine::Ref<engine::GameObject> m_CurrentInteractable;
    engine::Ref<InteractableItem> m_InteractableItem;
    bool m_MonitorActived = false;
    float m_InteractableCountDown = 0;
    float m_MaxProgress = 0;
    float m_Progress = 0;
    bool m_Started = false;
    engine::EventToken m_DeathToken = 0;
};

}  // namespace zk
