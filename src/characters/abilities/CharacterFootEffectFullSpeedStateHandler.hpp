#pragma once
// Follows the kit's sprint: while it runs the kit state "FullSpeedCharacterFoot" is on for this object.
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"

namespace zk {

inline constexpr const char* kFullSpeedCharacterFootState = "FullSpeedCharacterFoot";

class CharacterFootEffectFullSpeedStateHandler : public engine::Behaviour {
protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventToken m_Token = 0;
};

}  // namespace zk
