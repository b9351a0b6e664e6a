#pragma once
// The see-through switch of materials: the fade mode blends by the colour's alpha (transparent queue), the
// opaque mode writes depth and ignores it. Callers set the alpha themselves (0.35 for the map, 0.8 for a
// hidden character, 1 when restoring).
#include <vector>

#include "engine/render/Material.hpp"

namespace engine {
class GameObject;
}

namespace zk {

struct MaterialExtensions {
    static void ToFadeMode(engine::Material& material);
    static void ToOpaqueMode(engine::Material& material);
};

// Every material of every renderer under the object (inactive children included) gets the alpha and the fade
// mode (fade true) or the opaque mode.
void SetSeeThrough(engine::GameObject& object, float alpha, bool fade);

}  // namespace zk
