/*
 * Turns damage events of the attached character into a timed colour on an image. Attach moves the
 * event subscription to the new character, and OnHealthDamage then copies the setting and stamps
 * the start time. Update works out the colour from the elapsed time alone until EndFlash hides the
 * image.
 */
#include "engine/kit/hud/HealthFlashMonitor.hpp"

#include <cmath>

#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/kit/KitEvents.hpp"

namespace engine::kit {

bool HealthFlashMonitor::Flash::IsValid() const {
    // Two zero durations are valid: the next Update then ends the flash.
    return std::isfinite(m_VisiblityDuration) && m_VisiblityDuration >= 0 && std::isfinite(m_FadeDuration) &&
           m_FadeDuration >= 0 && std::isfinite(m_Color.r) && std::isfinite(m_Color.g) && std::isfinite(m_Color.b) &&
           std::isfinite(m_Color.a);
}

void HealthFlashMonitor::SetDamageFlash(const Flash& flash) {
    if (!flash.IsValid()) {
        Log::Error("[kit] health-flash monitor " + GetGameObject().Name() +
                   ": a damage flash with a negative or non-finite value refused");
        return;
    }
    m_DamageFlash = flash;
}

void HealthFlashMonitor::Awake() {
    CharacterMonitor::Awake();
    if (Image* image = m_FlashImage.Get()) image->SetEnabled(false);
}

void HealthFlashMonitor::OnDestroy() {
    CharacterMonitor::OnDestroy();
    EventBus::Unregister(m_DamageToken);
    m_DamageToken = 0;
}

void HealthFlashMonitor::Attach(Ref<GameObject> character) {
    // The old subscription goes before the base step swaps the character, so hits on the former
    // one can no longer start a flash here.
    EventBus::Unregister(m_DamageToken);
    m_DamageToken = 0;
    CharacterMonitor::Attach(std::move(character));
    GameObject* attached = Character().Get();
    if (!attached) {
        EndFlash();
        return;
    }
    m_DamageToken = Listen(attached, events::OnHealthDamage, this, &HealthFlashMonitor::OnHealthDamage);
}

void HealthFlashMonitor::OnHealthDamage(float /*amount*/, Vector3 /*position*/, Vector3 /*force*/,
                                        GameObject* /*attacker*/, Collider* /*hitCollider*/) {
    Image* image = m_FlashImage.Get();
    if (!image || !m_DamageFlash.m_CanActivate || !IsVisible()) return;
    // A copy, so SetDamageFlash during a flash changes only the next one.
    m_Running = m_DamageFlash;
    m_FlashStart = Time::UnscaledTime();
    m_Flashing = true;
    if (!m_Running.m_Sprite.empty()) image->SetSpriteId(m_Running.m_Sprite);
    image->SetColor(m_Running.m_Color);
    image->SetEnabled(true);
}

void HealthFlashMonitor::Update() {
    if (!m_Flashing) return;
    Image* image = m_FlashImage.Get();
    if (!image) {
        m_Flashing = false;
        return;
    }
    auto elapsed = static_cast<float>(Time::UnscaledTime() - m_FlashStart);
    float fading = elapsed - m_Running.m_VisiblityDuration;
    // Checked before the division below: with a fade duration of 0, reaching the end of the hold
    // returns here, so the divisor is above 0.
    if (fading >= m_Running.m_FadeDuration) {
        EndFlash();
        return;
    }
    Color color = m_Running.m_Color;
    // With the defaults, 2.0 s after the hit fading is 0.5, so alpha is 0.7 * 0.5 = 0.35.
    if (fading > 0) color.a *= 1.0f - fading / m_Running.m_FadeDuration;
    image->SetColor(color);
}

void HealthFlashMonitor::EndFlash() {
    m_Flashing = false;
    if (Image* image = m_FlashImage.Get()) image->SetEnabled(false);
}

}  // namespace engine::kit
