#pragma once
// A lobby counter's prize collector, which flies the pooled prizes of its item id into the counter. Here is its
// notice, on which the profile is reloaded; the collector comes with the lobby screens.
#include <cstdint>

#include "engine/Event.hpp"
#include "framework/Controller.hpp"

namespace zk::Zentrik {

class CollectorController : public Controller {
public:
    // The collector's prizes reached their counter: the prize (item) id.
    static inline engine::Event<std::int32_t> OnPrizeCollected;
};

}  // namespace zk::Zentrik
