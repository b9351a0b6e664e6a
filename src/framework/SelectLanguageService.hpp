#pragma once
// A plain language selection for a screen's button.
#include "engine/localization/Locale.hpp"
#include "framework/Controller.hpp"

namespace zk {

class SelectLanguageService : public Service {
public:
    // Stores "language" = the locale's code and selects the locale (an unknown locale: an error line, nothing).
    void SelectLanguage(const engine::Locale& locale);
};

}  // namespace zk
