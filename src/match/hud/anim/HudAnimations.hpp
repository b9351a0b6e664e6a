#pragma once
// Small time-driven animations of HUD elements, without the engine's animator. Each drives the transform,
// rectangle or image it is given in its own per-frame step, on game time ("now" is Time::GameTime(), "dt" the
// frame's step), and tells its owner about the end through a callback. Owners keep their own "available" flag.
//
//   BubbleUpAnimation     rises to an offset while growing, holds, falls back (kill-style notices)
//   FeedbackAnimation     five-phase scale pulse: 0.2 -> 1.3 -> 1, hold, -> 1.3 -> 0 (damage numbers, list lines)
//   HitMarkerAnimation    shrinks to 0.75 and fades to alpha 0.3 in 0.2 s
//   ImageFadeLoopAnimation endless alpha pulse
//   ImageFadeOut          one-shot fade to alpha 0
//   PlayClipAnimation     plays a clip as a 2D effect (for animation events)
//
// Restarting in mid-run starts over from the first phase. Main thread only.
#include <cstdint>
#include <functional>

#include "engine/Event.hpp"
#include "engine/EventList.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

// The three-point curve of the bubble's return: for t <= 0.5 from a to b, then from 2b to c.
engine::Vector3 ThreePoint(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, float t);

class BubbleUpAnimation : public Core {
public:
    enum class AnimationState : std::int32_t { None = 0, Up = 1, Down = 2 };

    float m_AnimationUpDuration = 1;
    float m_AnimationDownDuration = 1;
    float m_AnimationFontScaleDuration = 1;
    float m_WaitBetweenAnimation = 2;
    engine::Ref<engine::RectTransform> m_RectTransform;
    engine::Ref<engine::Text> m_Text;
    engine::Vector3 m_AnimationOffsetPosition;
    engine::Vector2 m_ScaleRange{1, 1};
    engine::Vector3 m_InitialPosition;
    bool m_InitialPositionSetted = false;
    bool m_StartOnAwake = false;
    // Designer-wired reactions, then the owners' callbacks.
    engine::EventList<> OnAnimatorEnd;
    engine::Event<> OnAnimatorEndDelegate;

    void InitializeAnimation();
    [[nodiscard]] AnimationState State() const { return currentState; }
    [[nodiscard]] engine::Vector3 FinalPosition() const { return m_FinalPosition; }

protected:
    // Creation: captures the start position unless the designer set it; starts when asked to.
    void Awake() override;
    // Every frame: the phase's position and scale.
    void Update() override;

private:
    void SetPosition(engine::Vector3 position);
    void SetScale(engine::Vector3 scale);

    engine::Vector3 m_FinalPosition;
    engine::Vector3 m_FromScale;
    engine::Vector3 m_ToScale;
    bool m_Initialized = false;
    AnimationState currentState = AnimationState::None;
    double startTime = 0;
    double startTime2 = 0;
};

class FeedbackAnimation : public Core {
public:
    enum class AnimationState : std::int32_t { None = 0, Showing1, Showing2, Waiting, Hiding1, Hiding2 };

    float showDuration1 = 15;
    float showDuration2 = 15;
    float showDuration3 = 15;  // not read
    float showDuration4 = 15;  // not read
    float waitBetweenAnimation = 1;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Event<> OnAnimatorEnd;
    AnimationState currentState = AnimationState::None;
    double startTime = 0;

    void InitializeAnimation();

protected:
    // Every frame: the phase's scale; the end runs the callback.
    void Update() override;
};

class HitMarkerAnimation : public Core {
public:
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::Image> image;
    float animationDuration = 0.2f;
    engine::Event<> OnAnimatorEnd;

    void StartAnimation();
    [[nodiscard]] bool IsAnimating() const { return isAnimating; }

protected:
    // Every frame while animating: shrinks and fades.
    void Update() override;
    // When disabled: stops animating.
    void OnDisable() override;

private:
    engine::Vector3 initialScale = engine::Vector3::One();
    engine::Color initialColor;
    bool m_InitialSetted = false;
    float animationProgress = 0;
    bool isAnimating = false;
};

class ImageFadeLoopAnimation : public Core {
public:
    float fadeSpeed = 1;
    bool fadeInOnStart = true;  // not read
    engine::Ref<engine::Image> m_Image;

    void StartAnimation() { m_Started = true; }
    void EndAnimation() { m_Started = false; }
    void StartFadeIn() { isFadingIn = true; }
    void StartFadeOut() { isFadingIn = false; }
    [[nodiscard]] bool IsFadingIn() const { return isFadingIn; }

protected:
    // Every frame while started: alpha up or down by fadeSpeed per second, turning at 1 and 0.
    void Update() override;

private:
    bool isFadingIn = false;
    bool m_Started = false;
};

class ImageFadeOut : public Core {
public:
    engine::Ref<engine::Image> imageToFade;
    float fadeDuration = 1;
    engine::Event<> OnAnimatorEnd;

    void StartFadeOutAnimation();
    void RestartAnimation() { StartFadeOutAnimation(); }
    [[nodiscard]] bool IsFading() const { return isFading; }

protected:
    // Every frame while fading: alpha 1 - timer / duration; the end runs the callback.
    void Update() override;

private:
    float timer = 0;
    bool isFading = false;
};

class PlayClipAnimation : public Core {
public:
    float m_Volume = 1;
    // Once, as a 2D effect at m_Volume.
    void Play(const engine::AudioClip& clip) const;
};

}  // namespace zk
