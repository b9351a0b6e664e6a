#pragma once
// The first-run choices (language and region in "Initial") are done: the first scene goes to "Auth" from
// now on. Bound to an action of the "Initial" scene.
#include "framework/Controller.hpp"

namespace zk {

// Bool preference (the int 1 once set): the first-run choices have been made.
inline constexpr const char* kHasInitialPreference = "has_initial";

class InitialService : public Service {
public:
    // Stores "has_initial" as true.
    void FinishInitial();
};

}  // namespace zk
