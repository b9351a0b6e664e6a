/*
 * Keeps the flags, the stored language and the selected locale in step, at creation through Awake
 * and later through SelectLanguage. Both routes check a flag and pass its locale to
 * StoreAndSelectLanguage.
 */
#include "framework/SelectLanguageInitialService.hpp"

#include "engine/Log.hpp"
#include "engine/localization/Localization.hpp"
#include "framework/LanguageSetterService.hpp"

namespace zk {

void SelectLanguageInitialService::Awake() {
    if (!engine::Localization::SelectedLocale()) engine::Localization::SelectLocale(m_FallbackLocale);
    // Read again because the fallback may just have been selected; if there is still no locale,
    // every flag ends up unchecked.
    std::optional<engine::Locale> selected = engine::Localization::SelectedLocale();
    for (const auto& ref : m_Flags) {
        LanguageFlagController* flag = ref.Get();
        if (!flag) continue;
        if (selected && flag->Locale() == *selected) {
            flag->Select();
            StoreAndSelectLanguage(*selected);
        } else {
            flag->Unselect();
        }
    }
}

void SelectLanguageInitialService::SelectLanguage(LanguageFlagController* flag) {
    if (!flag) {
        engine::Log::Error("[localization] a language was picked without its flag");
        return;
    }
    // Tested before any flag is touched, so a refusal leaves the earlier choice checked.
    if (!engine::Localization::GetLocale(flag->Locale().code)) {
        engine::Log::Error("[localization] language '" + flag->Locale().code + "' is not available: nothing changed");
        return;
    }
    for (const auto& ref : m_Flags)
        if (LanguageFlagController* other = ref.Get()) other->Unselect();
    // Comes after the loop, which also unchecks this flag when it is listed.
    flag->Select();
    StoreAndSelectLanguage(flag->Locale());
}

}  // namespace zk
