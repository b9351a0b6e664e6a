#pragma once
// The networked objects of one room client: the registry of network views by id, view id allocation,
// instantiation from template keys (synchronous, event 202, and asynchronous, event 213), network destroy,
// remote call routing and the serialization of observed state at the client's serialization rate.
//
// Main thread only. The client hands it the events of codes 200 to 213 from Service(), and calls Tick()
// at the end of every Service().
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine {
class GameObject;
}

namespace engine::rooms {

class RoomClient;
class NetworkView;
struct RaiseEventOptions;

// What a networked creation carries, the same on every client.
struct InstantiationParameters {
    std::string key;
    Vector3 position{};
    Quaternion rotation{};
    std::uint8_t group = 0;
    RoomArray data;
    std::uint8_t levelPrefix = 0;
    std::vector<int> viewIds;  // one per view of the object and its children, in GetComponentsInChildren order
    int creator = 0;           // actor number: the event's sender, never a payload field
    int timestamp = 0;         // the creator's server timestamp
    bool roomOwned = false;
};

// The payload of events 202 and 213: {key, pos, rot, group, data, time, prefix, views, room}.
RoomValue EncodeInstantiation(const InstantiationParameters& parameters);
// nullopt and the reason in *error for a payload that is not a well-formed creation; never throws. The
// creator is left 0: the receiver takes it from the event's sender.
std::optional<InstantiationParameters> DecodeInstantiation(const RoomValue& payload, std::string* error = nullptr);

class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Where networked objects come from and go back to. The game installs its own (SetTemplatePool); the
// default creates from the engine's registered templates and has no asynchronous creation.
class TemplatePool {
public:
    virtual ~TemplatePool() = default;
    // An inactive object at the pose, or an empty Ref (with an error line) when the key is unknown.
    virtual Ref<GameObject> Instantiate(const std::string& key, Vector3 position, Quaternion rotation) = 0;
    // The same, asynchronously; the default fails with NotImplementedError.
    virtual Task<Ref<GameObject>> InstantiateAsync(const std::string& key, Vector3 position, Quaternion rotation);
    virtual void Destroy(Ref<GameObject> object) = 0;
};

class DefaultTemplatePool final : public TemplatePool {
public:
    Ref<GameObject> Instantiate(const std::string& key, Vector3 position, Quaternion rotation) override;
    void Destroy(Ref<GameObject> object) override;
};

class NetworkObjects {
public:
    explicit NetworkObjects(RoomClient& client);
    ~NetworkObjects();
    NetworkObjects(const NetworkObjects&) = delete;
    NetworkObjects& operator=(const NetworkObjects&) = delete;

    // nullptr restores the default pool. The pool must outlive its use (the game's removes itself).
    void SetTemplatePool(TemplatePool* pool);
    [[nodiscard]] TemplatePool& Pool();

    // A free view id: the local actor's range, or the room's (master client only); 0 when none is left or
    // the client is not in a room.
    int AllocateViewId(bool roomOwned);
    // Allocates and assigns an id to the view (owned by the local player / by the room).
    bool AllocateViewId(NetworkView& view);
    bool AllocateRoomViewId(NetworkView& view);
    [[nodiscard]] NetworkView* Find(int viewId) const;
    // Registered views that are alive.
    [[nodiscard]] std::size_t ViewCount() const;

    // Synchronous creation through the pool on every client (event 202, cached for later joiners: under the
    // creator for a player-owned object, room-wide for a room-owned one). Empty Ref outside a room, for a
    // room object on a client that is not the master, or when the template has no network view.
    Ref<GameObject> Instantiate(const std::string& key, Vector3 position, Quaternion rotation, std::uint8_t group = 0,
                                RoomArray data = {});
    Ref<GameObject> InstantiateRoomObject(const std::string& key, Vector3 position, Quaternion rotation,
                                          std::uint8_t group = 0, RoomArray data = {});
    // Asynchronous creation through the pool's InstantiateAsync, announced with event 213. Receivers pause
    // the message queue until their copy exists. An empty Ref for the cases above; a template that cannot be
    // loaded faults the task with the pool's error, and nothing is sent.
    Task<Ref<GameObject>> InstantiateAsync(std::string key, Vector3 position, Quaternion rotation,
                                           std::uint8_t group = 0, RoomArray data = {});
    Task<Ref<GameObject>> InstantiateRoomObjectAsync(std::string key, Vector3 position, Quaternion rotation,
                                                     std::uint8_t group = 0, RoomArray data = {});
    // Network destroy: the object goes back to the pool here and on every client, and its creation leaves the
    // room's cache. Only the controller of its views (the master for room objects); false otherwise.
    bool Destroy(Ref<GameObject> object);

    // Building blocks of a creation, for callers that drive the steps themselves: MakeParameters, Prepare,
    // SendInstantiation, Activate (Complete is Prepare then Activate).
    [[nodiscard]] InstantiationParameters MakeParameters(const std::string& key, Vector3 position, Quaternion rotation,
                                                         std::uint8_t group, RoomArray data, bool roomOwned) const;
    // Binds the object's views to this client and assigns their ids (allocating them when allocate is set and
    // parameters.viewIds is empty), sets their instantiation data and owner and registers them. False with an
    // error line (and the object back to the pool) without views, with the wrong number of ids, with an id in
    // use or when no id is left.
    bool Prepare(GameObject& object, InstantiationParameters& parameters, bool allocate);
    // Activates the object and delivers OnNetworkInstantiate to its INetworkInstantiated components.
    void Activate(GameObject& object, const InstantiationParameters& parameters);
    bool Complete(GameObject& object, InstantiationParameters& parameters, bool allocate);
    // Sends the creation to the others, cached for later joiners (room-wide for a room-owned object).
    bool SendInstantiation(const InstantiationParameters& parameters, std::uint8_t eventCode);
    // The objects this client holds from networked instantiations (its own and the others').
    [[nodiscard]] std::vector<Ref<GameObject>> InstantiatedObjects() const;

    // Messages of other levels (a different non-zero prefix) are dropped.
    void SetLevelPrefix(std::uint8_t prefix) { m_LevelPrefix = prefix; }
    [[nodiscard]] std::uint8_t LevelPrefix() const { return m_LevelPrefix; }

    // From RoomClient.
    void HandleEvent(std::uint8_t code, const RoomValue& data, int sender);
    // Serializes the observed state of this client's views when the serialization interval has passed.
    void Tick(std::chrono::steady_clock::time_point now);
    void OnLeftRoom();  // destroys the objects created by networked instantiation; scene views stay

    // From NetworkView.
    // False (error line) when another live view holds the id.
    bool Register(NetworkView& view);
    void Unregister(NetworkView& view);
    bool SendRpc(const NetworkView& view, const std::string& method, const RaiseEventOptions& options, RoomArray args);
    bool SendOwnership(NetworkView& view, int actorNumber);
    // Expires when this client goes (views bound to it check it before using it).
    [[nodiscard]] std::weak_ptr<const int> Liveness() const { return m_Alive; }

private:
    bool AssignViewId(NetworkView& view, bool roomOwned);
    static Task<Ref<GameObject>> CreateAsync(NetworkObjects* self, std::weak_ptr<const int> alive, std::string key,
                                             Vector3 position, Quaternion rotation, std::uint8_t group, RoomArray data,
                                             bool roomOwned);
    static Task<void> ReceiveAsync(NetworkObjects* self, std::weak_ptr<const int> alive,
                                   InstantiationParameters parameters);
    Ref<GameObject> CreateNow(const std::string& key, Vector3 position, Quaternion rotation, std::uint8_t group,
                              RoomArray data, bool roomOwned);
    // Prepare, send, activate: the creator's steps once the pool has given the object.
    Ref<GameObject> FinishCreation(const Ref<GameObject>& object, InstantiationParameters parameters,
                                   std::uint8_t eventCode);
    void HandleRpc(const RoomValue& data, int sender);
    void HandleState(const RoomValue& data, int sender);
    void HandleCreation(const RoomValue& data, int sender, bool async);
    void HandleDestroy(const RoomValue& data, int sender);
    void HandleOwnership(const RoomValue& data, int sender);
    // A message of another level: a non-zero prefix that differs from this client's non-zero prefix.
    [[nodiscard]] bool OtherLevel(std::uint8_t prefix) const {
        return prefix != 0 && m_LevelPrefix != 0 && prefix != m_LevelPrefix;
    }
    // The topmost object of a networked instantiation that holds this object, else the object itself.
    [[nodiscard]] GameObject& InstantiationRoot(GameObject& object) const;
    // Unregisters the views of the object and its children, and forgets the object as an instantiation.
    void Forget(GameObject& object);
    void DestroyHere(Ref<GameObject> object);

    RoomClient& m_Client;
    std::shared_ptr<const int> m_Alive = std::make_shared<const int>(0);
    TemplatePool* m_Pool = nullptr;
    std::unique_ptr<TemplatePool> m_DefaultPool;
    std::map<int, Ref<NetworkView>> m_Views;
    std::vector<Ref<GameObject>> m_Instantiated;  // roots of networked instantiations held here
    std::uint8_t m_LevelPrefix = 0;
    int m_NextActorSubId = 1;
    int m_NextRoomSubId = 1;
    std::chrono::steady_clock::time_point m_NextSerialization{};
    std::map<int, RoomArray> m_LastSent;  // OnChange views: the values sent last
    bool m_UnknownStateLogged = false;
    std::uint64_t m_PlayerEnteredToken = 0;
};

}  // namespace engine::rooms
