#pragma once
// Silences the scene music while it lives: at start the music player (the "Music" child of the object
// tagged "Music") fades out over 0.1 s and stops; when this component is destroyed the player plays again
// from the beginning. Placed on objects during whose life the music is to be silent.
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "match/world/zones/MusicFade.hpp"

namespace engine {
class AudioSource;
}

namespace zk {

class MusicFadeOut : public engine::Behaviour {
public:
    [[nodiscard]] bool Fading() const { return m_Fade.Running(); }

protected:
    // Before the first frame: finds the player and starts the fade.
    void Start() override;
    // Every frame while fading.
    void Update() override;
    // Destroyed: the music plays again.
    void OnDestroy() override;

private:
    engine::Ref<engine::AudioSource> m_Player;
    MusicFade m_Fade;
};

}  // namespace zk
