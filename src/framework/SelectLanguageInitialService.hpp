#pragma once
// The first-run language screen of "Initial": one flag per offered language. When created it checks the flag
// of the selected locale (or of the fallback) and stores that code at once.
#include <vector>

#include "engine/localization/Locale.hpp"
#include "framework/Controller.hpp"
#include "framework/LanguageFlagController.hpp"

namespace zk {

class SelectLanguageInitialService : public Service {
public:
    // Designer-set.
    std::vector<engine::Ref<LanguageFlagController>> m_Flags;
    engine::Locale m_FallbackLocale;

    // A flag's button: checks only this flag, stores its code and selects its locale. A flag whose locale is not
    // available (or no flag) is refused with an error line and nothing changes.
    void SelectLanguage(LanguageFlagController* flag);

protected:
    // Once, when created: selects the fallback when nothing is selected, then checks the selected locale's flag.
    void Awake() override;
};

}  // namespace zk
