/*
 * Keeps the callbacks of each room event code in a static map and passes them the events that the
 * room client delivers. Register and Unregister change a code's list through Mutable, which copies
 * the list when a running dispatch still holds it. The kept instance subscribes to the client in
 * OnEnable and leaves it in OnDisable; OnEvent then checks the sender and the payload's type
 * before it walks the list. As the map is static, callbacks can be registered before a handler
 * exists and stay when one is disabled.
 */
#include "match/NetworkEventHandler.hpp"

#include <exception>
#include <string>
#include <utility>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SingleInstance.hpp"
#include "match/RoomEventCodes.hpp"

namespace zk {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;

engine::Ref<NetworkEventHandler> NetworkEventHandler::instance;

std::map<std::uint8_t, std::shared_ptr<NetworkEventHandler::CallbackList>>& NetworkEventHandler::Actions() {
    static std::map<std::uint8_t, std::shared_ptr<CallbackList>> actions;
    return actions;
}

NetworkEventHandler::CallbackList& NetworkEventHandler::Mutable(std::uint8_t code) {
    // A code seen for the first time gets a null pointer from operator[], so its list is created
    // here. While OnEvent runs, its own pointer raises the use count to 2, and the change then
    // goes to a copy that replaces the map's pointer.
    std::shared_ptr<CallbackList>& list = Actions()[code];
    if (!list)
        list = std::make_shared<CallbackList>();
    else if (list.use_count() > 1)
        list = std::make_shared<CallbackList>(*list);  // a dispatch walks the old one
    return *list;
}

void NetworkEventHandler::Register(std::uint8_t code, RoomEventCallback callback) {
    Mutable(code).push_back(std::move(callback));
}

void NetworkEventHandler::Unregister(std::uint8_t code, const RoomEventCallback& callback) {
    auto found = Actions().find(code);
    if (found == Actions().end() || !found->second) return;
    for (std::size_t i = 0; i < found->second->size(); ++i) {
        if ((*found->second)[i] == callback) {
            // Mutable may swap the list for a copy, so the erase goes through its result and the
            // index; an iterator into the old list would not fit. The copy keeps the order, so i
            // still names the same callback.
            CallbackList& list = Mutable(code);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // A code nobody listens to any more is the same as one nobody ever listened to.
            if (list.empty()) Actions().erase(code);
            return;
        }
    }
}

std::size_t NetworkEventHandler::RegisteredCount(std::uint8_t code) {
    auto found = Actions().find(code);
    return found == Actions().end() || !found->second ? 0 : found->second->size();
}

void NetworkEventHandler::Execute(const NetworkEvent& event, RoomEventCallback callback,
                                  engine::rooms::ReceiverGroup receivers) {
    // Registered before the send, so that an answer with the same code cannot come before its
    // receiver is there. The callback stays registered until Unregister is called with an equal
    // one.
    Register(event.EventCode(), std::move(callback));
    event.Send(receivers);
}

void NetworkEventHandler::Execute(const NetworkEvent& event, RoomEventCallback callback) {
    Register(event.EventCode(), std::move(callback));
    event.SendToServer();
}

void NetworkEventHandler::Execute(const NetworkEvent& event) { event.SendToServer(); }

void NetworkEventHandler::Awake() { KeepFirstInstance(instance, *this); }

void NetworkEventHandler::OnEnable() {
    // A later handler is on its way out: it must not dispatch too.
    if (instance.Get() != this || m_Subscribed) return;
    // The client is kept with the token, so OnDisable leaves this same client even if SetClient
    // has named another since.
    m_Subscribed = &Client();
    m_Token = m_Subscribed->OnEvent.Add(
        [this](std::uint8_t code, const RoomValue& data, int sender) { OnEvent(code, data, sender); });
}

void NetworkEventHandler::OnDisable() {
    if (!m_Subscribed) return;
    m_Subscribed->OnEvent.Remove(m_Token);
    m_Subscribed = nullptr;
    m_Token = 0;
}

namespace {
std::string EventName(std::uint8_t code) { return "room event " + std::to_string(code); }
}  // namespace

void NetworkEventHandler::OnEvent(std::uint8_t code, const RoomValue& data, int sender) {
    auto found = Actions().find(code);
    if (found == Actions().end() || !found->second) return;
    // Any player can raise any game code to the others; the server's events only count from the server.
    if (ServerToClientCodes::Contains(code) && sender != kServerLogicSender) {
        engine::Log::Error("[match] " + EventName(code) + " from actor " + std::to_string(sender) +
                           " refused: only the room server sends it; ignored");
        return;
    }
    static const RoomArray kNoData;
    // An event without data reaches the callbacks as an empty list, so a receiver need not handle
    // a missing payload. Data of another type gives null and is refused below.
    const RoomArray* payload = data.IsEmpty() ? &kNoData : data.Get<RoomArray>();
    if (!payload) {
        engine::Log::Error("[match] " + EventName(code) + " refused: its payload is " +
                           engine::rooms::RoomValueTypeName(data.Type()) + ", not a list; ignored");
        return;
    }
    // The list as it is now: callbacks that register or unregister change only later dispatches.
    const std::shared_ptr<const CallbackList> callbacks = found->second;
    for (const RoomEventCallback& callback : *callbacks) {
        if (callback.IsEmpty()) {
            ServerEventDispatcher::Send("action_from_list_is_null", "action from list is null");
            continue;
        }
        if (!callback.TargetAlive()) {
            engine::Log::Error("[match] a receiver of " + EventName(code) +
                               " was destroyed without unregistering; skipped");
            continue;
        }
        // A failing receiver ends this event's dispatch here, but never unwinds the room client's drain.
        try {
            callback(*payload);
        } catch (const std::exception& e) {
            engine::Log::Exception("[match] a receiver of " + EventName(code) + " failed: " + e.what() +
                                   "; its later receivers were skipped");
            return;
        } catch (...) {
            engine::Log::Exception("[match] a receiver of " + EventName(code) +
                                   " failed; its later receivers were skipped");
            return;
        }
    }
}

}  // namespace zk
