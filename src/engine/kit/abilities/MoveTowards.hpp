#pragma once
// Move towards: drives the character to a point (or along a list of points), turning it to face where it
// goes, and at the end turns it to the given rotation; then it stops itself. The locomotion's input
// vector is written each frame while it runs (and zeroed when it stops). Started by code only.
#include <vector>

#include "engine/Math.hpp"
#include "engine/kit/Ability.hpp"

namespace engine::kit {

class MoveTowards : public Ability {
public:
    float m_ArrivedDistance = 0.1f;  // metres across the up axis
    float m_ArrivedAngle = 5;        // degrees
    float m_RotationSpeed = 720;     // degrees per second
    float m_InputMultiplier = 1;

    // Starts the move (or changes its target while it runs). A non-finite point or rotation is an error
    // line; false when not started.
    bool MoveTowardsLocation(Vector3 position, Quaternion rotation);
    // The same through each point in turn, ending facing along the last leg.
    bool MoveAlongPath(const std::vector<Vector3>& points);
    // The last move reached its end (true before any move).
    [[nodiscard]] bool HasArrived() const { return m_Arrived; }

    bool CanStartAbility() override;
    void AbilityStarted() override;
    void Update() override;
    void AbilityStopped(bool force) override;

private:
    bool Begin(std::vector<Vector3> points, Quaternion rotation, bool faceLastLeg);
    void Steer();

    std::vector<Vector3> m_Points;
    std::size_t m_Next = 0;
    Quaternion m_Rotation;
    bool m_Arrived = true;
};

}  // namespace engine::kit
