/*
 * Chooses the UI locale from the stored preference and writes that preference, checking in both
 * cases that the locale is available.
 */
#include "framework/LanguageSetterService.hpp"

#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/localization/Localization.hpp"

namespace zk {

void LanguageSetterService::Execute() {
    std::string code = engine::Preferences::GetString(kLanguagePreference, "");
    if (engine::Localization::GetLocale(code)) {
        engine::Localization::SelectLocale(code);
        return;
    }
    // The fallback is not stored, so the saved code is tried again on the next call and wins once
    // a locale has it.
    engine::Log::Info("[localization] stored language '" + code + "' is not available: fallback '" +
                      m_FallbackLocale.code + "'");
    engine::Localization::SelectLocale(m_FallbackLocale);
}

bool StoreAndSelectLanguage(const engine::Locale& locale) {
    // Storing a code no locale has would make every later start fall back; refuse it instead.
    if (!engine::Localization::GetLocale(locale.code)) {
        engine::Log::Error("[localization] language '" + locale.code + "' is not available: nothing stored");
        return false;
    }
    // Stored before selecting: if SelectLocale reports false, the code is kept and Execute tries
    // it next time.
    engine::Preferences::SetString(kLanguagePreference, locale.code);
    return engine::Localization::SelectLocale(locale);
}

}  // namespace zk
