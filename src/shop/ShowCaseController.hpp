#pragma once
// The showcase's sequence widget, which plays the item cards, then the heroes, of a ShowCase. Here is its end
// notice, which the purchases and the battle-pass claims wait for; the sequence comes with the showcase screens.
#include "engine/Event.hpp"
#include "framework/Controller.hpp"

namespace zk::Zentrik {

class ShowCaseController : public Controller {
public:
    // Once per showcase, when its last step has ended (never for an empty showcase).
    static inline engine::Event<> OnShowCaseEnded;
};

}  // namespace zk::Zentrik
