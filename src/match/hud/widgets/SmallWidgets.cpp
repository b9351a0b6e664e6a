/*
 * Drives small UI elements by per-frame updates or, for the pop animation, by a chain of routines
 * started once. The components share no state with one another. References are looked up at the
 * moment of use, so an empty one makes that step do nothing. Movement is derived from elapsed or
 * frame time, which makes speeds count per second, not per frame. PlayerFill and PlayOnClick have
 * no update and act only when called.
 */
#include "match/hud/widgets/SmallWidgets.hpp"

#include "engine/Time.hpp"

namespace zk {

namespace {

// The value is taken by copy and moved on, so a temporary such as the ping text with its suffix is
// not copied a second time.
void SetTextOf(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.Get()) t->SetText(std::move(value));
}

}  // namespace

// ---- UIAnimation

void UIAnimation::Start() { StartRoutine(ShowAndHideAnimation()); }

engine::Routine UIAnimation::Phase(float duration, float from, float to) {
    const double start = engine::Time::GameTime();
    for (;;) {
        const auto elapsed = static_cast<float>(engine::Time::GameTime() - start);
        // Tested before the division, so a duration of 0 ends the phase at once and never divides
        // by zero.
        if (elapsed >= duration) co_return;
        const float t = engine::Mathf::Clamp01(elapsed / duration);
        if (engine::RectTransform* rect = rectTransform.Get()) {
            const float scale = from + (to - from) * t;
            rect->GetGameObject().GetTransform().SetLocalScale({scale, scale, scale});
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine UIAnimation::Show() {
    co_await Phase(showDuration1, 0.2f, 1.3f);
    co_await Phase(showDuration2, 1.3f, 1.0f);
    co_await engine::WaitSeconds{showDuration3};
}

engine::Routine UIAnimation::Hide() {
    co_await Phase(0.25f, 1.0f, 1.3f);
    co_await Phase(0.05f, 1.3f, 0.0f);
}

// Each await runs its step to the end before the next begins, so listeners of OnAnimatorEnd hear
// it after the last hide phase.
engine::Routine UIAnimation::ShowAndHideAnimation() {
    co_await Show();
    co_await engine::WaitSeconds{1};
    co_await Hide();
    OnAnimatorEnd.Invoke();
}

// ---- CompassHandler

void CompassHandler::Start() {
    m_StartPosition = GetGameObject().GetTransform().Position();
    // Pixels per degree: a strip of 720 pixels from north to north gives 2.
    m_Ratio = numberOfPixelsNorthToNorth / 360;
}

void CompassHandler::Update() {
    const engine::GameObject* followed = target.Get();
    if (!followed) return;
    const engine::Vector3 forward = followed->GetTransform().Forward();
    // The angle from world forward has no sign, so the x of the heading supplies it: a target
    // facing +x gives 90, one facing -x gives -90. At 2 pixels per degree the strip then sits 180
    // pixels to either side of its start.
    float angle = engine::Vector3::Angle(engine::Vector3::Forward(), forward);
    if (forward.x < 0) angle = -angle;
    // Built on the stored start position rather than the current one, so errors do not add up over
    // the frames.
    GetGameObject().GetTransform().SetPosition(
        {m_StartPosition.x + angle * m_Ratio, m_StartPosition.y, m_StartPosition.z});
}

// ---- DiagonalMovement

void DiagonalMovement::Update() {
    engine::RectTransform* rect = m_RectTransform.Get();
    if (!rect) return;
    const float step = speed * engine::Time::DeltaTime();
    const engine::Vector2 offset = rect->OffsetMin();
    rect->SetOffsetMin({offset.x - step, offset.y + step});
}

// ---- HorizontalScaler

void HorizontalScaler::Update() {
    m_Elapsed += engine::Time::DeltaTime();
    // A duration of 0 or less goes straight to endScale without dividing. With the defaults, 0.25
    // s gives a scale of 1.25.
    const float t = duration > 0 ? engine::Mathf::Clamp01(m_Elapsed / duration) : 1;
    const float scale = startScale + (endScale - startScale) * t;
    engine::Transform& transform = GetGameObject().GetTransform();
    transform.SetLocalScale({scale, scale, transform.LocalScale().z});
}

// ---- RotateImage

void RotateImage::Update() { GetGameObject().GetTransform().Rotate({0, 0, rotationSpeed * engine::Time::DeltaTime()}); }

// ---- SetIconSize

void SetIconSize::Awake() { m_Image = GetComponent<engine::Image>(); }

void SetIconSize::Update() {
    // The sizes may be filled in after creation, so each frame checks again until both are
    // positive.
    if (m_Done || width <= 0 || height <= 0) return;
    if (engine::Image* image = m_Image.Get())
        if (auto* rect = image->GetComponent<engine::RectTransform>()) rect->SetSizeDelta({width, height});
    // Set after the first attempt whatever it found, so later changes of width or height have no
    // effect.
    m_Done = true;
}

// ---- PlayOnClick

void PlayOnClick::Play(const engine::AudioClip& clip) const {
    if (engine::AudioSource* source = audioSource.Get()) source->PlayOneShot(clip, volume);
}

// ---- PlayerFill

void PlayerFill::SetNickname(const std::string& text) { SetTextOf(nickname, text); }
void PlayerFill::SetKills(const std::string& text) { SetTextOf(kills, text); }
void PlayerFill::SetDeads(const std::string& text) { SetTextOf(deads, text); }
void PlayerFill::SetPing(const std::string& text) { SetTextOf(ping, text + "ms"); }

void PlayerFill::SetReady(bool on) {
    if (engine::Image* image = ready.Get()) image->SetEnabled(on);
}

void PlayerFill::SetIsMe(bool on) {
    if (engine::Image* image = isMe.Get()) image->SetEnabled(on);
}

void PlayerFill::SetDead() {
    // Switches the whole overlay object, whereas SetReady and SetIsMe switch just the image
    // component.
    if (engine::GameObject* overlay = deathOverlay.Get()) overlay->SetActive(true);
}

void PlayerFill::SetAlive() {
    if (engine::GameObject* overlay = deathOverlay.Get()) overlay->SetActive(false);
}

}  // namespace zk
