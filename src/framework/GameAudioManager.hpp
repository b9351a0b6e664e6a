#pragma once
// The sound of one scene: its music source, its effects source, and pools of the sources that play effects
// and loops, keyed by clip name. Other components play through PlayClip, which finds this manager by the tag
// "Music" of its object. It lives with its scene.
//
//   manager.PlayFX(clip, 0.8f, false);          // a pooled source per clip name, created on first use
//   manager.PlayLoop(ambience, 0.5f, true);     // a loop object per clip name, under the manager's parent
//   manager.StopClip(ambience);
//   manager.SetMusicVolume(1);                  // music source at 0.45, 1 stored under "music.volume"
//
// A pooled source takes its clip and volume when it is created: a later call with another volume plays at
// the first one. Every scene-loaded notice (additive loads too) forgets both pools without destroying their
// objects, so what was playing goes on and the next play of the clip creates a new source.
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/media/AudioSource.hpp"
#include "framework/Core.hpp"

namespace zk {

class GameAudioManager : public Core {
public:
    // Ratio of the music source's volume to the music volume setting.
    static constexpr float kMusicVolumeScale = 0.45f;
    // 3D settings: fully positional from 1 unit, heard up to 500 (plain effects, loops) or 25 (effects played
    // with a volume).
    static constexpr float kMinDistance = 1;
    static constexpr float kFarDistance = 500;
    static constexpr float kNearDistance = 25;

    // Designer-set.
    engine::Ref<engine::AudioSource> m_Music;
    engine::Ref<engine::AudioSource> m_Fx;

    // Loop objects by clip name.
    std::unordered_map<std::string, engine::Ref<engine::GameObject>> m_AudioSources;
    // Pooled effect sources by clip name, or clip name + parent name for effects bound to a parent.
    std::unordered_map<std::string, engine::Ref<engine::AudioSource>> m_AudioSources2;
    engine::Ref<engine::Transform> m_Transform;

    // A pooled source keyed by the clip's name, at the source's default volume; always from the start.
    void PlayFX(const engine::AudioClip& clip, bool is3d);
    // A pooled source keyed by the clip's name, created at volumeScale.
    void PlayFX(const engine::AudioClip& clip, float volumeScale, bool is3d);
    // A pooled source keyed by clip name + parent name, created as a child of the parent at its origin.
    void PlayFX(const engine::AudioClip& clip, float volumeScale, engine::GameObject* parent, bool is3d);
    // No pooling: the given source takes the clip and the volume and plays.
    void PlayFX(const engine::AudioClip& clip, float volumeScale, engine::AudioSource* audioSource, bool is3d);
    // The clip's loop object (created on first use) loops the clip at the volume, from the start.
    void PlayLoop(const engine::AudioClip& clip, float volume, bool is3d);
    // Stops the clip's loop object, destroys it and forgets it; effects are not affected.
    void StopClip(const engine::AudioClip& clip);

    // The music source at volume x 0.45; volume is stored under "music.volume".
    void SetMusicVolume(float volume);
    // The music source's volume (already scaled); 0 without a music source.
    [[nodiscard]] float GetMusicVolume() const;
    // The effects source at volume (nothing stored).
    void SetFxVolume(float volume);
    // The effects source's volume; 0 without an effects source.
    [[nodiscard]] float GetFxVolume() const;

    // A clip to play or stop: an empty one is a warning line naming the operation, and nothing happens.
    static bool HasClip(const engine::AudioClip& clip, const char* operation);

protected:
    // When the object is first active: listens to scene loads, applies the stored music volume (1 when
    // absent), starts the music and remembers its transform.
    void Awake() override;
    // When destroyed: stops listening to scene loads.
    void OnDestroy() override;

private:
    // The source pooled under key, created with the clip (and volume, when given) under `parent` at its origin,
    // or beside the manager when parent is null. Nothing when the pooled source's object has gone: the entry
    // is dropped and the next call creates a new one.
    engine::AudioSource* Pooled(const std::string& key, const engine::AudioClip& clip, std::optional<float> volume,
                                engine::GameObject* parent);
    // Plays the pooled source of key from the start, with the 3D settings when asked.
    void PlayPooled(const std::string& key, const engine::AudioClip& clip, std::optional<float> volume,
                    engine::GameObject* parent, bool is3d, float maxDistance);
    // A new object beside the manager (under its parent, or a root of its scene).
    engine::GameObject& CreateBeside(const std::string& name);
    void OnSceneLoaded();

    engine::EventToken m_SceneLoadedToken = 0;
};

}  // namespace zk
