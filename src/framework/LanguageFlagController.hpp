#pragma once
// One offered language on the first-run language screen: its locale and a check mark.
#include "engine/GameObject.hpp"
#include "engine/localization/Locale.hpp"
#include "framework/Controller.hpp"

namespace zk {

class LanguageFlagController : public Controller {
public:
    // Designer-set.
    engine::Locale m_Locale;
    engine::Ref<engine::GameObject> m_IconCheck;

    [[nodiscard]] const engine::Locale& Locale() const { return m_Locale; }
    // Shows / hides the check mark.
    void Select();
    void Unselect();
};

}  // namespace zk
