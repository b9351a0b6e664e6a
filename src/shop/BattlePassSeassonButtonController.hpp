#pragma once
// A season button of the battle-pass screen. Here is the season-change notice, also raised after every
// battle-pass change on the backend; the button comes with the battle-pass screen.
#include <cstdint>

#include "engine/Event.hpp"
#include "framework/Controller.hpp"

namespace zk::Zentrik {

class BattlePassSeassonButtonController : public Controller {
public:
    // The season chosen (or changed on the backend).
    static inline engine::Event<std::int32_t> OnChange;
};

}  // namespace zk::Zentrik
