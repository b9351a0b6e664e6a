#pragma once
// The lobby's single box opener: every place that hands the player a box opens it through the live instance.
// Here are the instance and the opening's announcement, which the refreshers hear; the opening itself comes with
// the lobby screens.
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "framework/Controller.hpp"

namespace zk {

class OpenBoxService : public Service {
public:
    // The live service of the lobby scene, or none.
    static inline engine::Ref<OpenBoxService> Instance;
    // Once per successful opening, right after the box is shown (the profile, wallet and hero refreshers reload).
    static inline engine::Event<> OnBoxOpened;

protected:
    // Before the first update: becomes the instance unless a live one exists, else destroys its own object.
    void Start() override;
};

}  // namespace zk
