#pragma once
// The nickname change of the account actions. Here is its class-wide notice, on which the profile is reloaded;
// the service comes with the lobby screens.
#include "engine/Event.hpp"
#include "framework/Controller.hpp"

namespace zk {

class ChangeNicknameService : public Service {
public:
    static inline engine::Event<> OnNicknameChanged;
};

}  // namespace zk
