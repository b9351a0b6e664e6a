/*
 * Hands the engine two languages and one string table per language, splitting the rows of UiTexts
 * into a list of keys and texts for each locale.
 */
#include "content/localization/RegisterLocalization.hpp"

#include <string>
#include <utility>
#include <vector>

#include "content/localization/UiTable.hpp"
#include "engine/localization/Localization.hpp"

namespace content {

engine::Locale EnglishLocale() { return {"en", "English"}; }
engine::Locale SpanishLocale() { return {"es", "Español"}; }
engine::Locale FallbackLocale() { return EnglishLocale(); }

void RegisterLocalization() {
    engine::Localization::AddLocale(EnglishLocale());
    engine::Localization::AddLocale(SpanishLocale());
    std::vector<std::pair<std::string, std::string>> en;
    std::vector<std::pair<std::string, std::string>> es;
    // Both lists are filled from the same row, so a key cannot exist in one language and be absent
    // from the other.
    for (const UiText& text : UiTexts()) {
        en.emplace_back(text.key, text.en);
        es.emplace_back(text.key, text.es);
    }
    engine::Localization::AddTable("UI", EnglishLocale().code, en);
    engine::Localization::AddTable("UI", SpanishLocale().code, es);
}

}  // namespace content
