#pragma once
// The process-wide registry of room event receivers, and the scene component that feeds it from the room
// client. Receivers register a callback per code in their creation or enable step and unregister an equal
// callback in the matching destruction or disable step; every event of that code then reaches the
// callbacks in registration order with its payload list.
//
// Main thread only: the room client delivers its event notices there (during RoomClient::Service).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/Object.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/Core.hpp"
#include "match/NetworkEvent.hpp"

namespace zk {

// A receiver: a member function of a target object (or a plain function). Two callbacks of the same target
// and member function compare equal, however they were made. A target that is an engine object is held
// weakly: once destroyed, its callback is skipped (with an error line) instead of being called.
class RoomEventCallback {
public:
    using Payload = engine::rooms::RoomArray;

    RoomEventCallback() = default;

    // The method may be one T inherits from C.
    template <typename T, typename C>
    requires std::is_base_of_v<C, T> RoomEventCallback(T* target, void (C::*method)(const Payload&)) {
        if (!target || !method) return;
        m_Target = target;
        KeepIdentity(method);
        if constexpr (std::is_base_of_v<engine::Object, T>) m_Liveness = engine::Ref<engine::Object>(target);
        m_Tracked = std::is_base_of_v<engine::Object, T>;
        m_Invoke = [target, method](const Payload& payload) { (target->*method)(payload); };
    }

    explicit RoomEventCallback(void (*function)(const Payload&)) {
        if (!function) return;
        KeepIdentity(function);
        m_Invoke = function;
    }

    [[nodiscard]] bool IsEmpty() const { return !m_Invoke; }
    // False once a tracked target has been destroyed.
    [[nodiscard]] bool TargetAlive() const { return !m_Tracked || static_cast<bool>(m_Liveness); }
    void operator()(const Payload& payload) const { m_Invoke(payload); }

    friend bool operator==(const RoomEventCallback& a, const RoomEventCallback& b) {
        return a.m_Target == b.m_Target && a.m_MethodSize == b.m_MethodSize && a.m_Method == b.m_Method;
    }

private:
    template <typename M>
    void KeepIdentity(M method) {
        static_assert(sizeof(M) <= sizeof(m_Method), "a member function pointer larger than expected");
        std::memcpy(m_Method.data(), &method, sizeof(M));
        m_MethodSize = sizeof(M);
    }

    const void* m_Target = nullptr;
    std::array<unsigned char, 32> m_Method{};  // the member function (or function) pointer's bytes
    std::size_t m_MethodSize = 0;
    bool m_Tracked = false;
    engine::Ref<engine::Object> m_Liveness;
    std::function<void(const Payload&)> m_Invoke;
};

class NetworkEventHandler : public Core {
public:
    // The kept handler: the first one created.
    static engine::Ref<NetworkEventHandler> instance;

    // Appends; registering twice makes the callback run twice per event.
    static void Register(std::uint8_t code, RoomEventCallback callback);
    // Removes the first equal callback of the code's list; nothing when the code has none.
    static void Unregister(std::uint8_t code, const RoomEventCallback& callback);
    // How many callbacks the code's list holds.
    [[nodiscard]] static std::size_t RegisteredCount(std::uint8_t code);

    // Registers the callback for the event's own code, then sends the event: to the receiver group, or
    // (without one) to the room server's logic. The last form only sends. Nothing in the game calls them.
    static void Execute(const NetworkEvent& event, RoomEventCallback callback, engine::rooms::ReceiverGroup receivers);
    static void Execute(const NetworkEvent& event, RoomEventCallback callback);
    static void Execute(const NetworkEvent& event);

    // The room client whose events this handler dispatches (the process's by default); set it before the
    // handler is enabled.
    void SetClient(engine::rooms::RoomClient& client) { m_Client = &client; }

    // The room client's event notice. Codes nobody registered for are ignored. A server-to-client code
    // (100 to 123) is taken from the room server's logic only; a payload that is not a list is refused.
    void OnEvent(std::uint8_t code, const engine::rooms::RoomValue& data, int sender);

protected:
    // Once, when its object is first active: the first handler becomes the instance and survives scene
    // changes; a later one destroys its own object and never dispatches.
    void Awake() override;
    // Each time it is enabled (after Awake): becomes a receiver of the room client's events.
    void OnEnable() override;
    // When disabled or destroyed: stops receiving them.
    void OnDisable() override;

private:
    using CallbackList = std::vector<RoomEventCallback>;
    // The registry, by code, of the callbacks in registration order: the class's, made empty at first use
    // and never cleared; registrations made while no handler is enabled take effect when events flow. A
    // dispatch walks the list as it was when the event came (a change copies the list first).
    static std::map<std::uint8_t, std::shared_ptr<CallbackList>>& Actions();
    static CallbackList& Mutable(std::uint8_t code);

    engine::rooms::RoomClient& Client() const { return m_Client ? *m_Client : engine::rooms::RoomClient::Default(); }

    engine::rooms::RoomClient* m_Client = nullptr;  // not owned; nullptr: RoomClient::Default()
    engine::rooms::RoomClient* m_Subscribed = nullptr;
    engine::EventToken m_Token = 0;
};

}  // namespace zk
