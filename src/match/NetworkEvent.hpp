#pragma once
// The base of the match's room events: one class per code, each building its payload fresh on every send.
// Everything is sent reliably; SendToServer addresses the room server's logic alone (target actor -1).
#include <cstdint>

#include "engine/rooms/RoomClient.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace zk {

// Raises code with payload to the room server's logic alone (no caching, no interest group); false, with
// a warning line, when the client cannot send now (not in a room).
bool RaiseToServerLogic(engine::rooms::RoomClient& client, std::uint8_t code, engine::rooms::RoomArray payload);
// The same, to a receiver group of the room (others, all, or the master client).
bool RaiseToGroup(engine::rooms::RoomClient& client, std::uint8_t code, engine::rooms::RoomArray payload,
                  engine::rooms::ReceiverGroup receivers);

class NetworkEvent {
public:
    // Each event class declares its own; the base's is never set.
    static constexpr std::uint8_t EvCode = 0;

    virtual ~NetworkEvent() = default;

    // The payload, a new list each call.
    [[nodiscard]] virtual engine::rooms::RoomArray EventData() const = 0;
    [[nodiscard]] virtual std::uint8_t EventCode() const { return m_EventCode; }

    // To the room server's logic alone. Nothing is awaited; false (and a warning line) when not sent.
    bool SendToServer(engine::rooms::RoomClient& client = engine::rooms::RoomClient::Default()) const;
    // To a receiver group instead. Nothing in the game sends this way.
    bool Send(engine::rooms::ReceiverGroup receivers,
              engine::rooms::RoomClient& client = engine::rooms::RoomClient::Default()) const;

protected:
    explicit NetworkEvent(std::uint8_t code) : m_EventCode(code) {}
    NetworkEvent(const NetworkEvent&) = default;
    NetworkEvent& operator=(const NetworkEvent&) = default;

    std::uint8_t m_EventCode;
};

}  // namespace zk
