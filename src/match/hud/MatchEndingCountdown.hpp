#pragma once
// The match's end countdown on the HUD: a container with the remaining seconds in m_CountText.
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

class MatchEndingCountdown : public Core {
public:
    // Designer-set.
    engine::Ref<engine::GameObject> m_Container;
    engine::Ref<engine::Text> m_CountText;

    // Shows the container when it is hidden.
    void Initialize();
    void SetText(const std::string& text);
    // Hides the container.
    void Finish();
    [[nodiscard]] bool IsShown() const;
};

}  // namespace zk
