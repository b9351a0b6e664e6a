/*
 * Sends room events to the server logic actor or to a receiver group. The two free functions
 * differ only in the options they fill in and share Raise; the NetworkEvent methods feed them the
 * event's own code and data. An event that can't be sent is logged and reported as false, with no
 * retry here.
 */
#include "match/NetworkEvent.hpp"

#include <string>
#include <utility>

#include "engine/Log.hpp"

namespace zk {

using engine::rooms::RaiseEventOptions;
using engine::rooms::RoomArray;
using engine::rooms::RoomClient;
using engine::rooms::RoomValue;

namespace {

bool Raise(RoomClient& client, std::uint8_t code, RoomArray payload, const RaiseEventOptions& options) {
    // The payload is moved into the call, so it can't be raised again from here after a refusal.
    if (client.RaiseEvent(code, RoomValue{std::move(payload)}, options)) return true;
    engine::Log::Warning("[match] room event " + std::to_string(code) + " not sent (room client " +
                         engine::rooms::ClientStateName(client.State()) + ")");
    return false;
}

}  // namespace

bool RaiseToServerLogic(RoomClient& client, std::uint8_t code, RoomArray payload) {
    RaiseEventOptions options;
    options.targetActors = {engine::rooms::kServerLogicActor};
    return Raise(client, code, std::move(payload), options);
}

bool RaiseToGroup(RoomClient& client, std::uint8_t code, RoomArray payload, engine::rooms::ReceiverGroup receivers) {
    RaiseEventOptions options;
    options.receivers = receivers;
    return Raise(client, code, std::move(payload), options);
}

bool NetworkEvent::SendToServer(RoomClient& client) const {
    return RaiseToServerLogic(client, EventCode(), EventData());
}

bool NetworkEvent::Send(engine::rooms::ReceiverGroup receivers, RoomClient& client) const {
    return RaiseToGroup(client, EventCode(), EventData(), receivers);
}

}  // namespace zk
