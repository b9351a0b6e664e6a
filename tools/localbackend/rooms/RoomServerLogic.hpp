#pragma once
// The room server's pluggable logic: the match rules that run beside a room. Events raised to target actor
// -1 reach it; it answers by sending events of its own to chosen actors. One logic object per room, made by
// the server's factory when the room is created; it runs under its room's lock, one call at a time, so it
// must not call the RoomServer back (another room's logic may run at the same time). Time comes as ticks: the
// server calls OnTick every RoomServerOptions::logicTick under the same lock, so a logic keeps its own
// timers against Now() and runs those that are due.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/rooms/RoomValue.hpp"

namespace localbackend::rooms {

using engine::rooms::RoomValue;

// What a logic may see of and do in its room.
class RoomLogicContext {
public:
    virtual ~RoomLogicContext() = default;
    [[nodiscard]] virtual const std::string& RoomName() const = 0;
    [[nodiscard]] virtual std::vector<int> Actors() const = 0;  // actor numbers, ascending
    [[nodiscard]] virtual int MasterClient() const = 0;
    [[nodiscard]] virtual std::string UserId(int actor) const = 0;  // "" for no such actor
    [[nodiscard]] virtual engine::rooms::RoomMap RoomProperties() const = 0;
    // The room's largest number of players (0: no limit).
    [[nodiscard]] virtual int MaxPlayers() const = 0;
    // An actor's properties (empty for no such actor).
    [[nodiscard]] virtual engine::rooms::RoomMap PlayerProperties(int actor) const = 0;
    // The instantiation data of the networked object that holds this view, as the room's cache keeps its
    // creation (empty when the cache has none).
    [[nodiscard]] virtual engine::rooms::RoomArray CreationData(std::int32_t view) const = 0;
    // The room-owned objects whose creations the room's cache holds (made by a master client, not destroyed
    // since), oldest first.
    struct Creation {
        std::string key;
        std::int32_t view = 0;  // the object's first view id
        std::int32_t time = 0;  // the creator's timestamp: with the view, which creation it is
        engine::rooms::RoomArray data;
    };
    [[nodiscard]] virtual std::vector<Creation> RoomObjectCreations() const { return {}; }
    // Changes the room's or an actor's properties as a client's change does (merged; an empty value removes a
    // key; within the room's property budget) and tells every actor in the room. False when nothing changed:
    // no such actor, or over the budget (a log line says which).
    virtual bool SetRoomProperties(const engine::rooms::RoomMap& changes) = 0;
    virtual bool SetPlayerProperties(int actor, const engine::rooms::RoomMap& changes) = 0;
    // The server's clock (RoomServerOptions::clock).
    [[nodiscard]] virtual std::chrono::steady_clock::time_point Now() const = 0;
    // A line for the server's log (the engine log and RoomServerOptions::log), as given.
    virtual void Log(const std::string& line) const = 0;
    // An event from the server (sender actor 0) to these actors; empty = every actor in the room.
    virtual void SendEvent(std::uint8_t code, RoomValue data, std::vector<int> targetActors = {}) = 0;
};

class RoomServerLogic {
public:
    virtual ~RoomServerLogic() = default;
    // An event raised to target actor -1; senderActor is the connection's own actor number.
    virtual void OnEvent(RoomLogicContext& room, int senderActor, std::uint8_t code, const RoomValue& data) = 0;
    // After a player's join has been answered and announced.
    virtual void OnPlayerJoined(RoomLogicContext&, int /*actor*/) {}
    // After a player has left (the others have been told).
    virtual void OnPlayerLeft(RoomLogicContext&, int /*actor*/) {}
    // Every RoomServerOptions::logicTick while the room lives (from the server's sweeper thread).
    virtual void OnTick(RoomLogicContext&) {}
};

// A logic made of one function: enough for tests and small tools.
class ScriptedRoomLogic : public RoomServerLogic {
public:
    using Handler = std::function<void(RoomLogicContext&, int senderActor, std::uint8_t code, const RoomValue& data)>;
    explicit ScriptedRoomLogic(Handler handler) : m_Handler(std::move(handler)) {}
    void OnEvent(RoomLogicContext& room, int senderActor, std::uint8_t code, const RoomValue& data) override {
        if (m_Handler) m_Handler(room, senderActor, code, data);
    }

private:
    Handler m_Handler;
};

}  // namespace localbackend::rooms
