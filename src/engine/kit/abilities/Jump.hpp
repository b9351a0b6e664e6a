#pragma once
// Jump: from the ground, adds m_Force metres per second along the character's up (over m_Frames fixed
// steps). Starts on "Jump" (ButtonDown) by default and stops itself when the character lands again (or
// when it never left the ground within a quarter of a second).
#include <memory>

#include "engine/kit/Ability.hpp"
#include "engine/kit/SurfaceImpact.hpp"

namespace engine::kit {

class Jump : public Ability {
public:
    Jump();

    float m_Force = 6;
    int m_Frames = 1;
    std::shared_ptr<SurfaceImpact> m_JumpSurfaceImpact;

    bool CanStartAbility() override;
    void AbilityStarted() override;
    void Update() override;

private:
    bool m_LeftGround = false;
};

}  // namespace engine::kit
