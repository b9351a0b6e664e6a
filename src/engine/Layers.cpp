/*
 * Keeps one program-wide table of layer names and answers lookups in both directions. NameToLayer
 * scans the table; GetMask builds on it to combine layers, and SetLayerName uses it to keep a name
 * from landing on two layers. Unknown names and bad numbers leave the table unchanged.
 */
#include "engine/Layers.hpp"

#include <array>

#include "engine/Log.hpp"

namespace engine {

namespace {

using Names = std::array<std::string, LayerMask::kLayerCount>;

Names EngineNames() {
    Names names;
    names[0] = "Default";
    return names;
}

Names& LayerNames() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static Names names = EngineNames();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    const Names& names = LayerNames();
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (names[static_cast<std::size_t>(layer)] == name) return layer;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return IsLayer(layer) ? LayerNames()[static_cast<std::size_t>(layer)] : std::string();
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer < 0) {
            Log::Error("[layers] no layer is named '" + std::string(name) + "'; it adds nothing to the mask");
            continue;
        }
        // With "Enemy" on layer 8, "Default" and "Enemy" give 1 | 256 = 257.
        mask |= Bit(layer);
    }
    return mask;
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
    if (!IsLayer(layer)) {
        Log::Error("[layers] cannot name layer " + std::to_string(layer) + " '" + std::string(name) +
                   "': layers are 0 to 31");
        return false;
    }
    // An empty name finds no holder, so many layers can be unnamed; giving a layer its current
    // name again also passes.
    const int holder = NameToLayer(name);
    if (holder >= 0 && holder != layer) {
        Log::Error("[layers] cannot name layer " + std::to_string(layer) + " '" + std::string(name) +
                   "': layer " + std::to_string(holder) + " has that name");
        return false;
    }
    LayerNames()[static_cast<std::size_t>(layer)] = std::string(name);
    return true;
}

void LayerMask::ResetLayerNames() { LayerNames() = EngineNames(); }

}  // namespace engine
