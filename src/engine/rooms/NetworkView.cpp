/*
 * Ties a view to its room client: it registers the view's id there, works out which actor controls
 * it, sends its remote calls and runs them on this copy. Every path to the client goes through
 * BoundClient(), which yields null once a client set by SetClient has gone, so callers check it
 * first. Outgoing calls pass CanCall, then go to NetworkObjects, to the local handlers, or to
 * both; InvokeRpc is where handlers run. The m_Registered flag is only cleared here; setting it is
 * left to NetworkObjects, a friend of the class.
 */
#include "engine/rooms/NetworkView.hpp"

#include <exception>

#include "engine/GameObject.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace engine::rooms {

void NetworkView::SetViewId(int id) {
    // The same non-zero id on an unregistered view falls through, so setting it again retries a
    // registration that did not take.
    if (id == m_ViewId && (m_Registered || id == 0)) return;
    if (m_Registered) {
        // Done while m_ViewId still holds the old id, since the registry is keyed by id.
        if (RoomClient* client = BoundClient()) client->Network().Unregister(*this);
        m_Registered = false;
    }
    m_ViewId = id;
    if (id == 0) return;
    if (RoomClient* client = BoundClient()) client->Network().Register(*this);
}

// Zero is a real override meaning the room, hence the test against >= 0 and -1 as the unset mark.
// Otherwise integer division gives the owner: ids from 3 * kViewIdsPerActor up to just below 4 *
// kViewIdsPerActor belong to actor 3, and those below kViewIdsPerActor to the room.
int NetworkView::OwnerActorNr() const { return m_OwnerOverride >= 0 ? m_OwnerOverride : m_ViewId / kViewIdsPerActor; }

// Computed on each call and never stored. If owner 3 is no longer found in the room and the master
// is actor 1, this returns 1 while OwnerActorNr() still says 3. Without a room it falls back to
// the plain owner.
int NetworkView::ControllerActorNr() const {
    int owner = OwnerActorNr();
    const RoomClient* client = BoundClient();
    const Room* room = client ? client->CurrentRoom() : nullptr;
    if (!room) return owner;
    if (owner != 0 && room->GetPlayer(owner)) return owner;
    return room->masterClientId;
}

bool NetworkView::IsMine() const {
    const RoomClient* client = BoundClient();
    // A local actor number of 0 is refused because a controller of 0 would otherwise compare equal
    // to it.
    if (!client || !client->InRoom() || client->LocalActorNumber() == 0) return false;
    return ControllerActorNr() == client->LocalActorNumber();
}

bool NetworkView::TransferOwnership(int actorNumber) {
    RoomClient* client = BoundClient();
    if (!client || !client->InRoom()) {
        Log::Error("[rooms] view " + std::to_string(m_ViewId) + ": ownership not transferred, the client is not in a room");
        return false;
    }
    // Actor 0 is accepted and hands the view to the room; negative numbers are refused, as
    // OwnerActorNr() reads them as no override.
    if (m_ViewId == 0 || actorNumber < 0) {
        Log::Error("[rooms] view " + std::to_string(m_ViewId) + ": cannot transfer ownership to actor " +
                   std::to_string(actorNumber));
        return false;
    }
    // Control counts, not ownership, so the master may hand on a view whose owner has left.
    if (!IsMine()) {
        Log::Error("[rooms] view " + std::to_string(m_ViewId) + ": only its controller (actor " +
                   std::to_string(ControllerActorNr()) + ") may transfer its ownership");
        return false;
    }
    return client->Network().SendOwnership(*this, actorNumber);
}

bool NetworkView::CanCall(const std::string& method, const RoomClient* client) const {
    if (!client) {
        Log::Error("[rooms] remote call '" + method + "' not sent: the view's client is gone");
        return false;
    }
    if (!client->InRoom()) {
        Log::Warning("[rooms] remote call '" + method + "' not sent: the client is " + ClientStateName(client->State()));
        return false;
    }
    if (m_ViewId == 0) {
        Log::Error("[rooms] remote call '" + method + "' not sent: the view on '" + GetGameObject().Path() +
                   "' has no view id");
        return false;
    }
    return true;
}

void NetworkView::RunHere(const std::string& method, const RoomArray& args, const RoomClient& client) {
    InvokeRpc(method, args, NetworkMessageInfo{client.LocalActorNumber(), client.ServerTimestamp(), this});
}

// Two flags drive the call: here runs the handlers on this copy, send raises the event. Only
// MasterClient on the master itself clears send, so that call stays local and returns true.
bool NetworkView::RpcWithArgs(const std::string& method, RpcTarget target, RoomArray args) {
    RoomClient* client = BoundClient();
    if (!CanCall(method, client)) return false;
    RaiseEventOptions options;
    bool here = false;
    bool send = true;
    switch (target) {
        case RpcTarget::All: here = true; break;
        case RpcTarget::Others: break;
        case RpcTarget::MasterClient:
            if (client->IsMasterClient()) {
                here = true;
                send = false;
            } else {
                options.receivers = ReceiverGroup::MasterClient;
            }
            break;
        case RpcTarget::AllBuffered:
            here = true;
            options.caching = EventCaching::AddToRoomCache;
            break;
        case RpcTarget::OthersBuffered: options.caching = EventCaching::AddToRoomCache; break;
    }
    // Nothing runs locally on this path, so the arguments can be moved; below they are passed
    // intact because RunHere still needs them.
    if (!here) return client->Network().SendRpc(*this, method, options, std::move(args));
    // Sent first: a handler run here may destroy the view.
    bool sent = !send || client->Network().SendRpc(*this, method, options, args);
    // Runs even when sending failed; the result reports only the send. After this call only the
    // local variable is read, as the view may be gone.
    RunHere(method, args, *client);
    return sent;
}

bool NetworkView::RpcToActorWithArgs(const std::string& method, int actorNumber, RoomArray args) {
    RoomClient* client = BoundClient();
    if (!CanCall(method, client)) return false;
    // A call to oneself skips the network and runs before this returns.
    if (actorNumber == client->LocalActorNumber()) {
        RunHere(method, args, *client);
        return true;
    }
    RaiseEventOptions options;
    options.targetActors = {actorNumber};
    return client->Network().SendRpc(*this, method, options, std::move(args));
}

void NetworkView::AddRpc(const std::string& method, Component& owner, RpcHandler handler) {
    if (!handler) return;
    // The multimap keeps earlier entries of the same name, and they run in the order they were
    // added.
    m_Rpcs.emplace(method, RpcEntry{Ref<Component>(&owner), std::move(handler)});
}

RoomClient* NetworkView::BoundClient() const {
    // A view that was never given a client uses the default one, while a view whose client has
    // gone gets null. The raw pointer is handed out only after the liveness token has been
    // checked.
    if (!m_Client) return &RoomClient::Default();
    return m_ClientAlive.expired() ? nullptr : m_Client;
}

RoomClient& NetworkView::Client() const {
    RoomClient* client = BoundClient();
    return client ? *client : RoomClient::Default();
}

void NetworkView::SetClient(RoomClient& client) {
    if (&client == m_Client) return;
    // A registered view moves its id to the new client.
    bool wasRegistered = m_Registered;
    if (m_Registered) {
        // Must come before m_Client changes, because BoundClient() would otherwise return the new
        // client and the old one would keep the view.
        if (RoomClient* old = BoundClient()) old->Network().Unregister(*this);
        m_Registered = false;
    }
    m_Client = &client;
    m_ClientAlive = client.Network().Liveness();
    if (wasRegistered && m_ViewId != 0) client.Network().Register(*this);
}

void NetworkView::InvokeRpc(const std::string& method, const RoomArray& args, const NetworkMessageInfo& info) {
    // Handlers whose owner is gone end with it.
    for (auto it = m_Rpcs.begin(); it != m_Rpcs.end();) {
        Component* owner = it->second.owner.Get();
        if (!owner || owner->IsDestroying())
            it = m_Rpcs.erase(it);
        else
            ++it;
    }
    // A snapshot: a handler may add or remove handlers.
    std::vector<RpcHandler> handlers;
    auto [first, last] = m_Rpcs.equal_range(method);
    for (auto it = first; it != last; ++it) handlers.push_back(it->second.handler);
    if (handlers.empty()) {
        Log::Error("[rooms] remote call '" + method + "' on view " + std::to_string(m_ViewId) +
                   ": no handler is registered under that name");
        return;
    }
    // A std::exception from one handler is logged and the remaining ones still run. A handler
    // removed by an earlier one in this loop still gets the call, since the list was copied
    // beforehand.
    for (const RpcHandler& handler : handlers) {
        try {
            handler(args, info);
        } catch (const std::exception& e) {
            Log::Error("[rooms] remote call '" + method + "' on view " + std::to_string(m_ViewId) + " failed: " + e.what());
        }
    }
}

void NetworkView::SetInstantiation(RoomArray data, int ownerActor) {
    m_InstantiationData = std::move(data);
    m_OwnerOverride = ownerActor;
    m_Instantiated = true;
}

// Built afresh on each call, so added or removed components count from the next one. The raw
// pointers own nothing and should not be kept beyond immediate use.
std::vector<INetworkObservable*> NetworkView::Observed() const {
    std::vector<INetworkObservable*> out;
    if (observedSearch == ObservedSearch::Automatic) {
        for (const auto& c : GetGameObject().Components())
            if (auto* o = dynamic_cast<INetworkObservable*>(c.get()); o && !c->IsDestroying()) out.push_back(o);
        return out;
    }
    for (const Ref<Component>& ref : observedComponents) {
        Component* c = ref.Get();
        if (!c || c->IsDestroying()) continue;
        // Listed components that are not INetworkObservable are skipped without a log line.
        if (auto* o = dynamic_cast<INetworkObservable*>(c)) out.push_back(o);
    }
    return out;
}

// Registers an id that was assigned but is not yet registered; a view without an id waits for
// SetViewId.
void NetworkView::Awake() {
    if (m_ViewId == 0 || m_Registered) return;
    if (RoomClient* client = BoundClient()) client->Network().Register(*this);
}

void NetworkView::OnDestroy() {
    if (!m_Registered) return;
    // With the client already gone there is no registry to leave, so only the flag is cleared.
    if (RoomClient* client = BoundClient()) client->Network().Unregister(*this);
    m_Registered = false;
}

}  // namespace engine::rooms
