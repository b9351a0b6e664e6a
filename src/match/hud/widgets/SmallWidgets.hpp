#pragma once
// Small UI components designers put on widgets, driven by the engine's frame steps on scaled game time:
//   UIAnimation           pops its element in (0.2 -> 1.3 -> 1), holds, waits 1 s, pops out (-> 1.3 -> 0) and
//                         runs OnAnimatorEnd, once, from its start
//   CompassHandler        a heading strip moved by the target's heading
//   DiagonalMovement      an endlessly sliding background
//   HorizontalScaler      grows x and y once from startScale to endScale
//   RotateImage           a spinner about its own z axis
//   SetIconSize           sizes its image once both sizes are above 0
//   PlayOnClick           plays a clip once on its audio source (bound to buttons)
//   PlayerFill            a player row of a list
//   TextMeshSharedMaterialChanger  a placeholder
// Main thread only.
#include <string>

#include "engine/EventList.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

class UIAnimation : public Core {
public:
    float showDuration1 = 15, showDuration2 = 15, showDuration3 = 15;
    float showDuration4 = 15;  // not used
    engine::Ref<engine::RectTransform> rectTransform;
    engine::EventList<> OnAnimatorEnd;

    engine::Routine ShowAndHideAnimation();
    engine::Routine Show();
    engine::Routine Hide();

protected:
    // Before the first frame: runs the pop-in and pop-out once.
    void Start() override;

private:
    // One phase: the scale for each frame's elapsed time while it is below the duration.
    engine::Routine Phase(float duration, float from, float to);
};

class CompassHandler : public Core {
public:
    float numberOfPixelsNorthToNorth = 0;
    engine::Ref<engine::GameObject> target;

protected:
    // Before the first frame: keeps the start position and the pixels per degree.
    void Start() override;
    // Every frame: the strip moved along x by the target's heading.
    void Update() override;

private:
    engine::Vector3 m_StartPosition;
    float m_Ratio = 0;
};

class DiagonalMovement : public Core {
public:
    float speed = 5;
    engine::Ref<engine::RectTransform> m_RectTransform;

protected:
    // Every frame: the lower-left offset slides left and up.
    void Update() override;
};

class HorizontalScaler : public Core {
public:
    float startScale = 1, endScale = 2, duration = 1;

protected:
    // Every frame: x and y of the scale follow the elapsed part of the duration.
    void Update() override;

private:
    float m_Elapsed = 0;
};

class RotateImage : public Core {
public:
    float rotationSpeed = 45;

protected:
    // Every frame: turns about its own z axis.
    void Update() override;
};

class SetIconSize : public Core {
public:
    float width = 0, height = 0;

protected:
    // Creation: takes its own image.
    void Awake() override;
    // Every frame until done: sizes the image once both sizes are above 0.
    void Update() override;

private:
    engine::Ref<engine::Image> m_Image;
    bool m_Done = false;
};

class PlayOnClick : public Core {
public:
    engine::Ref<engine::AudioSource> audioSource;
    float volume = 1;
    void Play(const engine::AudioClip& clip) const;
};

class PlayerFill : public Core {
public:
    engine::Ref<engine::Text> nickname, ping, kills, deads;
    engine::Ref<engine::Image> ready, isMe;
    engine::Ref<engine::GameObject> deathOverlay;

    void SetNickname(const std::string& text);
    void SetKills(const std::string& text);
    void SetDeads(const std::string& text);
    // The text followed by "ms".
    void SetPing(const std::string& text);
    void SetReady(bool on);
    void SetIsMe(bool on);
    void SetDead();
    void SetAlive();
};

class TextMeshSharedMaterialChanger : public Core {
public:
    bool m_execute = false;
};

}  // namespace zk
