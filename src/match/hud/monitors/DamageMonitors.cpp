/*
 * Turns damage and hitscan events of the followed character into short-lived HUD feedback. The
 * monitors subscribe to a character; those for arcs, numbers and hit markers take an indicator
 * from a pool and initialize it. An indicator then runs itself: Begin shows it, Update advances
 * its share of the show time, and End hides it and makes it available again. The blood flash is
 * instead a single routine that each hit restarts, and the invalid-target marker stays up until a
 * valid collision hides it.
 */
#include "match/hud/monitors/DamageMonitors.hpp"

#include <cmath>

#include "characters/hub/CharacterManager.hpp"
#include "characters/records/Character.hpp"
#include "engine/Templates.hpp"
#include "engine/Time.hpp"
#include "engine/kit/KitEvents.hpp"
#include "framework/PlayClip.hpp"

namespace zk {

using engine::GameObject;

// --- HudIndicator

void HudIndicator::Begin() {
    // Also restarts an indicator that is still showing, since the elapsed time goes back to 0.
    // DamageNumberMonitor relies on this when it reuses its last number.
    m_Available = false;
    m_Elapsed = 0;
    GetGameObject().SetActive(true);
    OnProgress(0);
}

void HudIndicator::Update() {
    // Once ended, an indicator ignores further updates until the next Begin, so End runs once per
    // showing.
    if (m_Available) return;
    m_Elapsed += engine::Time::DeltaTime();
    // A show time of 0 or less counts as already complete, which avoids the division and ends the
    // indicator at its first update.
    const float share = m_ShowTime > 0 ? engine::Mathf::Clamp01(m_Elapsed / m_ShowTime) : 1.0f;
    OnProgress(share);
    if (share >= 1) End();
}

// Overrides do their own clearing and then call this, which is what returns the indicator to its
// pool.
void HudIndicator::End() {
    m_Available = true;
    GetGameObject().SetActive(false);
}

namespace {

// The first free indicator of the pool, else one made from the template under its parent.
template <typename T>
T* TakeIndicator(std::vector<engine::Ref<T>>& pool, GameObject* templ) {
    // Taking an indicator does not reserve it: it stays available until its Initialize calls
    // Begin. The pool grows when all its entries are busy and is not shrunk here. Callers must
    // handle null, which comes back when nothing is free and the template is missing or yields no
    // T.
    for (const engine::Ref<T>& indicator : pool)
        if (indicator && indicator->Available()) return indicator.Get();
    if (!templ) return nullptr;
    GameObject* made = engine::Instantiate(*templ);
    T* indicator = made ? made->GetComponent<T>() : nullptr;
    if (indicator) pool.emplace_back(indicator);
    return indicator;
}

}  // namespace

// --- DamageBloodMonitor

void DamageBloodMonitor::Subscribe(GameObject& character) {
    On(character, "OnCharacterDamage", this, &DamageBloodMonitor::OnCharacterDamage);
    On(character, "OnCharacterDeath", this, &DamageBloodMonitor::OnCharacterDeath);
    // The resting colour is kept so that death can restore the tint whatever the flash was doing.
    if (engine::Image* image = m_FlashImage.Get()) m_RestColor = image->GetColor();
}

// Replaces the colour's alpha, and disables the image entirely at 0 so that an invisible overlay
// is not left enabled.
void DamageBloodMonitor::SetAlpha(engine::Color color, float alpha) {
    color.a = alpha;
    if (engine::Image* image = m_FlashImage.Get()) {
        image->SetColor(color);
        image->SetEnabled(alpha > 0);
    }
}

void DamageBloodMonitor::OnCharacterDamage(float /*damage*/, GameObject* /*attacker*/, GameObject* /*victim*/) {
    // Only one flash may drive the image. m_AccumulatedAlpha is deliberately not reset here, so a
    // hit during a flash builds on the one before.
    if (m_Flash != 0) StopRoutine(m_Flash);
    m_Flash = StartRoutine(Flash());
}

void DamageBloodMonitor::OnCharacterDeath(GameObject* /*attacker*/, GameObject* /*victim*/) {
    // A stopped routine does not reach its own closing lines, so the handle, the accumulated alpha
    // and the image are reset by hand.
    if (m_Flash != 0) StopRoutine(m_Flash);
    m_Flash = 0;
    m_AccumulatedAlpha = 0;
    SetAlpha(m_RestColor, 0);
}

// Raises the alpha for m_TimeBetweenHits, holds it for m_FadeOutTime, then fades it for another
// m_FadeOutTime. With 0.5 s and 1 s, an undisturbed flash lasts about 2.5 s.
engine::Routine DamageBloodMonitor::Flash() {
    engine::Image* image = m_FlashImage.Get();
    if (!image) co_return;
    const engine::Color start = image->GetColor();
    // The alpha at the start is also the step added each frame, so a fresh flash needs a small
    // non-zero value to rise at all. A hit on an already red screen climbs faster: with alpha and
    // accumulated alpha both at 0.2, the first frame asks for 0.4.
    const float a0 = start.a == 0 ? 0.01f : start.a;
    constexpr float kStep = 0.005f;
    double startTime = engine::Time::GameTime();
    // A duration of 0 makes the condition false at once, so the division below is not reached. The
    // fade loop works the same way.
    while (engine::Time::GameTime() < startTime + m_TimeBetweenHits) {
        const float t =
            engine::Mathf::Clamp01(static_cast<float>(engine::Time::GameTime() - startTime) / m_TimeBetweenHits);
        m_AccumulatedAlpha += a0 + kStep * t;
        // The stored sum is capped, not just the shown alpha, so repeated hits cannot pile up an
        // excess for the fade to work through.
        if (m_AccumulatedAlpha >= m_MaxAlpha) m_AccumulatedAlpha = m_MaxAlpha;
        SetAlpha(start, m_AccumulatedAlpha);
        co_await engine::NextFrame{};
    }
    co_await engine::WaitSeconds{m_FadeOutTime};
    startTime = engine::Time::GameTime();
    while (engine::Time::GameTime() < startTime + m_FadeOutTime) {
        const float t =
            engine::Mathf::Clamp01(static_cast<float>(engine::Time::GameTime() - startTime) / m_FadeOutTime);
        // The fade scales a copy and leaves m_AccumulatedAlpha at its peak, so a hit in mid-fade
        // continues from the peak rather than from the dimmed value.
        SetAlpha(start, m_AccumulatedAlpha * (1 - t));
        co_await engine::NextFrame{};
    }
    m_AccumulatedAlpha = 0;
    SetAlpha(start, 0);
    // Marks the routine as finished, so the next hit does not try to stop it.
    m_Flash = 0;
}

// --- DamageArcIndicator

const char* DamageArcIndicator::Side(float degrees) {
    // Both limits are inclusive: 45 is still front and 135 already behind. For example, -90 gives
    // "right" and 60 gives "left".
    const float a = std::fabs(degrees);
    if (a <= 45) return "front";
    if (a >= 135) return "behind";
    // The angle runs from the attacker's side to the victim's forward: negative with the attacker on the right.
    return degrees < 0 ? "right" : "left";
}

// Both objects must be stored before Update, which computes the direction from them. That
// immediate Update also counts one frame's time, and with a show time of 0 or less it ends the arc
// within this call.
void DamageArcIndicator::Initialize(GameObject* attacker, GameObject* victim) {
    m_Attacker = attacker;
    m_Victim = victim;
    if (engine::Image* image = m_Image.Get()) image->SetColor(m_InitialArcColor);
    Begin();
    Update();  // points at once, before its first frame
}

void DamageArcIndicator::Update() {
    GameObject* attacker = m_Attacker.Get();
    GameObject* victim = m_Victim.Get();
    // If either character disappears, the arc keeps its last direction and still runs out its
    // time.
    if (attacker && victim) {
        const engine::Transform& v = victim->GetTransform();
        const engine::Vector3 toAttacker = attacker->GetTransform().Position() - v.Position();
        // Recomputed every frame, so the arc follows while the victim turns or either of them
        // moves. The victim's up vector fixes the sign of the angle.
        m_Pointing.z = engine::Vector3::SignedAngle(toAttacker, v.Forward(), v.Up());
        GetTransform().SetLocalScale({1, -1, 1});
        GetTransform().SetLocalRotation(engine::Quaternion::Euler(m_Pointing.x, m_Pointing.y, m_Pointing.z));
        if (engine::Text* label = m_Label.Get()) label->SetText(std::string("Hit from the ") + Side(m_Pointing.z));
    }
    HudIndicator::Update();
}

void DamageArcIndicator::OnProgress(float share) {
    if (engine::Image* image = m_Image.Get()) {
        engine::Color color = m_InitialArcColor;
        // Scaled from the initial colour, not the current one, so the fade stays linear: an
        // initial alpha of 0.8 is 0.6 at a quarter of the show time.
        color.a = m_InitialArcColor.a * (1 - share);
        image->SetColor(color);
    }
}

void DamageArcIndicator::End() {
    m_Attacker.Reset();
    m_Victim.Reset();
    HudIndicator::End();
}

// --- DamageDirectionMonitor

void DamageDirectionMonitor::Subscribe(GameObject& character) {
    On(character, "OnCharacterDamage", this, &DamageDirectionMonitor::OnCharacterDamage);
}

void DamageDirectionMonitor::OnCharacterDamage(float /*damage*/, GameObject* attacker, GameObject* victim) {
    if (DamageArcIndicator* arc = TakeIndicator(m_Pool, m_Template.Get())) arc->Initialize(attacker, victim);
}

// --- DamageNumberIndicator

engine::Color DamageNumberIndicator::ColorFor(float multiplier) const {
    engine::Color color = engine::Color::White();
    const CharacterManager* hub = m_CharacterManager.Get();
    if (hub && hub->Character() && hub->Character()->Shield() > 0) color = kShieldBlue;
    // From 0.55 up, the critical tint replaces white and shield blue alike. The blend starts at
    // 0.75 for a multiplier of 0.55 and is full from 0.8 on.
    if (multiplier >= 0.55f) {
        const float t = engine::Mathf::Clamp01(multiplier + 0.2f);
        // Blends from white in 0 to 255 steps and drops the fraction. A critical channel of 0 with
        // t = 0.75 gives 255 - 191.25 = 63.75, so 63 / 255.
        auto channel = [t](float critical) {
            const float c8 = std::round(critical * 255);
            return std::trunc(255 + (c8 - 255) * t) / 255;
        };
        color = {channel(m_CriticalColor.r), channel(m_CriticalColor.g), channel(m_CriticalColor.b),
                 channel(m_CriticalColor.a)};
    }
    return color;
}

void DamageNumberIndicator::Initialize(GameObject* victim, GameObject* attacker, engine::RectTransform* canvas,
                                       float /*damage*/, float multiplier, const std::string& text) {
    m_Target = victim;
    m_Attacker = attacker;
    m_CanvasRectTransform = canvas;
    if (engine::Text* label = m_DamageText.Get()) label->SetText(text);
    // The position is taken once, so the number stays where the victim was hit instead of
    // following it. Without a victim, the number is not positioned at all but still times out.
    m_TargetPosition = victim ? victim->GetTransform().Position() : engine::Vector3{};
    m_CharacterManager = victim ? victim->GetComponent<CharacterManager>() : nullptr;
    if (!m_Camera) m_Camera = engine::Camera::Main();
    // ColorFor reads the shield through m_CharacterManager, so the colour has to wait until the
    // victim's manager is set. It also brings back the alpha that End cleared.
    if (engine::Text* label = m_DamageText.Get()) label->SetColor(ColorFor(multiplier));
    Begin();
}

void DamageNumberIndicator::Update() {
    GameObject* attacker = m_Attacker.Get();
    if (m_Target && attacker) {
        const float d = engine::Vector3::Distance(attacker->GetTransform().Position(), m_TargetPosition);
        // Maps the attacker's distance to a height above the victim, from minSize at minDistance
        // to maxSize at maxDistance. With distances 10 and 50 and sizes 1 and 3, 30 away gives 2.
        // Equal distances would divide by zero and use minSize.
        const float t =
            minDistance == maxDistance ? 0.0f : engine::Mathf::Clamp01((d - minDistance) / (maxDistance - minDistance));
        const float height = minSize + (maxSize - minSize) * t;
        const engine::Vector3 anchor{m_TargetPosition.x + m_HorizontalOffset,
                                     m_TargetPosition.y + height + m_VerticalOffset, m_TargetPosition.z};
        engine::RectTransform* canvas = m_CanvasRectTransform.Get();
        if (engine::Camera* camera = m_Camera.Get(); camera && canvas) {
            const engine::Vector3 screen = camera->WorldToScreenPoint(anchor);
            engine::Vector2 local;
            // If the conversion fails, the last good position is kept and LateUpdate goes on using
            // it.
            if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvas, {screen.x, screen.y}, nullptr,
                                                                                 local))
                m_CalculatedPosition = local;
        }
    }
    HudIndicator::Update();
}

void DamageNumberIndicator::LateUpdate() {
    if (m_Target) GetTransform().SetLocalPosition({m_CalculatedPosition.x, m_CalculatedPosition.y, 0});
}

void DamageNumberIndicator::End() {
    if (engine::Text* label = m_DamageText.Get()) {
        engine::Color color = label->GetColor();
        color.a = 0;
        label->SetColor(color);
    }
    // Clearing the target also stops LateUpdate from moving the label after the showing has ended.
    m_Target.Reset();
    HudIndicator::End();
}

// --- DamageNumberMonitor

void DamageNumberMonitor::Subscribe(GameObject& character) {
    On(character, "OnEnemyDamaged", this, &DamageNumberMonitor::OnEnemyDamaged);
}

void DamageNumberMonitor::OnEnemyDamaged(float damage, float multiplier, GameObject* attacker, GameObject* victim,
                                         const std::string& text) {
    // A free indicator is taken first, so that one stays free even when the previous one is used again.
    DamageNumberIndicator* chosen = TakeIndicator(m_DamageNumberIndicatorsPool, m_Template.Get());
    const double now = engine::Time::GameTime();
    // A quick further hit on the same victim restarts the number already shown with the new text;
    // nothing is added up here. The time is renewed at each hit, so the limit applies to the gap
    // between hits, not to the whole burst. The indicator taken above was not begun and so remains
    // free.
    if (m_Accumulative && now - lastCallTime < minimumTimeBetweenCalls && victim && m_CurrentTarget.Get() == victim &&
        m_LastDamageIndicatorUsed)
        chosen = m_LastDamageIndicatorUsed.Get();
    if (!chosen) return;
    chosen->Initialize(victim, attacker, m_CanvasRectTransform.Get(), damage, multiplier, text);
    m_LastDamageIndicatorUsed = chosen;
    m_CurrentTarget = victim;
    lastCallTime = now;
}

// --- HitMarkerIndicator and HitMarkerMonitor

void HitMarkerIndicator::Initialize() {
    if (engine::Image* image = m_Image.Get()) {
        engine::Color color = image->GetColor();
        color.a = 1;
        image->SetColor(color);
    }
    Begin();
}

void HitMarkerIndicator::End() {
    if (engine::Image* image = m_Image.Get()) {
        engine::Color color = image->GetColor();
        color.a = 0;
        image->SetColor(color);
    }
    HudIndicator::End();
}

void HitMarkerMonitor::Subscribe(GameObject& character) {
    On(character, "OnEnemyDamaged", this, &HitMarkerMonitor::OnEnemyDamaged);
}

void HitMarkerMonitor::OnEnemyDamaged(float /*damage*/, float /*multiplier*/, GameObject* /*attacker*/,
                                      GameObject* /*victim*/, const std::string& /*text*/) {
    HitMarkerIndicator* marker = TakeIndicator(m_HitMarkerIndicatorPool, m_Template.Get());
    // The sound does not depend on the marker: it plays for each hit even when no indicator could
    // be had.
    PlayClip::PlayFX(m_HitMarkerClip, false);
    if (marker) marker->Initialize();
}

// --- InvalidTargetController

void InvalidTargetController::Subscribe(GameObject& character) {
    Track(engine::kit::Listen(&character, engine::kit::events::OnInvalidHitscanCollision, this,
                              &InvalidTargetController::OnInvalidHitscanCollision));
    Track(engine::kit::Listen(&character, engine::kit::events::OnValidHitscanCollision, this,
                              &InvalidTargetController::OnValidHitscanCollision));
}

engine::Camera* InvalidTargetController::CurrentCamera() {
    // The camera is cached and looked up again only when the reference is empty. With no holder
    // set, the main camera's object becomes the holder for later lookups too. The result can be
    // null.
    if (!m_CurrentCamera) {
        engine::GameObject* holder = m_Camera.Get();
        if (!holder) {
            engine::Camera* main = engine::Camera::Main();
            if (main) m_Camera = &main->GetGameObject();
            holder = m_Camera.Get();
        }
        m_CurrentCamera = holder ? holder->GetComponent<engine::Camera>() : nullptr;
    }
    return m_CurrentCamera.Get();
}

void InvalidTargetController::OnInvalidHitscanCollision(GameObject* /*blocker*/, engine::Vector3 point) {
    GameObject* marker = falseCollisionMarker.Get();
    if (!marker) return;
    // Shown before the position is worked out, so without a camera or canvas the marker still
    // appears, at its previous place.
    marker->SetActive(true);
    engine::Camera* camera = CurrentCamera();
    engine::RectTransform* canvas = canvasRect.Get();
    if (camera && canvas) {
        const engine::Vector3 screen = camera->WorldToScreenPoint(point);
        engine::Vector2 local;
        if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvas, {screen.x, screen.y}, nullptr,
                                                                             local))
            marker->GetTransform().SetLocalPosition({local.x, local.y, 0});
    }
    m_FalseCollisionMarkerInstantiated = true;
}

void InvalidTargetController::OnValidHitscanCollision() {
    // The flag makes valid collisions cheap: the marker is touched only if an invalid one has
    // shown it since it was last hidden.
    if (!m_FalseCollisionMarkerInstantiated) return;
    if (GameObject* marker = falseCollisionMarker.Get()) marker->SetActive(false);
    m_FalseCollisionMarkerInstantiated = false;
}

}  // namespace zk
