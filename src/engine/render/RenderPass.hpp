#pragma once
// The frame's render pass (Graphics.hpp): the engine system cameras join while enabled. Internal to
// src/engine/render.
#include <vector>

#include "engine/EngineSystem.hpp"
#include "engine/Object.hpp"
#include "engine/render/Graphics.hpp"

namespace engine {

class RenderPass final : public EngineSystem {
public:
    // After the frame's LateUpdates: each camera draws and its handlers copy the picture on.
    void OnLateUpdate() override;

    void Add(Camera& camera);
    void Remove(Camera& camera);
    void Record(BlitRecord blit) { m_Blits.push_back(std::move(blit)); }
    [[nodiscard]] const std::vector<BlitRecord>& Blits() const { return m_Blits; }
    [[nodiscard]] long long Frames() const { return m_Frames; }

private:
    std::vector<Ref<Camera>> m_Cameras;
    std::vector<BlitRecord> m_Blits;
    long long m_Frames = 0;
};

}  // namespace engine
