#pragma once
// The storm's zone: a circle on the ground (m_Radius at scale 1, the x scale giving its size now) outside
// which characters take storm damage. It starts inactive; NetworkStormController places and shrinks it.
//
// When it first wakes it takes the damage of both teams in the spawner's MonsterPool (team 1, then team 0; a
// team that already has an object keeps it, with an error line), so that a damage or death whose attacker is
// no player resolves to the storm. A character (a copy of this zone's room client) that was inside and walks
// out is listed until it comes back; every 3 s, from 1 s after waking, the zone reports each listed character
// that this client runs (its own player, the bots on the master client) to the room server, once a tick, as
// a hit without an attacker. The server decides the damage.
#include <cstdint>
#include <set>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine {
class GameObject;
class Transform;
namespace rooms {
class RoomClient;
}
}  // namespace engine

namespace zk {

class CharacterManager;

// Whether the point lies, seen from above, in the circle round the zone's position whose radius is `radius`
// at scale 1 times the zone's x scale.
[[nodiscard]] bool InScaledCircle(const engine::Transform& zone, float radius, engine::Vector3 point);

class StormController : public engine::Behaviour {
public:
    static constexpr float kFirstReport = 1;
    static constexpr float kReportEvery = 3;
    static constexpr float kRefreshCharacters = 1;  // seconds between looks for new characters

    // --- Designer-set.
    float m_Radius = 30;                            // the safe circle's radius at scale 1
    engine::rooms::RoomClient* m_Client = nullptr;  // unset: RoomClient::Default()

    // --- State.
    std::vector<engine::Ref<engine::GameObject>> m_OutsideObjects;
    float shrinkTime = 1;
    engine::Vector3 finalScale{0.1f, 1, 0.1f};
    engine::Vector3 initialScale{1, 1, 1};
    float shrinkTimer = 0;
    bool m_Shrinking = false;

    void Shrink(float m_ShrinkTime, engine::Vector3 m_FinalScale);
    // Whether the point lies in the safe circle now.
    [[nodiscard]] bool Contains(engine::Vector3 point) const;
    // The storm reports sent so far (one per listed character this client runs, per tick).
    [[nodiscard]] int ReportsSent() const { return m_ReportsSent; }

protected:
    // Creation: the MonsterPool entries, the start scale, the repeating report.
    void Awake() override;
    // Every frame: the shrink step, then who is in and out.
    void Update() override;

private:
    [[nodiscard]] engine::rooms::RoomClient& Client() const;
    void Membership();
    void Report();

    std::vector<engine::Ref<CharacterManager>> m_Characters;
    std::set<std::uint64_t> m_Inside;  // instance ids of the characters inside
    float m_SinceRefresh = kRefreshCharacters;
    int m_ReportsSent = 0;
};

}  // namespace zk
