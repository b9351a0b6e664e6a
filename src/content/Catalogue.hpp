#pragma once
// The addressable catalogue of the default run: the labels the Loading scene sizes and downloads
// ("default", "scenes", "maps"), each with a small placeholder entry until the real content joins it.
#include <cstdint>

namespace content {

inline constexpr const char* kDefaultLabel = "default";
inline constexpr const char* kScenesLabel = "scenes";
inline constexpr const char* kMapsLabel = "maps";

// Keys of the placeholders.
inline constexpr const char* kLoadingBarAtlasKey = "UI/LoadingBar";
inline constexpr const char* kPlaceholderMapKey = "Maps/Placeholder";

// Registers the catalogue with the asset system (replacing any earlier one; safe to call again).
void RegisterCatalogue();

}  // namespace content
