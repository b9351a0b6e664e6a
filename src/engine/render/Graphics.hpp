#pragma once
// What the scene sets for drawing, kept as data since nothing is drawn: the global skybox material, the
// outline effect on objects, full-screen copies through a material after a camera has drawn its frame,
// and render textures as their names and sizes.
//
// The frame's render pass runs after the LateUpdates (an engine system's late step): each enabled camera
// on an active object, in the order they were enabled, "draws" its frame into a render texture named
// after it, then every active and enabled behaviour on the camera's object that implements
// IRenderImageHandler gets OnRenderImage(source, destination), in component order. A handler copies the
// picture on with Graphics::Blit; a camera whose picture no handler copied is copied to the screen as it
// is. Graphics::FrameBlits() lists the copies of the last pass. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.hpp"

namespace engine {

class Camera;

struct RenderTexture {
    std::string name;  // "<camera path>" for a camera's frame, "screen" for the screen
    int width = 0;
    int height = 0;
};

struct IRenderImageHandler {
    virtual ~IRenderImageHandler() = default;
    // After the camera has drawn its frame into source; the handler writes destination (the screen).
    virtual void OnRenderImage(const RenderTexture& source, const RenderTexture& destination) = 0;
};

// One full-screen copy: source to destination through material (nullptr: a plain copy).
struct BlitRecord {
    std::string source;
    std::string destination;
    MaterialPtr material;
};

class Graphics {
public:
    Graphics() = delete;

    static void Blit(const RenderTexture& source, const RenderTexture& destination, MaterialPtr material = nullptr);
    // The copies of the last render pass, in order.
    [[nodiscard]] static std::vector<BlitRecord> FrameBlits();
    // How many render passes have run (one a frame).
    [[nodiscard]] static long long FramesRendered();
};

class RenderSettings {
public:
    RenderSettings() = delete;

    // The scene's sky (nullptr: none). Kept per engine, across scene loads.
    [[nodiscard]] static MaterialPtr Skybox();
    static void SetSkybox(MaterialPtr material);
};

}  // namespace engine
