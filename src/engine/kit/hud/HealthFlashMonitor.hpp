#pragma once
// The kit's health-flash monitor: flashes a full-screen image when the attached character's health trait takes
// a hit ("OnHealthDamage"). The image shows the damage flash's sprite and colour for its visible duration, then
// fades to clear over its fade duration and is disabled. A hit during a flash starts it over. The flash shows
// only while the monitor is visible (CharacterMonitor::IsVisible) and the setting may activate; a detach ends
// it at once. Time is unscaled, so a slowed match does not hold a flash on screen.
//
// Frame-order slot: Update (the fade).
#include <string>

#include "engine/Event.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/Widgets.hpp"

namespace engine::kit {

class HealthFlashMonitor : public CharacterMonitor {
public:
    // A damage-flash setting.
    struct Flash {
        bool m_CanActivate = true;
        float m_VisiblityDuration = 1.5f;  // seconds at the full colour
        float m_FadeDuration = 1.0f;       // seconds from the colour to clear
        Color m_Color{1.0f, 0.0f, 0.0f, 0.7f};
        std::string m_Sprite;  // sprite id; empty: the image keeps its own

        // Durations 0 and up and a colour, all finite.
        [[nodiscard]] bool IsValid() const;
    };

    // The image that flashes (designer-set); it is disabled while no flash runs.
    Ref<Image> m_FlashImage;

    [[nodiscard]] const Flash& DamageFlash() const { return m_DamageFlash; }
    // The setting the next flash uses; an invalid one is an error line naming the monitor and changes nothing.
    void SetDamageFlash(const Flash& flash);
    [[nodiscard]] bool IsFlashing() const { return m_Flashing; }

    // Unsubscribes from the character attached before, runs the base step, subscribes to the new one.
    void Attach(Ref<GameObject> character) override;

protected:
    // Creation: the base step, then the image is hidden.
    void Awake() override;
    // Every frame while a flash runs: holds, fades, then hides the image.
    void Update() override;
    // Destruction: the base step, then stops hearing the character.
    void OnDestroy() override;

private:
    void OnHealthDamage(float amount, Vector3 position, Vector3 force, GameObject* attacker, Collider* hitCollider);
    void EndFlash();

    Flash m_DamageFlash;
    Flash m_Running;  // the setting the running flash started with
    double m_FlashStart = 0;
    bool m_Flashing = false;
    EventToken m_DamageToken = 0;
};

}  // namespace engine::kit
