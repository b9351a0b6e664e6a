#pragma once
// The front end every component plays sounds through. The class-wide operations find the scene's
// GameAudioManager by the tag "Music" of its object, cache it, and hand the call on; with no clip (a warning
// line) or no manager they do nothing. A manager destroyed with its scene is replaced by the next scene's on
// the next call.
//
//   PlayClip::PlayFX(hitClip, 0.85f, false);           // a 2D effect at 0.85
//   PlayClip::PlayLarge(stormLoop, 0.6f, true);        // a positional loop
//   clickPlayer.Play(clickClip);                       // the instance form, at its designer-set m_Volume
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/media/AudioSource.hpp"
#include "framework/Core.hpp"
#include "framework/GameAudioManager.hpp"

namespace zk {

class PlayClip : public Core {
public:
    // The tag of the object that carries the scene's manager.
    static constexpr const char* kManagerTag = "Music";

    // The manager found last.
    static engine::Ref<GameAudioManager> m_CachedGameAudioManager;
    // Designer-set: the volume of Play.
    float m_Volume = 1;

    // An effect, always 2D: is3d is accepted and not used.
    static void PlayFX(const engine::AudioClip& clip, bool is3d);
    static void PlayFX(const engine::AudioClip& clip, float volume, bool is3d);
    // Carried by the parent object.
    static void PlayFX(const engine::AudioClip& clip, float volume, engine::GameObject* parent, bool is3d);
    // On the caller's own source.
    static void PlayFX(const engine::AudioClip& clip, float volume, engine::AudioSource* audioSource, bool is3d);
    // A loop (music, ambience).
    static void PlayLarge(const engine::AudioClip& clip, float volume, bool is3d);
    static void StopClip(const engine::AudioClip& clip);

    // A 2D effect at m_Volume.
    void Play(const engine::AudioClip& clip) const;

    // The cached manager while it lives; otherwise the manager of the first active object tagged "Music"
    // (which may have none), cached. nullptr when there is none.
    static GameAudioManager* GetAudioManager();
};

}  // namespace zk
