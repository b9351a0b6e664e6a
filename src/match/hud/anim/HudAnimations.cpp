/*
 * Moves, scales and fades HUD elements by working out their look anew in each frame step. The
 * start methods only note a start time or zero a timer and set a state; the drawing happens in
 * Update, which turns elapsed time into a 0 to 1 progress, blends between two values and steps the
 * state on. Bubble and pulse measure against game time, while the hit marker and the fades add up
 * frame steps. One-shot runs leave their running state before they invoke the end callback, so a
 * callback may start the same animation again.
 */
#include "match/hud/anim/HudAnimations.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "framework/PlayClip.hpp"

namespace zk {

namespace {

// The subtraction is done in double and only the small difference is narrowed to float, so short
// times stay exact however long the game has run.
float Elapsed(double since) { return static_cast<float>(engine::Time::GameTime() - since); }

// Progress of a phase of `duration` seconds; a phase of no length is over at once.
float Progress(double since, float duration) {
    if (duration <= 0) return 1;
    // Not clamped: 1.5 s into a 1 s phase gives 1.5, which is why callers test for >= 1 and not
    // for equality.
    return Elapsed(since) / duration;
}

void SetAlpha(engine::Image* image, float alpha) {
    if (image) image->SetColor(image->GetColor().WithAlpha(alpha));
}

void ScaleUniform(engine::RectTransform* rect, float scale) {
    if (rect) rect->GetGameObject().GetTransform().SetLocalScale({scale, scale, scale});
}

}  // namespace

engine::Vector3 ThreePoint(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, float t) {
    if (t <= 0.5f) return engine::Vector3::Lerp(a, b, engine::Mathf::Clamp01(2 * t));
    return engine::Vector3::Lerp(b * 2.0f, c, engine::Mathf::Clamp01(t));
}

// ---- BubbleUpAnimation

void BubbleUpAnimation::Awake() {
    if (!m_InitialPositionSetted && m_RectTransform) m_InitialPosition = m_RectTransform->AnchoredPosition3D();
    if (m_StartOnAwake) InitializeAnimation();
}

void BubbleUpAnimation::InitializeAnimation() {
    // The end points are worked out on the first start only. Later starts reuse them, so a restart
    // in mid-rise does not take the half-way position as its new base, and later changes to the
    // offset or scale range have no effect.
    if (!m_Initialized) {
        if (!m_InitialPositionSetted && m_RectTransform) m_InitialPosition = m_RectTransform->AnchoredPosition3D();
        m_FinalPosition = m_InitialPosition + m_AnimationOffsetPosition;
        m_FromScale = {m_ScaleRange.x, m_ScaleRange.x, m_ScaleRange.x};
        m_ToScale = {m_ScaleRange.y, m_ScaleRange.y, m_ScaleRange.y};
        m_Initialized = true;
    }
    currentState = AnimationState::Up;
    startTime = startTime2 = engine::Time::GameTime();
}

void BubbleUpAnimation::SetPosition(engine::Vector3 position) {
    if (m_RectTransform) m_RectTransform->SetAnchoredPosition3D(position);
}

void BubbleUpAnimation::SetScale(engine::Vector3 scale) {
    if (m_RectTransform) m_RectTransform->GetGameObject().GetTransform().SetLocalScale(scale);
}

void BubbleUpAnimation::Update() {
    if (currentState == AnimationState::Up) {
        const float tp = Progress(startTime, m_AnimationUpDuration);
        SetPosition(engine::Vector3::Lerp(m_InitialPosition, m_FinalPosition, tp));
        const float ts = Progress(startTime2, m_AnimationFontScaleDuration);
        SetScale(engine::Vector3::Lerp(m_FromScale, m_ToScale, ts));
        // The hold counts from the start of the rise, not from its end. With the defaults (1 s
        // rise, 1 s growth, wait 2) the bubble rests for 1 s and turns at 2 s; a wait shorter than
        // the two phases adds no rest.
        if (tp >= 1 && ts >= 1 && Elapsed(startTime) >= m_WaitBetweenAnimation) {
            startTime = engine::Time::GameTime();
            currentState = AnimationState::Down;
        }
    } else if (currentState == AnimationState::Down) {
        const float t = Progress(startTime, m_AnimationDownDuration);
        SetPosition(ThreePoint(m_FinalPosition, m_FinalPosition + m_FinalPosition * 0.05f, m_InitialPosition, t));
        if (t < 1) return;
        // Measured from the same startTime as the fall, so the scale is first touched when the
        // fall is over. With both durations at 1 s, ts is already 1 in that frame and the scale
        // goes straight to m_FromScale.
        const float ts = Progress(startTime, m_AnimationFontScaleDuration);
        SetScale(ThreePoint(m_ToScale, m_ToScale + m_ToScale * 0.15f, m_FromScale, ts));
        if (ts < 1) return;
        currentState = AnimationState::None;
        OnAnimatorEnd.Invoke();
        OnAnimatorEndDelegate.Invoke();
    }
}

// ---- FeedbackAnimation

void FeedbackAnimation::InitializeAnimation() {
    currentState = AnimationState::Showing1;
    startTime = engine::Time::GameTime();
}

void FeedbackAnimation::Update() {
    struct Step {
        float duration, from, to;
        AnimationState next;
    };
    Step step{};
    switch (currentState) {
        case AnimationState::None:
            return;
        // Leaves the scale at the 1.0 that Showing2 ended on; only the clock matters here.
        case AnimationState::Waiting:
            if (Elapsed(startTime) >= waitBetweenAnimation) {
                currentState = AnimationState::Hiding1;
                startTime = engine::Time::GameTime();
            }
            return;
        case AnimationState::Showing1:
            step = {showDuration1, 0.2f, 1.3f, AnimationState::Showing2};
            break;
        case AnimationState::Showing2:
            step = {showDuration2, 1.3f, 1.0f, AnimationState::Waiting};
            break;
        case AnimationState::Hiding1:
            step = {0.25f, 1.0f, 1.3f, AnimationState::Hiding2};
            break;
        case AnimationState::Hiding2:
            step = {0.05f, 1.3f, 0.0f, AnimationState::None};
            break;
    }
    // The clamp makes a phase end exactly on its target, which is the next phase's start value.
    // Half-way through Showing1 the scale is 0.2 + 1.1 * 0.5 = 0.75.
    const float t = engine::Mathf::Clamp01(Progress(startTime, step.duration));
    ScaleUniform(rectTransform.Get(), engine::Mathf::Lerp(step.from, step.to, t));
    if (t < 1) return;
    currentState = step.next;
    // The next phase counts from this frame, so at most one phase ends per frame and time left
    // over is not carried on.
    startTime = engine::Time::GameTime();
    if (step.next != AnimationState::None) return;
    if (OnAnimatorEnd.Empty())
        engine::Log::Warning("OnAnimatorEnd stills null");
    else
        OnAnimatorEnd.Invoke();
}

// ---- HitMarkerAnimation

void HitMarkerAnimation::StartAnimation() {
    engine::Transform* transform = rectTransform ? &rectTransform->GetGameObject().GetTransform() : nullptr;
    // The original look is captured once. A hit during a running animation then restarts from the
    // full scale and colour, not from the shrunken, faded ones.
    if (!m_InitialSetted) {
        if (transform) initialScale = transform->LocalScale();
        if (image) initialColor = image->GetColor();
        m_InitialSetted = true;
    }
    if (transform) transform->SetLocalScale(initialScale);
    if (image) image->SetColor(initialColor);
    isAnimating = true;
    animationProgress = 0;
}

void HitMarkerAnimation::Update() {
    if (!isAnimating) return;
    animationProgress += engine::Time::DeltaTime();
    const bool done = animationProgress >= animationDuration;
    // The tests before the division keep a zero duration from dividing by zero. At 0.1 s of 0.2 s,
    // t is 0.5: a scale of 1 becomes 0.875 and an alpha of 1 becomes 0.65.
    const float t = done || animationDuration <= 0 ? 1 : engine::Mathf::Clamp01(animationProgress / animationDuration);
    constexpr float kEndScale = 0.75f;
    constexpr float kEndAlpha = 0.3f;
    if (rectTransform)
        rectTransform->GetGameObject().GetTransform().SetLocalScale(
            done ? engine::Vector3{kEndScale, kEndScale, kEndScale}
                 : engine::Vector3::Lerp(initialScale, {kEndScale, kEndScale, kEndScale}, t));
    SetAlpha(image.Get(), done ? kEndAlpha : engine::Mathf::Lerp(initialColor.a, kEndAlpha, t));
    if (!done) return;
    isAnimating = false;
    OnAnimatorEnd.Invoke();
}

// Ends the run without the callback; the element keeps its half-way look until the next
// StartAnimation restores it.
void HitMarkerAnimation::OnDisable() { isAnimating = false; }

// ---- ImageFadeLoopAnimation

void ImageFadeLoopAnimation::Update() {
    engine::Image* image = m_Image.Get();
    if (!m_Started || !image) return;
    // The image's own colour holds the progress, so the pulse continues from whatever alpha it
    // finds, also after a pause.
    float alpha = image->GetColor().a;
    const float step = fadeSpeed * engine::Time::DeltaTime();
    if (isFadingIn) {
        alpha += step;
        if (alpha >= 1) isFadingIn = false;
    } else {
        alpha -= step;
        if (alpha <= 0) isFadingIn = true;
    }
    SetAlpha(image, alpha);
}

// ---- ImageFadeOut

void ImageFadeOut::StartFadeOutAnimation() {
    timer = 0;
    isFading = true;
}

void ImageFadeOut::Update() {
    if (!isFading) return;
    timer += engine::Time::DeltaTime();
    // A duration of 0 or less gives alpha 0 at once, and the test below then ends the fade in the
    // same frame. At 0.25 s of 1 s the alpha is 0.75.
    SetAlpha(imageToFade.Get(), fadeDuration > 0 ? 1 - engine::Mathf::Clamp01(timer / fadeDuration) : 0);
    if (timer < fadeDuration) return;
    isFading = false;
    OnAnimatorEnd.Invoke();
}

// ---- PlayClipAnimation

void PlayClipAnimation::Play(const engine::AudioClip& clip) const { PlayClip::PlayFX(clip, m_Volume, false); }

}  // namespace zk
