/*
 * Keeps one storm zone in step on every client. The master client turns each room event into local
 * calls to StartStorm and ShrinkStorm, repeats them to the others as remote calls, then writes the
 * result to the room's properties. Awake wires the event and the calls, and Start replays the
 * stored storm through CatchUp for a client that missed them. The paths share m_Started, which
 * tells whether the zone is placed, and m_Steps, the count that the property carries.
 */
#include "match/world/NetworkStormController.hpp"

#include <cmath>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/device/Random.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/world/StormController.hpp"

namespace zk {

namespace {
constexpr const char* kArea = "[match] the storm: ";
}

void NetworkStormController::Awake() {
    NetworkEventHandler::Register(StormStarted::EvCode,
                                  RoomEventCallback(this, &NetworkStormController::OnStormStarted));
    engine::rooms::NetworkView* view = m_NetworkView.Get();
    if (!view) {
        engine::Log::Error(std::string(kArea) + "no network view; the storm is not mirrored");
        return;
    }
    view->AddRpc(kStartedRpc, *this,
                 [this](const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info) {
                     const engine::Vector3* centre = args.size() == 1 ? args[0].Get<engine::Vector3>() : nullptr;
                     if (!FromMaster(info.sender)) return;
                     if (!centre) {
                         engine::Log::Error(std::string(kArea) + kStartedRpc + " without a centre; ignored");
                         return;
                     }
                     StartStorm(*centre);
                 });
    view->AddRpc(kShrinkRpc, *this,
                 [this](const engine::rooms::RoomArray& /*args*/, const engine::rooms::NetworkMessageInfo& info) {
                     if (!FromMaster(info.sender)) return;
                     ShrinkStorm();
                     ++m_Steps;
                 });
}

void NetworkStormController::Start() {
    // Without a view or a current room there is nothing to read, and the zone waits for the remote
    // calls.
    if (engine::rooms::NetworkView* view = m_NetworkView.Get())
        if (const engine::rooms::Room* room = view->Client().CurrentRoom()) CatchUp(room->customProperties);
}

void NetworkStormController::OnDestroy() {
    // Names the same object and method pair as Awake did, so that the event stops reaching a
    // component that is going away.
    NetworkEventHandler::Unregister(StormStarted::EvCode,
                                    RoomEventCallback(this, &NetworkStormController::OnStormStarted));
}

// The sender must be the actor that controls this view. Without a view, no sender is accepted.
bool NetworkStormController::FromMaster(int sender) const {
    const engine::rooms::NetworkView* view = m_NetworkView.Get();
    if (view && sender == view->ControllerActorNr()) return true;
    engine::Log::Error(std::string(kArea) + "a storm call from actor " + std::to_string(sender) +
                       ", not the master client; ignored");
    return false;
}

void NetworkStormController::OnStormStarted(const engine::rooms::RoomArray& /*data*/) {
    engine::rooms::NetworkView* view = m_NetworkView.Get();
    if (!view || !view->Client().IsMasterClient()) return;
    // The first event runs this block and the next one, so both calls go out and m_Steps becomes
    // 1. Later events run only the next block.
    if (!m_Started) {
        const engine::Ref<engine::Transform>* point = engine::Random::Element(m_StartPoints);
        if (!point || !*point) return;  // nowhere to place it
        const engine::Vector3 centre = (*point)->Position();
        StartStorm(centre);
        view->RPC(kStartedRpc, engine::rooms::RpcTarget::Others, centre);
    }
    if (m_Started) {
        ShrinkStorm();
        ++m_Steps;
        view->RPC(kShrinkRpc, engine::rooms::RpcTarget::Others);
    }
    const engine::Vector3 centre = m_StormController ? m_StormController->GetTransform().Position() : engine::Vector3{};
    view->Client().SetRoomProperties(
        {{kStormProperty, engine::rooms::RoomValue{engine::rooms::RoomArray{
                              engine::rooms::RoomValue{centre.x}, engine::rooms::RoomValue{centre.z},
                              engine::rooms::RoomValue{static_cast<std::int32_t>(m_Steps)}}}}});
}

// Only x and z of the point count: the zone keeps its own height, which is why CatchUp can pass 0
// for y. StartStorm already begins one shrink, and m_Started stays false when there is no zone.
void NetworkStormController::StartStorm(engine::Vector3 m_Point) {
    StormController* zone = m_StormController.Get();
    if (!zone) return;
    engine::Transform& transform = zone->GetTransform();
    transform.SetPosition({m_Point.x, transform.Position().y, m_Point.z});
    zone->GetGameObject().SetActive(true);
    ShrinkStorm();
    m_Started = true;
}

void NetworkStormController::ShrinkStorm() {
    StormController* zone = m_StormController.Get();
    if (!zone) return;
    // The target is a share of the scale at this moment, so steps compound: 100 heads for 75, and
    // a step begun at 75 heads for 56.25.
    const engine::Vector3 s = zone->GetTransform().LocalScale();
    zone->Shrink(kShrinkSeconds, {kShrinkFactor * s.x, s.y, kShrinkFactor * s.x});
}

void NetworkStormController::CatchUp(const engine::rooms::RoomMap& properties) {
    auto it = properties.find(kStormProperty);
    // A start call that came first has already placed the zone; replaying the property on top
    // would shrink it twice.
    if (m_Started || it == properties.end()) return;
    const engine::rooms::RoomArray* storm = it->second.Get<engine::rooms::RoomArray>();
    const float* x = storm && storm->size() == 3 ? (*storm)[0].Get<float>() : nullptr;
    const float* z = storm && storm->size() == 3 ? (*storm)[1].Get<float>() : nullptr;
    const std::int32_t* steps = storm && storm->size() == 3 ? (*storm)[2].Get<std::int32_t>() : nullptr;
    if (!x || !z || !steps || *steps < 1 || *steps > 1000 || !std::isfinite(*x) || !std::isfinite(*z)) {
        engine::Log::Error(std::string(kArea) + "the room's \"storm\" is not [x, z, steps]; the zone waits");
        return;
    }
    StormController* zone = m_StormController.Get();
    if (!zone) return;
    // The steps that have run out, at once; the last one from its start.
    engine::Transform& transform = zone->GetTransform();
    const engine::Vector3 s = transform.LocalScale();
    // The scale must be set before StartStorm, whose shrink reads it. With 3 steps, 0.75 squared
    // gives 0.5625 of the full size at once, and StartStorm then heads for about 0.42.
    const float done = std::pow(kShrinkFactor, static_cast<float>(*steps - 1));
    transform.SetLocalScale({s.x * done, s.y, s.z * done});
    StartStorm({*x, 0, *z});
    // Taken over so that this client carries on the count if it later becomes the master.
    m_Steps = *steps;
}

}  // namespace zk
