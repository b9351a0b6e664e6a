#pragma once
// The look interaction: on the character, a ray along its look source finds the pick-up the player aims at
// (within maxDistance, on m_LayerMask) and raises "OnInteractableNear" (global) as the aim reaches and leaves
// it; holding the interact button counts whole seconds (1 at the press, one more each second) and, once the
// count passes the item's countDown, the item is taken (Interact with the character, then Destruct) and
// "OnInteracted"(item object) is raised. Releasing the button clears the hold. Aiming from one item straight
// at another first reports none for one frame.
#include <string>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"

namespace engine {
class GameObject;
namespace kit {
class LookSource;
class PlayerInput;
}  // namespace kit
}  // namespace engine

namespace zk {

class InteractableHandler : public engine::Behaviour {
public:
    // --- Designer-set.
    float maxDistance = 10;
    engine::Ref<engine::kit::PlayerInput> playerInput;  // unset: player 0's actions
    int m_LayerMask = ~0;
    std::string interactAction = "Interact";

    // --- State.
    bool m_IsInteractable = false;
    bool m_IsReady = false;
    float m_HoldTime = 0;
    engine::Ref<engine::kit::LookSource> m_LookSource;
    float m_Progress = 0;
    float m_InteractableCountDown = 0;
    engine::Ref<engine::GameObject> m_CurrentInteractable;

    [[nodiscard]] bool IsInteractable() const { return m_IsInteractable; }
    [[nodiscard]] float GetProgress() const { return m_Progress; }
    [[nodiscard]] float MaxProgress() const { return m_InteractableCountDown; }
    void Interacting() { m_HoldTime += 1; }

protected:
    // Creation: listens for the character's look source.
    void Awake() override;
    // Every frame, with a look source: the ray and the hold.
    void Update() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    [[nodiscard]] bool ButtonDown() const;
    [[nodiscard]] bool ButtonUp() const;
    void StopHold();
    void Lost();

    engine::EventToken m_LookToken = 0;
};

}  // namespace zk
