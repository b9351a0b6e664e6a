#pragma once
// The lobby's profile service. Here is its class-wide notice, on which the trophy road and the roulette's advert
// road load; the service comes with the lobby screens.
#include "engine/Event.hpp"
#include "framework/Controller.hpp"
#include "profile/Profile.hpp"

namespace zk {

class ProfileService : public Service {
public:
    // After every completed profile initialisation, once all its widgets are filled.
    static inline engine::Event<const ProfilePtr&> OnProfileLoaded;
};

}  // namespace zk
