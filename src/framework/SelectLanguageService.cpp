/*
 * Hands the chosen locale straight to StoreAndSelectLanguage and adds no check.
 */
#include "framework/SelectLanguageService.hpp"

#include "framework/LanguageSetterService.hpp"

namespace zk {

void SelectLanguageService::SelectLanguage(const engine::Locale& locale) { StoreAndSelectLanguage(locale); }

}  // namespace zk
