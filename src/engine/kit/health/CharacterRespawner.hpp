#pragma once
// The character's respawner: puts the character back at a pose and announces it with "OnRespawn" on the
// character's object. The first placement counts as a respawn too: unless something respawned the character
// before its first frame, the respawner announces it then, so every listener of the template hears one
// "OnRespawn" when the character enters the world.
//
// Movement belongs to the locomotion, which this layer does not know: components of the object that implement
// IRespawnHandler are told the new pose first (to drop their speed and pushes), then "OnRespawn" is raised.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine::kit {

// A component on the respawned object that must reset itself to the new pose before anyone hears "OnRespawn".
class IRespawnHandler {
public:
    virtual ~IRespawnHandler() = default;
    virtual void OnRespawnPlacement(Vector3 position, Quaternion rotation) = 0;
};

class CharacterRespawner : public Behaviour {
public:
    // Back at the pose the object had when the respawner was created.
    void Respawn();
    // At this pose. Without transformChange the object stays where it is (the handlers are told its current
    // pose). A non-finite pose is an error line naming the object, and nothing happens.
    void Respawn(Vector3 position, Quaternion rotation, bool transformChange = true);

    [[nodiscard]] Vector3 StartPosition() const { return m_StartPosition; }
    [[nodiscard]] Quaternion StartRotation() const { return m_StartRotation; }
    // How many times "OnRespawn" was raised, the first placement included.
    [[nodiscard]] int RespawnCount() const { return m_RespawnCount; }

protected:
    // Creation, once, when the object is first active: remembers the start pose.
    void Awake() override;
    // Before the object's first frame: announces the first placement unless a respawn came first.
    void Start() override;

private:
    void Announce(Vector3 position, Quaternion rotation);

    Vector3 m_StartPosition;
    Quaternion m_StartRotation;
    int m_RespawnCount = 0;
};

}  // namespace engine::kit
