#pragma once
// A network view: the component that makes an object one networked object on every client of a room.
// It has a view id shared by all copies, an owner (an actor, or 0 for the room), observed components whose
// state the controlling copy writes at the serialization rate and the others read, and remote calls by name.
//
// Who controls a view: its owner while the owner is an active player of the room; otherwise (a room view, or
// an owner who left) the master client. IsMine() is true on the controlling client.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Log.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine::rooms {

class RoomClient;
class NetworkView;

// The values one observed component writes (on the controller) or reads (elsewhere), in order.
class NetworkStream {
public:
    explicit NetworkStream(bool writing, RoomArray values = {}) : m_Writing(writing), m_Values(std::move(values)) {}
    [[nodiscard]] bool IsWriting() const { return m_Writing; }
    [[nodiscard]] bool IsReading() const { return !m_Writing; }
    void SendNext(RoomValue value) { m_Values.push_back(std::move(value)); }
    // The next value; an empty value once the stream is used up.
    RoomValue ReceiveNext() { return m_Next < m_Values.size() ? m_Values[m_Next++] : RoomValue{}; }
    [[nodiscard]] std::size_t Count() const { return m_Values.size(); }
    [[nodiscard]] const RoomArray& Values() const { return m_Values; }
    RoomArray TakeValues() { return std::move(m_Values); }

private:
    bool m_Writing;
    RoomArray m_Values;
    std::size_t m_Next = 0;
};

// Who sent a message and when.
struct NetworkMessageInfo {
    int sender = 0;     // actor number (0: the server or the room)
    int timestamp = 0;  // the sender's server timestamp in ms
    NetworkView* view = nullptr;
};

// Components whose state a view serializes: written on the controlling client, read on the others.
class INetworkObservable {
public:
    virtual ~INetworkObservable() = default;
    virtual void OnSerializeNetworkView(NetworkStream& stream, const NetworkMessageInfo& info) = 0;
};

// Components told when their object was created by a networked instantiation (on every client); the data
// is the view's InstantiationData().
class INetworkInstantiated {
public:
    virtual ~INetworkInstantiated() = default;
    virtual void OnNetworkInstantiate(const NetworkMessageInfo& info) = 0;
};

enum class ViewSynchronization { Off, Continuous, OnChange };  // OnChange: sent only when the values differ
enum class ObservedSearch { Automatic, Manual };  // Automatic: every INetworkObservable on the object
enum class RpcTarget { All, Others, MasterClient, AllBuffered, OthersBuffered };

namespace detail {
template <typename T>
struct RpcArg {
    using Type = std::decay_t<T>;
};
// What a remote call argument of type T is read from; false when the value is of another kind.
template <typename T>
bool ReadRpcArg(const RoomValue& value, T& out) {
    if constexpr (std::is_same_v<T, RoomValue>) {
        out = value;
        return true;
    } else {
        const T* v = value.Get<T>();
        if (!v) return false;
        out = *v;
        return true;
    }
}
}  // namespace detail

class NetworkView : public Behaviour {
public:
    using RpcHandler = std::function<void(const RoomArray& args, const NetworkMessageInfo& info)>;

    // Set before the object becomes active (scene views are set by the scene builder), or by allocation.
    // Setting a non-zero id registers the view with its client (an id another live view holds: an error line,
    // not registered); 0 unregisters it.
    [[nodiscard]] int ViewId() const { return m_ViewId; }
    void SetViewId(int id);
    // The owner's actor number; 0 for a room view.
    [[nodiscard]] int OwnerActorNr() const;
    // The owner while it is an active player of the room, else the master client.
    [[nodiscard]] int ControllerActorNr() const;
    [[nodiscard]] bool IsMine() const;
    [[nodiscard]] bool IsRoomView() const { return OwnerActorNr() == 0; }
    // Hands the view to another actor on every client (the controller's call).
    bool TransferOwnership(int actorNumber);

    [[nodiscard]] const RoomArray& InstantiationData() const { return m_InstantiationData; }
    [[nodiscard]] bool IsNetworkInstantiated() const { return m_Instantiated; }

    ViewSynchronization synchronization = ViewSynchronization::Continuous;
    ObservedSearch observedSearch = ObservedSearch::Automatic;
    std::vector<Ref<Component>> observedComponents;  // Manual: these, in order (each an INetworkObservable)

    // Remote calls: the method runs on the chosen clients' copies of this view. All and AllBuffered run it
    // here at once too; MasterClient runs it here when this client is the master.
    bool RpcWithArgs(const std::string& method, RpcTarget target, RoomArray args);
    bool RpcToActorWithArgs(const std::string& method, int actorNumber, RoomArray args);
    template <typename... A>
    bool RPC(const std::string& method, RpcTarget target, A&&... args) {
        return RpcWithArgs(method, target, RoomArray{RoomValue(std::forward<A>(args))...});
    }
    template <typename... A>
    bool RpcToActor(const std::string& method, int actorNumber, A&&... args) {
        return RpcToActorWithArgs(method, actorNumber, RoomArray{RoomValue(std::forward<A>(args))...});
    }

    // Receivers by name; the handler ends with its owner component. A name registered twice runs both.
    void AddRpc(const std::string& method, Component& owner, RpcHandler handler);
    // Typed: the arguments must be exactly these kinds (bool, std::uint8_t, std::int32_t, float, std::string,
    // Vector3, Quaternion, RoomArray, RoomMap, or RoomValue for any); else an error line and the call is skipped.
    template <typename... A>
    void AddTypedRpc(const std::string& method, Component& owner, std::function<void(A...)> fn) {
        AddRpc(method, owner, [method, fn = std::move(fn)](const RoomArray& args, const NetworkMessageInfo&) {
            std::tuple<typename detail::RpcArg<A>::Type...> values;
            if (args.size() != sizeof...(A)) {
                Log::Error("[rooms] remote call " + method + ": " + std::to_string(args.size()) + " arguments, expected " +
                           std::to_string(sizeof...(A)) + "; skipped");
                return;
            }
            bool ok = ReadAll(args, values, std::index_sequence_for<A...>{});
            if (!ok) {
                Log::Error("[rooms] remote call " + method + ": an argument of the wrong kind; skipped");
                return;
            }
            std::apply(fn, values);
        });
    }

    // The client this view belongs to: RoomClient::Default() unless set before the view registers (and again
    // once the client it was set to is gone).
    [[nodiscard]] RoomClient& Client() const;
    void SetClient(RoomClient& client);
    // Whether the view's id is registered with its client (false for a second view with an id in use).
    [[nodiscard]] bool IsRegistered() const { return m_Registered; }

    // Client layer plumbing.
    // Runs every handler registered under the name whose owner is alive; an error line when there is none.
    void InvokeRpc(const std::string& method, const RoomArray& args, const NetworkMessageInfo& info);
    void SetInstantiation(RoomArray data, int ownerActor);
    // The components whose state the view serializes, in order.
    [[nodiscard]] std::vector<INetworkObservable*> Observed() const;

protected:
    // When the object is first active: registers the view id with the client.
    void Awake() override;
    // When the object is destroyed: unregisters.
    void OnDestroy() override;

private:
    friend class NetworkObjects;

    // The client, or nullptr when the client it was set to is gone.
    [[nodiscard]] RoomClient* BoundClient() const;
    // Checks made before a remote call is sent; false with a log line.
    bool CanCall(const std::string& method, const RoomClient* client) const;
    void RunHere(const std::string& method, const RoomArray& args, const RoomClient& client);

    template <typename Tuple, std::size_t... I>
    static bool ReadAll(const RoomArray& args, Tuple& values, std::index_sequence<I...>) {
        return (detail::ReadRpcArg(args[I], std::get<I>(values)) && ...);
    }

    struct RpcEntry {
        Ref<Component> owner;
        RpcHandler handler;
    };
    int m_ViewId = 0;
    int m_OwnerOverride = -1;  // set by an instantiation (0: the room) or a transfer; -1: from the view id
    RoomArray m_InstantiationData;
    bool m_Instantiated = false;
    bool m_Registered = false;
    RoomClient* m_Client = nullptr;
    std::weak_ptr<const int> m_ClientAlive;  // expires with the client set by SetClient
    std::multimap<std::string, RpcEntry> m_Rpcs;
};

}  // namespace engine::rooms
