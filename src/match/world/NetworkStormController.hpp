#pragma once
// The storm's networked side. The room server announces each storm step with StormStarted (123), to the
// master client: the first places the zone at a random start point and shrinks it, each later one shrinks it
// again. The master mirrors both to the other clients ("OnStormStartedRPC"(centre), "OnStormShrinkRPC"(),
// accepted only from the master client) and keeps the storm in the room's properties ("storm": [centre x,
// centre z, shrink steps]), from which a client that joins later, or whose map loads after the calls went
// by, places its zone where the others have it.
//
// A step: the zone heads for 75 % of its horizontal scale now, over 45 s.
#include <cstdint>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine {
class Transform;
namespace rooms {
class NetworkView;
class RoomClient;
}  // namespace rooms
}  // namespace engine

namespace zk {

class StormController;

class NetworkStormController : public engine::Behaviour {
public:
    static constexpr const char* kStartedRpc = "OnStormStartedRPC";
    static constexpr const char* kShrinkRpc = "OnStormShrinkRPC";
    static constexpr const char* kStormProperty = "storm";
    static constexpr float kShrinkSeconds = 45;
    static constexpr float kShrinkFactor = 0.75f;

    // --- Designer-set.
    std::vector<engine::Ref<engine::Transform>> m_StartPoints;
    engine::Ref<StormController> m_StormController;
    engine::Ref<engine::rooms::NetworkView> m_NetworkView;

    // --- State.
    bool m_Started = false;
    int m_Steps = 0;  // storm steps (StormStarted events) this client has followed

    void StartStorm(engine::Vector3 m_Point);
    void ShrinkStorm();
    // The room event's handler (the payload is not read).
    void OnStormStarted(const engine::rooms::RoomArray& data);

protected:
    // Creation: the room event and the two remote calls.
    void Awake() override;
    // Before the first frame: a storm the room already has.
    void Start() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    void CatchUp(const engine::rooms::RoomMap& properties);
    [[nodiscard]] bool FromMaster(int sender) const;
};

}  // namespace zk
