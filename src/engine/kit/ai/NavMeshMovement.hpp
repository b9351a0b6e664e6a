#pragma once
// The movement task of the kit's AI add-on: a behaviour-tree action that walks the bot to a destination
// over the navigation mesh, through the character's move-towards ability (which must be in its ability
// list). With m_ChangeSpeed the character's speed-change ability runs while it moves. Game tasks derive
// from it, call its OnStart / OnEnd, and ask SetDestination and HasArrived.
#include <cstdint>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/ai/TreeTask.hpp"
#include "engine/nav/NavMesh.hpp"

namespace engine::kit {

class CharacterLocomotion;

class NavMeshMovement : public ai::Action {
public:
    NavMeshMovement();
    ~NavMeshMovement() override;
    NavMeshMovement(const NavMeshMovement&) = delete;
    NavMeshMovement& operator=(const NavMeshMovement&) = delete;

    bool m_ChangeSpeed = false;

    // Finds the character's locomotion (on the tree's object or above it); starts the speed change.
    void OnStart() override;
    // Stops the move (when it is still this task's) and the speed change.
    void OnEnd() override;
    // Walks to the target along a path over all areas; false (the move stopped) when there is none.
    bool SetDestination(Vector3 target);
    // The last destination has been reached.
    [[nodiscard]] bool HasArrived() const;
    // Stops the walk this task gave the character; a walk another movement task gave it since is left alone.
    void Stop();

protected:
    [[nodiscard]] CharacterLocomotion* Locomotion() const { return m_Locomotion.Get(); }

private:
    Ref<CharacterLocomotion> m_Locomotion;
    NavMeshPath m_Path;
    bool m_HasDestination = false;
    std::uint64_t m_Serial;
};

}  // namespace engine::kit
