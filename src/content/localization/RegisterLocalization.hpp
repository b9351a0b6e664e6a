#pragma once
// The game's locales and string tables, registered with the engine's localisation.
#include "engine/localization/Locale.hpp"

namespace content {

// The offered UI languages.
engine::Locale EnglishLocale();
engine::Locale SpanishLocale();
// The language used when the stored one is missing or unknown.
engine::Locale FallbackLocale();

// Registers the locales ("en", "es") and the table "UI" of each; safe to call again (it replaces them).
void RegisterLocalization();

}  // namespace content
