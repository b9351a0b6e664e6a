#pragma once
// The ears of the scene (on a camera, usually): headless nothing is heard, so it is its enabled state and
// the listener sources would be heard by. One should be enabled at a time; Current() is the first
// enabled one, in the order they were enabled. Main thread only.
#include "engine/Component.hpp"

namespace engine {

class AudioListener final : public Behaviour {
public:
    // The first enabled listener on an active object; nullptr when there is none.
    [[nodiscard]] static AudioListener* Current();
    // How many listeners are enabled now (a scene with two hears double).
    [[nodiscard]] static int EnabledCount();

protected:
    // When enabled and active: joins the listeners; a second one gets a warning.
    void OnEnable() override;
    // When disabled, deactivated or destroyed: leaves them.
    void OnDisable() override;
};

}  // namespace engine
