#pragma once
// A designer-placed spawn point: its side, its pose (its own transform) and whether it is free. A plain
// point changes only its own flag; NetworkSpawn tells the other clients too. The calls are virtual, so a
// networked point held as a Spawn still behaves as one.
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "match/spawn/SpawnTeam.hpp"

namespace zk {

class Spawn : public engine::Behaviour {
public:
    // Designer-set.
    SpawnTeam m_SpawnTeam = SpawnTeam::NO_TEAM;

    virtual void SetUnavailable() { m_Available = false; }
    virtual void SetAvailable() { m_Available = true; }
    [[nodiscard]] bool IsAvailable() const { return m_Available; }
    // The spawn pose; the point's own transform (also before its creation step has run).
    [[nodiscard]] engine::Transform& Transform() const { return m_Transform ? *m_Transform : GetTransform(); }

protected:
    // When the object is first active: caches the point's transform.
    void Awake() override;

    engine::Ref<engine::Transform> m_Transform;
    bool m_Available = true;
};

}  // namespace zk
