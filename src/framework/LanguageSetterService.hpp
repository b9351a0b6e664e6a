#pragma once
// Applies the stored UI language at start-up and at every loading: the stored "language" code when a locale
// has it, else the designer-set fallback.
#include "engine/localization/Locale.hpp"
#include "framework/Controller.hpp"

namespace zk {

// The stored preference holding the code of the chosen UI language (a string).
inline constexpr const char* kLanguagePreference = "language";

class LanguageSetterService : public Service {
public:
    // Designer-set.
    engine::Locale m_FallbackLocale;

    // Selects the available locale whose code is stored under "language" ("" when absent), else the fallback
    // (written to the log). The stored code is left as it is.
    void Execute();
};

// Stores "language" = the locale's code and selects it, for an available locale; an unknown one is refused
// with an error line and nothing is stored (false).
bool StoreAndSelectLanguage(const engine::Locale& locale);

}  // namespace zk
