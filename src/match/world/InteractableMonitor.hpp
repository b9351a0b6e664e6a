#pragma once
// The pick-up prompt on the HUD. While the local character stands at a pick-up (its Interaction ability
// raises "OnInteractableNear"), InteractableInfo shows the item's name and description, the radial fill
// follows the hold, the "open" text shows, the keyboard hint shows off mobile platforms and the crosshair
// hides; leaving the item, or the character's death, takes it all away. The info floats over the item: each
// frame its point (the item's position raised by m_Offset) goes through the main camera to the screen, then
// into the canvas's rectangle. The same monitor shows the drop notices ("OnWarmUpDrop" with the notice's own
// text, "OnDeployDrop" with kDeployedText) for timeTextDropsAlive seconds, each with its 2D sound.
#include <string>

#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"
#include "engine/media/AudioClip.hpp"

namespace engine {
class Text;
class Image;
class RectTransform;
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
    engine::Ref<engine::RectTransform> m_CanvasRectTransform;  // an overlay canvas's rectangle
    engine::Vector2 m_Offset{1, 1};
    engine::Ref<engine::GameObject> m_Target;

    void Initialize(const std::string& name, const std::string& description, engine::GameObject* target);
    void Hide();

protected:
    // Every frame while it has a target: over it on the screen.
    void Update() override;
};

class InteractableMonitor : public engine::kit::CharacterMonitor {
public:
    static constexpr const char* kDeployedText = "Drops just landed, go and pick them up!";

    // --- Designer-set.
    engine::Ref<engine::GameObject> textToOpenBox;
    engine::Ref<engine::Text> textToNotify;
    engine::Ref<engine::Image> radialSlider;
    engine::Ref<engine::Image> radialSliderFill;
    engine::AudioClip secondsLeftDropSound;
    engine::AudioClip landingDropSound;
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
    void Notify(const engine::AudioClip& sound);

    // The attached character's locomotion, whose Interaction ability the fill follows.
    engine::Ref<engine::kit::CharacterLocomotion> m_Locomotion;
    engine::EventToken m_NearToken = 0;
    engine::EventToken m_DeathToken = 0;
    engine::EventToken m_WarmUpToken = 0;
    engine::EventToken m_DeployToken = 0;
    void KeepWarmUpText();
    std::string m_WarmUpText;  // the notice's own text, kept before the first notice
    bool m_WarmUpKept = false;
};

}  // namespace zk
