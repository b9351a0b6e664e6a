#pragma once
// The addressable catalogue of the default run: the labels the Loading scene sizes and downloads
// ("default", "scenes", "maps"): the loading bar's sprites and the lobby display models of the characters,
// the scenes after Loading ("Main", "Teaser", "Heros"), and a placeholder map until the maps come.
#include <cstdint>

namespace content {

inline constexpr const char* kDefaultLabel = "default";
inline constexpr const char* kScenesLabel = "scenes";
inline constexpr const char* kMapsLabel = "maps";

// Keys of the placeholders.
inline constexpr const char* kLoadingBarAtlasKey = "UI/LoadingBar";
inline constexpr const char* kPlaceholderMapKey = "Maps/Placeholder";
// The loading bar's fill sprites (sprite ids of the "UI/LoadingBar" atlas).
inline constexpr const char* kLoadingBarLoadingSprite = "ui/loading_bar/loading";
inline constexpr const char* kLoadingBarDownloadingSprite = "ui/loading_bar/downloading";
inline constexpr const char* kLoadingBarErrorSprite = "ui/loading_bar/download_error";

// Registers the catalogue with the asset system (replacing any earlier one; safe to call again).
void RegisterCatalogue();

}  // namespace content
