#pragma once
// The older storm zone: it shrinks by itself and reports each character's leaving and coming back with the
// older room events OutsideStormEvent (109) and InsideStormEvent (110); the room server damages a character
// reported outside until it is reported inside again.
//
// From 5 s after creation, every 0.05 s, the x and z scale drop by decreaseSpeed x 0.1 until the x scale is
// maxDecreased or less. The safe area is a circle of m_Radius times the x scale. Each frame the zone looks at
// this client's copies of the characters, bots first: only the client that runs a character (its own player,
// the bots on the master client) reports it, once per leaving and once per coming back, with its user id.
#include <cstdint>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine::rooms {
class RoomClient;
}

namespace zk {

class CharacterManager;

class StormManager : public engine::Behaviour {
public:
    static constexpr float kFirstDecrease = 5;
    static constexpr float kDecreaseEvery = 0.05f;
    static constexpr float kDecreaseStep = 0.1f;

    // --- Designer-set.
    float maxDecreased = 10;
    float decreaseSpeed = 1;
    float m_Radius = 1;                             // the safe circle's radius at scale 1
    engine::rooms::RoomClient* m_Client = nullptr;  // unset: RoomClient::Default()

    // --- State: instance ids of the characters inside, and of those reported outside.
    std::vector<std::uint64_t> objectsInside;
    std::vector<std::uint64_t> objectsDebuffed;

    [[nodiscard]] bool Contains(engine::Vector3 point) const;
    [[nodiscard]] bool Decreasing() const { return m_Decrease != 0; }

protected:
    // Creation: the shrinking starts 5 s later.
    void Awake() override;
    // Every frame: who is in and out, and the reports.
    void Update() override;

private:
    void Decrease();
    void Look(CharacterManager& manager);

    engine::InvokeId m_Decrease = 0;
};

}  // namespace zk
