/*
 * Runs the frame's render pass over the registered cameras and gives static access to its records
 * and to the skybox. Cameras come and go through Add and Remove, and each pass rebuilds the list
 * of copies from nothing. The static functions look up the current engine on each call; without
 * one, reads give empty results and writes are dropped.
 */
#include "engine/render/Graphics.hpp"

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderPass.hpp"
#include "engine/render/Screen.hpp"

namespace engine {

namespace {

struct SkyState final : EngineSystem {
    MaterialPtr skybox;
};

}  // namespace

void RenderPass::OnLateUpdate() {
    m_Blits.clear();
    ++m_Frames;
    const RenderTexture screen{"screen", Screen::Width(), Screen::Height()};
    std::erase_if(m_Cameras, [](const Ref<Camera>& c) { return !c; });
    // Handlers run inside this loop and may enable or disable cameras, which changes m_Cameras
    // through Add and Remove, so the loop walks a copy.
    const auto cameras = m_Cameras;
    for (const Ref<Camera>& ref : cameras) {
        Camera* camera = ref.Get();
        if (!camera || !camera->IsActiveAndEnabled()) continue;
        const RenderTexture frame{camera->GetGameObject().Path(), camera->PixelWidth(), camera->PixelHeight()};
        // Handlers are collected before the first is called, and checked again at their turn,
        // because one may disable or destroy another.
        std::vector<Ref<Behaviour>> handlers;
        for (const auto& c : camera->GetGameObject().Components()) {
            Behaviour* b = c->AsBehaviour();
            if (b && b->IsActiveAndEnabled() && dynamic_cast<IRenderImageHandler*>(b)) handlers.emplace_back(b);
        }
        const std::size_t before = m_Blits.size();
        for (const Ref<Behaviour>& h : handlers)
            if (h && h->IsActiveAndEnabled()) dynamic_cast<IRenderImageHandler*>(h.Get())->OnRenderImage(frame, screen);
        // Only growth of the list is looked at: if it held 1 record before the handlers and still
        // holds 1, this camera gets a plain copy.
        if (m_Blits.size() == before) m_Blits.push_back(BlitRecord{frame.name, screen.name, nullptr});
    }
}

void RenderPass::Add(Camera& camera) {
    for (const Ref<Camera>& c : m_Cameras)
        if (c == &camera) return;
    m_Cameras.emplace_back(&camera);
}

void RenderPass::Remove(Camera& camera) {
    std::erase_if(m_Cameras, [&camera](const Ref<Camera>& c) { return !c || c == &camera; });
}

// The record keeps the textures' names, not references, so both may be temporaries.
void Graphics::Blit(const RenderTexture& source, const RenderTexture& destination, MaterialPtr material) {
    if (Engine* engine = Engine::TryCurrent())
        engine->System<RenderPass>().Record(BlitRecord{source.name, destination.name, std::move(material)});
}

std::vector<BlitRecord> Graphics::FrameBlits() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->System<RenderPass>().Blits() : std::vector<BlitRecord>{};
}

long long Graphics::FramesRendered() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->System<RenderPass>().Frames() : 0;
}

MaterialPtr RenderSettings::Skybox() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->System<SkyState>().skybox : nullptr;
}

void RenderSettings::SetSkybox(MaterialPtr material) {
    if (Engine* engine = Engine::TryCurrent()) engine->System<SkyState>().skybox = std::move(material);
}

}  // namespace engine
