#pragma once
// The pick-up prompt on the HUD. While the local character stands at a pick-up (its Interaction ability
// raises "OnInteractableNear"), InteractableInfo shows the item's name and description, the radial fill
// follows the hold, the "open" text shows, the keyboard hint shows off mobile platforms and the crosshair
// hides; leaving the item, or the character's death, takes it all away. The same monitor shows the drop
// notices ("OnWarmUpDrop", "OnDeployDrop") for timeTextDropsAlive seconds.
#include <string>

#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"

namespace engine {
class Text;
class Image;
namespace kit {
class CrosshairsMonitor;
}
}  // namespace engine

namespace zk {

class InteractableItem;
class Interaction;

class InteractableInfo : public engine::Behaviour {
public:
    engine::Ref<engine::Text> m_Name;
    engine::Ref<engine::Text> m_Description;
    engine::Vector2 m_Offset{1, 1};
    engine::Ref<engine::GameObject> m_Target;

    void Initialize(const std::string& name, const std::string& description, engine::GameObject* target);
    void Hide();
};

class InteractableMonitor : public engine::kit::CharacterMonitor {
public:
    static constexpr const char* kDeployedText = "Drops just landed, go and pick them up!";

    // --- Designer-set.
    engine::Ref<engine::GameObject> textToOpenBox;
    engine::Ref<engine::Text> textToNotify;
    engine::Ref<engine::Image> radialSlider;
    engine::Ref<engine::Image> radialSliderFill;
    float timeTextDropsAlive = 3;
    engine::Ref<engine::GameObject> pressToOpenKeyboard;
    engine::Ref<engine::kit::CrosshairsMonitor> crossHairsMonitor;
    engine::Ref<InteractableInfo> m_InteractableInfo;

    // --- State.
    bool m_Near = false;

    void Attach(engine::Ref<engine::GameObject> character) override;
    void OnInteractableNear(InteractableItem* item, bool near);
    void OnDeath(engine::GameObject* attacker, engine::GameObject* victim);
    void OnWarmUpDrop();
    void OnDeployDrop();
    void DisableDropText();

protected:
    // Creation: the base step, then the global drop notices.
    void Awake() override;
    // Every frame while near: the hold's fill, the texts, the crosshair.
    void Update() override;
    // Destruction: every listener goes.
    void OnDestroy() override;

private:
    void Leave();
    void Unlisten();
    void Notify();

    // The attached character's locomotion, whose Interaction ability the fill follows.
    engine::Ref<engine::kit::CharacterLocomotion> m_Locomotion;
    engine::EventToken m_NearToken = 0;
    engine::EventToken m_DeathToken = 0;
    engine::EventToken m_WarmUpToken = 0;
    engine::EventToken m_DeployToken = 0;
};

}  // namespace zk
