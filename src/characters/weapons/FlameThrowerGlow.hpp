#pragma once
// The glow of a flame thrower: each frame the renderer's material emission colour is (i, i, i, i) for the
// animated intensity. Main thread only.
#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace engine {
class Renderer;
}

namespace zk {

class FlameThrowerGlow : public engine::Behaviour {
public:
    static constexpr const char* kEmissionColor = "_EmissionColor";
    // --- Designer-set (the intensity is animated).
    float m_Intensity = 0;
    engine::Ref<engine::Renderer> m_Renderer;

protected:
    void Update() override;
};

}  // namespace zk
