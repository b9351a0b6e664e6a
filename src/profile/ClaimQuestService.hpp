#pragma once
// The quest screen's claim. Here is its class-wide notice (the quest list and the profile reload); the service
// comes with the quest screen.
#include "engine/Event.hpp"
#include "framework/Controller.hpp"

namespace zk {

class ClaimQuestService : public Service {
public:
    static inline engine::Event<> OnQuestClaimed;
};

}  // namespace zk
