#pragma once
// The showcase's hero stage. Here are its class-wide notices (the hero refresher hears the end of a stage); the
// stage itself comes with the showcase screens.
#include "engine/Event.hpp"
#include "framework/Controller.hpp"

namespace zk::Zentrik {

class HeroShowcaseController : public Controller {
public:
    // The stage has presented its last hero.
    static inline engine::Event<> OnPoolEnded;
    // The stage moved on to its next hero.
    static inline engine::Event<> OnNext;
};

}  // namespace zk::Zentrik
