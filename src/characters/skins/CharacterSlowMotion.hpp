#pragma once
// Slows the character down when the room server announces the end of the match (MatchEnded, 107): from then
// on, each frame, its locomotion's time scale is 1 - 0.75 x t, t = the time since this component started over
// `duration`, clamped to 0..1. A character older than `duration` drops to 0.25 at once. Main thread only.
#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "framework/Core.hpp"

namespace engine::kit {
class CharacterLocomotion;
}  // namespace engine::kit

namespace zk {

class CharacterSlowMotion : public Core {
public:
    // Designer-set.
    engine::Ref<engine::kit::CharacterLocomotion> m_Locomotion;  // found on the object when left empty
    float duration = 2.5f;
    // State.
    double lerpStartTime = 0;
    float currentValue = 1;
    bool m_MatchEnded = false;

protected:
    // Creation, once: finds the locomotion and registers for MatchEnded.
    void Awake() override;
    // Before the first update: the start time.
    void Start() override;
    // Every frame once the match ended: the time scale.
    void Update() override;
    // Destruction: unregisters.
    void OnDestroy() override;

private:
    void OnMatchEnded(const engine::rooms::RoomArray& payload);
};

}  // namespace zk
