#pragma once
// Fall: runs while the character is in the air and not rising (starts and stops Automatic by default) and
// ends when it lands. HighFall is a fall that only starts with no solid ground within m_MinFallHeight below.
#include <memory>

#include "engine/kit/Ability.hpp"
#include "engine/kit/SurfaceImpact.hpp"

namespace engine::kit {

class Fall : public Ability {
public:
    Fall();

    std::shared_ptr<SurfaceImpact> m_LandSurfaceImpact;

    bool CanStartAbility() override;
    bool CanStopAbility() override;
};

class HighFall : public Fall {
public:
    float m_MinFallHeight = 4;

    bool CanStartAbility() override;
};

}  // namespace engine::kit
