#pragma once
// The start countdown on the match HUD: a container with the count text and the start text.
//   Initialize()  shows the container, count text on and start text off, when the container is hidden
//   SetText(t)    the count text
//   Toggle()      count text off, start text on
//   Finish()      hides the container
#include <string>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

class MatchStartCountdown : public engine::Behaviour {
public:
    // Designer-set.
    engine::Ref<engine::GameObject> m_Container;
    engine::Ref<engine::Text> m_CountText;
    engine::Ref<engine::Text> m_StartText;

    void Initialize();
    void SetText(const std::string& text);
    void Toggle();
    void Finish();
};

}  // namespace zk
