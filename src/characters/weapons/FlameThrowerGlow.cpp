/*
 * Writes the animated intensity to all four channels of the emission colour each frame, skipping
 * frames without a renderer or material.
 */
#include "characters/weapons/FlameThrowerGlow.hpp"

#include "engine/render/Renderer.hpp"

namespace zk {

void FlameThrowerGlow::Update() {
    engine::Renderer* renderer = m_Renderer.Get();
    if (!renderer) return;
    if (engine::MaterialPtr material = renderer->GetMaterial())
        material->SetColor(kEmissionColor, {m_Intensity, m_Intensity, m_Intensity, m_Intensity});
}

}  // namespace zk
