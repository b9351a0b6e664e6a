/*
 * Switches materials between alpha blending and opaque drawing, for one material or for a whole
 * object. SetSeeThrough walks the object's renderers, writes the alpha into each material's main
 * colour and then applies one of the two modes. Both modes write the same tag, blend factors,
 * depth switch, keywords and queue, so a change in either direction leaves nothing behind from the
 * other.
 */
#include "characters/ultimates/zones/MaterialExtensions.hpp"

#include "engine/GameObject.hpp"
#include "engine/render/Renderer.hpp"

namespace zk {

namespace {
// The engine's blend-factor numbers.
constexpr int kBlendOne = 1;
constexpr int kBlendZero = 0;
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendOneMinusSrcAlpha = 10;
constexpr int kTransparentQueue = 3000;
}  // namespace

void MaterialExtensions::ToFadeMode(engine::Material& material) {
    material.SetOverrideTag("RenderType", "Transparent");
    // The surface counts by its alpha and the background by the rest: at alpha 0.35 the pixel is
    // 35% surface and 65% what was already there.
    material.SetInt("_SrcBlend", kBlendSrcAlpha);
    material.SetInt("_DstBlend", kBlendOneMinusSrcAlpha);
    material.SetInt("_ZWrite", 0);
    material.DisableKeyword("_ALPHATEST_ON");
    material.EnableKeyword("_ALPHABLEND_ON");
    material.DisableKeyword("_ALPHAPREMULTIPLY_ON");
    material.SetRenderQueue(kTransparentQueue);
}

void MaterialExtensions::ToOpaqueMode(engine::Material& material) {
    material.SetOverrideTag("RenderType", "");
    material.SetInt("_SrcBlend", kBlendOne);
    material.SetInt("_DstBlend", kBlendZero);
    material.SetInt("_ZWrite", 1);
    material.DisableKeyword("_ALPHATEST_ON");
    material.DisableKeyword("_ALPHABLEND_ON");
    material.DisableKeyword("_ALPHAPREMULTIPLY_ON");
    // Queue 0 on purpose: the opaque mode does not hand the queue back to the shader.
    material.SetRenderQueue(0);
}

void SetSeeThrough(engine::GameObject& object, float alpha, bool fade) {
    for (engine::Renderer* renderer : object.GetComponentsInChildren<engine::Renderer>(true))
        for (const engine::MaterialPtr& material : renderer->Materials()) {
            // A renderer may have an empty material slot.
            if (!material) continue;
            engine::Color colour = material->MainColor();
            colour.a = alpha;
            material->SetMainColor(colour);
            if (fade)
                MaterialExtensions::ToFadeMode(*material);
            else
                MaterialExtensions::ToOpaqueMode(*material);
        }
}

}  // namespace zk
