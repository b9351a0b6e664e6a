#pragma once
// Surface impacts: designer records naming the effect a footstep, a jump or a landing makes on a surface.
// The kit holds them for the abilities and the foot-effects component; it plays nothing itself.
#include <memory>
#include <string>

#include "engine/Component.hpp"

namespace engine::kit {

struct SurfaceImpact {
    std::string m_Name;
};

// The character's footstep effects.
class CharacterFootEffects final : public Behaviour {
public:
    std::shared_ptr<SurfaceImpact> m_SurfaceImpact;
};

}  // namespace engine::kit
