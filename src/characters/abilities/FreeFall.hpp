#pragma once
// Free fall: the long fall of a character released high above the map. It starts only with no solid ground
// within m_FallHeight below (and then puts every item away); while it runs the ordinary fall cannot start,
// the animator state follows the height (0 falling, 1 flying high, 2 close to the ground), a player's camera
// looks down from above and behind, and it ends by itself once the ground is within 1 unit.
#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/Ability.hpp"

namespace engine::kit {
class CameraController;
}

namespace zk {

class FreeFall : public engine::kit::Ability {
public:
    bool m_IsBot = false;
    float m_FallHeight = 500;
    float m_FallFly = 1000;
    float m_FallIdleHeight = 250;

    [[nodiscard]] int StateIndex() const { return m_StateIndex; }
    [[nodiscard]] bool Ended() const { return m_Ended; }

    [[nodiscard]] int AbilityIntData() const override { return m_StateIndex; }
    void Awake() override;
    bool CanStartAbility() override;
    bool ShouldBlockAbilityStart(engine::kit::Ability& startingAbility) override;
    void Update() override;
    void UpdateAnimator() override;
    bool CanStopAbility() override { return m_Ended; }
    void AbilityStopped(bool force) override;
    void OnDestroy() override;

private:
    // The distance to the ground below, within the length; false when there is none.
    bool GroundBelow(float length, float& distance) const;
    void SetCameraView(engine::Vector3 forwardAxis, engine::Vector3 anchorOffset) const;

    bool m_Ended = false;
    int m_StateIndex = 0;
    engine::Ref<engine::kit::CameraController> m_Camera;
    engine::EventToken m_CameraToken = 0;
};

}  // namespace zk
