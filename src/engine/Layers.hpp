#pragma once
// Layers: every game object is on one of 32 layers (0-31), which the collision world, cameras and game code
// test against masks. A mask is a plain int whose bit i stands for layer i; -1 is every layer. Layers have
// names, registered once at start-up from a designer table (the engine names only layer 0, "Default").
// Main thread only, like the rest of the object model.
//
//   int shootable = LayerMask::GetMask("Default", "Enemy");
//   if (LayerMask::Contains(shootable, hit.GetGameObject().Layer())) ...
//   object.SetLayerRecursively(LayerMask::NameToLayer("Invisible"));   // -1 (unknown) is refused with an error line
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    static constexpr int kLayerCount = 32;
    static constexpr int Everything = -1;
    static constexpr int Nothing = 0;

    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}  // NOLINT(google-explicit-constructor)
    constexpr operator int() const { return value; }  // NOLINT(google-explicit-constructor)
    [[nodiscard]] constexpr bool Contains(int layer) const { return Contains(value, layer); }

    [[nodiscard]] static constexpr bool IsLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
    // The mask of one layer; 0 for a number outside 0-31.
    [[nodiscard]] static constexpr int Bit(int layer) { return IsLayer(layer) ? static_cast<int>(1u << layer) : 0; }
    [[nodiscard]] static constexpr bool Contains(int mask, int layer) { return (mask & Bit(layer)) != 0; }

    // The layer of that name, or -1 when no layer has it.
    [[nodiscard]] static int NameToLayer(std::string_view name);
    // The layer's name; empty when it has none or the number is outside 0-31.
    [[nodiscard]] static std::string LayerToName(int layer);
    // The mask of the named layers. A name no layer has is an error line and adds nothing.
    [[nodiscard]] static int GetMask(std::initializer_list<std::string_view> names);
    template <typename... Names>
    [[nodiscard]] static int GetMask(const Names&... names) {
        return GetMask({std::string_view(names)...});
    }

    // Names a layer (an empty name takes its name away). A number outside 0-31, or a name another layer has,
    // is an error line and changes nothing. Content registers its table at start-up; tests their own.
    static bool SetLayerName(int layer, std::string_view name);
    // Back to the engine's own names only ("Default" for layer 0).
    static void ResetLayerNames();
};

}  // namespace engine
