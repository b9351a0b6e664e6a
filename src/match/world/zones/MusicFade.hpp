#pragma once
// The music player's fade-out, stepped once a frame: the volume drops by its start volume times the frame
// time / 0.1 s, so it lasts about 0.1 s whatever the start volume; at 0 the player stops and gets its start
// volume back for later use. A player destroyed meanwhile ends the fade.
#include "engine/Object.hpp"

namespace engine {
class AudioSource;
}

namespace zk {

class MusicFade {
public:
    static constexpr float kSeconds = 0.1f;

    void Begin(engine::AudioSource& player);
    // One frame of it; true on the frame the player stops.
    bool Step(float deltaTime);
    [[nodiscard]] bool Running() const { return m_Running; }
    // A fade cut short: the player gets its start volume back.
    void Cancel();

private:
    engine::Ref<engine::AudioSource> m_Player;
    float m_StartVolume = 0;
    bool m_Running = false;
};

}  // namespace zk
