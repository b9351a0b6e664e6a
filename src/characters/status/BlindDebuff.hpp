#pragma once
// The blinding overlay: a screen image that FadeOut() fades away after the flash (m_FlashDisplayTime, game
// time), disabling it once it is clear. strength and vision are shared by every overlay.
#include "engine/Component.hpp"

namespace zk {

class BlindDebuff : public engine::Behaviour {
public:
    float m_FlashDisplayTime = 0;
    static inline float strength = 0;
    static inline bool vision = true;

    void FadeOut();
};

}  // namespace zk
