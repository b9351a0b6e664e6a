/*
 * Creates, destroys and updates networked objects in a room, with one registry mapping view ids to
 * live views. A local creation runs pool, Prepare (ids and owner), event, then Activate; a
 * received one is decoded and checked, then takes the same Prepare and Activate steps with the
 * creator's ids. Tick gathers the state of views this client controls into one event, and
 * HandleEvent sends incoming events to a handler that checks the sender before acting. Pool,
 * activation and observer calls may run game code that destroys objects, so references are tested
 * again after them. Coroutines hold a weak token that expires with the registry.
 */
#include "engine/rooms/NetworkObjects.hpp"

#include <algorithm>
#include <exception>
#include <set>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace engine::rooms {

namespace {

// Reads an optional field: absent leaves out as it is; false when present with another kind.
template <typename T>
bool OptionalField(const RoomMap& map, const char* key, T& out) {
    // A field that is present but empty counts as absent, so out keeps the default the caller put
    // there.
    const RoomValue& v = FieldOf(map, key);
    if (v.IsEmpty()) return true;
    const T* t = v.Get<T>();
    if (!t) return false;
    out = *t;
    return true;
}

std::string KindOf(const RoomValue& v) { return RoomValueTypeName(v.Type()); }

std::string ActorText(int sender) { return "actor " + std::to_string(sender); }

// The order of this list pairs views with ids: the creator fills viewIds in this order and Prepare
// on the receiver assigns them by the same index. Changing the traversal on one side would give
// views the wrong ids.
std::vector<NetworkView*> ViewsOf(const GameObject& object) { return object.GetComponentsInChildren<NetworkView>(true); }

// For the paths where the registry is gone and its pool can no longer be asked. Nothing happens
// when the object is already dead or being destroyed, or when no engine is left to destroy it.
void DestroyWithEngine(const Ref<GameObject>& object) {
    if (GameObject* g = object.Get(); g && Engine::TryCurrent() && !g->IsDestroying()) engine::Destroy(g);
}

// Resumes the client's message queue when an asynchronous creation ends, however it ends (its frame may be
// destroyed when the pool drops the creation without completing it).
class QueueResumer {
public:
    // The client is held by reference across a suspension, so the weak token is what tells whether
    // that reference may still be used.
    QueueResumer(RoomClient& client, std::weak_ptr<const int> alive) : m_Client(client), m_Alive(std::move(alive)) {}
    QueueResumer(const QueueResumer&) = delete;
    QueueResumer& operator=(const QueueResumer&) = delete;
    ~QueueResumer() { Resume(); }
    void Resume() {
        // Makes resuming a one-time act. ReceiveAsync resumes by hand and the destructor then
        // calls this again; a second resume could end a pause that something else had begun in
        // between.
        if (m_Done) return;
        m_Done = true;
        if (!m_Alive.expired()) m_Client.SetMessageQueueRunning(true);
    }

private:
    RoomClient& m_Client;
    std::weak_ptr<const int> m_Alive;
    bool m_Done = false;
};

}  // namespace

// ---- wire format of a creation

RoomValue EncodeInstantiation(const InstantiationParameters& p) {
    // The view ids must already be assigned, because DecodeInstantiation refuses an empty list.
    RoomArray ids;
    ids.reserve(p.viewIds.size());
    for (int id : p.viewIds) ids.emplace_back(id);
    // The creator is not written; HandleCreation takes it from the sender of the event instead.
    return RoomValue{RoomMap{{NetParam::Key, RoomValue{p.key}},
                             {NetParam::Position, RoomValue{p.position}},
                             {NetParam::Rotation, RoomValue{p.rotation}},
                             {NetParam::Group, RoomValue::Byte(p.group)},
                             {NetParam::Data, RoomValue{p.data}},
                             {NetParam::Time, RoomValue{p.timestamp}},
                             {NetParam::Prefix, RoomValue::Byte(p.levelPrefix)},
                             {NetParam::Views, RoomValue{std::move(ids)}},
                             {NetParam::RoomOwned, RoomValue{p.roomOwned}}}};
}

// Key, position, rotation and view ids are required; the other fields keep their defaults when
// absent but fail the decoding when they have the wrong kind. On failure the result is empty and
// the reason goes to error, if one was given. Standard exceptions end the same way, so the caller
// has one failure path.
std::optional<InstantiationParameters> DecodeInstantiation(const RoomValue& payload, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<InstantiationParameters> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    try {
        const RoomMap* m = payload.Get<RoomMap>();
        if (!m) return fail("the payload is a " + KindOf(payload) + ", not a map");
        InstantiationParameters p;
        const std::string* key = FieldOf(*m, NetParam::Key).Get<std::string>();
        if (!key || key->empty()) return fail("no template key");
        p.key = *key;
        const auto* position = FieldOf(*m, NetParam::Position).Get<Vector3>();
        if (!position) return fail("'pos' is a " + KindOf(FieldOf(*m, NetParam::Position)) + ", not a vector3");
        p.position = *position;
        const auto* rotation = FieldOf(*m, NetParam::Rotation).Get<Quaternion>();
        if (!rotation) return fail("'rot' is a " + KindOf(FieldOf(*m, NetParam::Rotation)) + ", not a quaternion");
        p.rotation = *rotation;
        if (!OptionalField(*m, NetParam::Group, p.group)) return fail("'group' is not a byte");
        if (!OptionalField(*m, NetParam::Data, p.data)) return fail("'data' is not an array");
        if (!OptionalField(*m, NetParam::Time, p.timestamp)) return fail("'time' is not an int");
        if (!OptionalField(*m, NetParam::Prefix, p.levelPrefix)) return fail("'prefix' is not a byte");
        if (!OptionalField(*m, NetParam::RoomOwned, p.roomOwned)) return fail("'room' is not a bool");
        const auto* ids = FieldOf(*m, NetParam::Views).Get<RoomArray>();
        if (!ids || ids->empty()) return fail("no view ids");
        // Two views cannot share an id, so a list such as 3001, 3002, 3001 fails at its third
        // entry rather than halfway through Prepare.
        std::set<int> seen;
        for (const RoomValue& v : *ids) {
            // Zero is the mark of a view without an id, so it is refused here along with negative
            // numbers and other kinds.
            const std::int32_t* id = v.Get<std::int32_t>();
            if (!id || *id <= 0) return fail("a view id is " + ToDebugString(v));
            if (!seen.insert(*id).second) return fail("view id " + std::to_string(*id) + " is listed twice");
            p.viewIds.push_back(*id);
        }
        return p;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// ---- pools

Task<Ref<GameObject>> TemplatePool::InstantiateAsync(const std::string& key, Vector3, Quaternion) {
    // The co_return below is not reached, but it makes this function a coroutine, so the exception
    // is delivered through the task when it is awaited and not thrown at the call.
    throw NotImplementedError("[rooms] this template pool has no asynchronous creation (template '" + key + "')");
    co_return Ref<GameObject>();
}

Ref<GameObject> DefaultTemplatePool::Instantiate(const std::string& key, Vector3 position, Quaternion rotation) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("[rooms] cannot instantiate '" + key + "': no engine is running");
        return {};
    }
    InstantiateOptions options;
    options.position = position;
    options.rotation = rotation;
    // The object stays inactive until Prepare has given its views their ids and owner; otherwise
    // its components would wake without them. Custom pools have to do the same, and FinishCreation
    // warns when one does not.
    options.active = false;
    return Ref<GameObject>(engine->GetTemplates().Instantiate(key, options));
}

void DefaultTemplatePool::Destroy(Ref<GameObject> object) { DestroyWithEngine(object); }

// ---- registry

NetworkObjects::NetworkObjects(RoomClient& client) : m_Client(client) {
    // A joiner gets the current values of OnChange views once.
    m_PlayerEnteredToken = m_Client.OnPlayerEnteredRoom.Add([this](const Player&) { m_LastSent.clear(); });
}

// The player-entered callback captures this, so it has to be removed here. Views can outlive the
// registry, so their registered flags are cleared as well.
NetworkObjects::~NetworkObjects() {
    m_Client.OnPlayerEnteredRoom.Remove(m_PlayerEnteredToken);
    for (auto& [id, ref] : m_Views)
        if (NetworkView* v = ref.Get()) v->m_Registered = false;
}

// The pool is not owned and must stay alive while it is set. Null goes back to the default pool.
void NetworkObjects::SetTemplatePool(TemplatePool* pool) { m_Pool = pool; }

// The default pool is made on first use, so a game that installs its own before any creation does
// not get one.
TemplatePool& NetworkObjects::Pool() {
    if (m_Pool) return *m_Pool;
    if (!m_DefaultPool) m_DefaultPool = std::make_unique<DefaultTemplatePool>();
    return *m_DefaultPool;
}

// Gives one live view to each id. Registering the same view again succeeds, a second live view is
// refused with an error, and an entry whose view is dead or being destroyed is taken over. A view
// with id 0 is turned away without a log line.
bool NetworkObjects::Register(NetworkView& view) {
    int id = view.ViewId();
    if (id == 0) return false;
    auto it = m_Views.find(id);
    if (it != m_Views.end()) {
        NetworkView* existing = it->second.Get();
        if (existing == &view) {
            view.m_Registered = true;
            return true;
        }
        if (existing && !existing->IsDestroying()) {
            Log::Error("[rooms] view id " + std::to_string(id) + " of '" + view.GetGameObject().Path() +
                       "' is already used by '" + existing->GetGameObject().Path() + "'; the view is not registered");
            return false;
        }
        // Clearing the old view's flag keeps two views from both claiming to be registered under
        // this id.
        if (existing) existing->m_Registered = false;  // on its way out: the new view takes the id
    }
    m_Views[id] = Ref<NetworkView>(view);
    view.m_Registered = true;
    return true;
}

// The entry is erased when it belongs to this view or is dead. A view whose id has meanwhile
// passed to another one must not remove the new holder, so in that case just its own flag changes.
void NetworkObjects::Unregister(NetworkView& view) {
    auto it = m_Views.find(view.ViewId());
    if (it != m_Views.end() && (it->second.Get() == &view || !it->second)) {
        m_LastSent.erase(it->first);
        m_Views.erase(it);
    }
    view.m_Registered = false;
}

// Null means either an unknown id or an entry whose view has died; callers treat both alike.
NetworkView* NetworkObjects::Find(int viewId) const {
    auto it = m_Views.find(viewId);
    return it == m_Views.end() ? nullptr : it->second.Get();
}

std::size_t NetworkObjects::ViewCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_Views.begin(), m_Views.end(), [](const auto& entry) { return static_cast<bool>(entry.second); }));
}

// Finds a free id without reserving it: the id counts as taken once a view is registered under it.
// Room ids are 1 to 999 and need the master client; actor 3 gets 3001 to 3999. The result is 0
// outside a room, without the needed role or actor number, or when the range is full.
int NetworkObjects::AllocateViewId(bool roomOwned) {
    if (!m_Client.InRoom()) return 0;
    int base = 0;
    if (roomOwned) {
        if (!m_Client.IsMasterClient()) return 0;
    } else {
        if (m_Client.LocalActorNumber() <= 0) return 0;
        base = m_Client.LocalActorNumber() * kViewIdsPerActor;
    }
    constexpr int kRange = kViewIdsPerActor - 1;  // sub-ids 1 .. 999
    int& next = roomOwned ? m_NextRoomSubId : m_NextActorSubId;
    for (int i = 0; i < kRange; ++i) {
        // Searches in a circle from next. With next at 999, i = 0 gives 998 % 999 + 1 = 999 and i
        // = 1 gives 999 % 999 + 1 = 1, so sub-id 0 is not produced.
        int sub = (next - 1 + i) % kRange + 1;
        if (Find(base + sub)) continue;
        // Starting after the id just given out delays the reuse of freed ids, so late events for a
        // destroyed view are less likely to reach a new one. After 999 this wraps to 1.
        next = sub % kRange + 1;
        return base + sub;
    }
    return 0;
}

bool NetworkObjects::AllocateViewId(NetworkView& view) { return AssignViewId(view, false); }

bool NetworkObjects::AllocateRoomViewId(NetworkView& view) { return AssignViewId(view, true); }

// The client is set before the id so that the view has a registry to enter. Success is judged by
// the registration, since a view may hold an id and still have been refused.
bool NetworkObjects::AssignViewId(NetworkView& view, bool roomOwned) {
    int id = AllocateViewId(roomOwned);
    if (id == 0) return false;
    view.SetClient(m_Client);
    view.SetViewId(id);
    return view.IsRegistered();
}

// ---- instantiation

InstantiationParameters NetworkObjects::MakeParameters(const std::string& key, Vector3 position, Quaternion rotation,
                                                       std::uint8_t group, RoomArray data, bool roomOwned) const {
    // viewIds stays empty, which is what tells Prepare to allocate them.
    InstantiationParameters p;
    p.key = key;
    p.position = position;
    p.rotation = rotation;
    p.group = group;
    p.data = std::move(data);
    p.levelPrefix = m_LevelPrefix;
    p.creator = m_Client.LocalActorNumber();
    p.timestamp = m_Client.ServerTimestamp();
    p.roomOwned = roomOwned;
    return p;
}

// Makes an inactive object ready for the network: ids on its views, then instantiation data and
// owner, then a place in the tracked list. With allocate set and no ids given it picks new ids and
// adds them to p; otherwise it assigns those in p. On failure the object has already gone back to
// the pool, so the caller must not use it again.
bool NetworkObjects::Prepare(GameObject& object, InstantiationParameters& p, bool allocate) {
    Ref<GameObject> ref(object);
    std::vector<NetworkView*> views = ViewsOf(object);
    // Undoes a half-finished preparation: views given an id so far go back to 0 before the pool
    // takes the object, so a pool that reuses objects does not get them back with old ids.
    auto giveBack = [&](const std::vector<NetworkView*>& assigned) {
        for (NetworkView* v : assigned) v->SetViewId(0);
        Pool().Destroy(ref);
    };
    if (views.empty()) {
        Log::Error("[rooms] cannot instantiate '" + p.key + "' over the network: the template has no network view");
        giveBack({});
        return false;
    }
    std::vector<NetworkView*> assigned;
    if (allocate && p.viewIds.empty()) {
        for (NetworkView* v : views) {
            int id = AllocateViewId(p.roomOwned);
            if (id == 0) {
                Log::Error("[rooms] cannot instantiate '" + p.key + "': no free view id is left");
                giveBack(assigned);
                // Keeps p from naming ids that no view holds any more.
                p.viewIds.clear();
                return false;
            }
            // Each view takes its id before the next allocation, so the search for the next one
            // sees it as used.
            v->SetClient(m_Client);
            v->SetViewId(id);
            assigned.push_back(v);
            p.viewIds.push_back(id);
        }
    } else {
        // Ids are matched to views by position, so a differing count means the two clients have
        // different templates and no pairing can be relied on.
        if (p.viewIds.size() != views.size()) {
            Log::Error("[rooms] creation of '" + p.key + "' from " + ActorText(p.creator) + " skipped: it names " +
                       std::to_string(p.viewIds.size()) + " view ids, the template has " + std::to_string(views.size()) +
                       " network views");
            giveBack({});
            return false;
        }
        for (std::size_t i = 0; i < views.size(); ++i) {
            NetworkView* v = views[i];
            v->SetClient(m_Client);
            v->SetViewId(p.viewIds[i]);
            // The id can have been taken since HandleCreation looked, for example while an
            // asynchronous template was loading, so registration is the deciding test.
            if (!v->IsRegistered()) {  // Register wrote the error line
                giveBack(assigned);
                return false;
            }
            assigned.push_back(v);
        }
    }
    // Owner 0 stands for the room; any other value is the actor who created the object.
    int owner = p.roomOwned ? 0 : p.creator;
    for (NetworkView* v : views) v->SetInstantiation(p.data, owner);
    // This list lets InstantiationRoot find what to destroy and OnLeftRoom find what to remove.
    m_Instantiated.push_back(ref);
    return true;
}

// Wakes a prepared object and then tells its components about the creation. It runs after Prepare,
// so wake-up code can already use ids and ownership.
void NetworkObjects::Activate(GameObject& object, const InstantiationParameters& p) {
    Ref<GameObject> ref(object);
    object.SetActive(true);
    // Activation runs game code, which may have destroyed the object; touching it again would then
    // be invalid.
    if (!ref) return;
    std::vector<NetworkView*> views = ViewsOf(object);
    Ref<NetworkView> firstView(views.empty() ? nullptr : views.front());
    // An interface pointer cannot show whether its component still lives, so each one is paired
    // with a reference to the component. A receiver may destroy a later one in the list, which the
    // loop then skips.
    std::vector<std::pair<Ref<Component>, INetworkInstantiated*>> targets;
    for (INetworkInstantiated* t : object.GetComponentsInChildren<INetworkInstantiated>(true))
        if (auto* c = dynamic_cast<Component*>(t)) targets.emplace_back(Ref<Component>(c), t);
    for (const auto& [target, receiver] : targets) {
        Component* c = target.Get();
        if (!c || c->IsDestroying()) continue;
        // The view of the component's own object (or its nearest parent's).
        NetworkView* view = c->GetComponentInParent<NetworkView>(true);
        NetworkMessageInfo info{p.creator, p.timestamp, view ? view : firstView.Get()};
        // Each receiver is guarded separately, so one that throws does not keep the rest from
        // being told.
        try {
            receiver->OnNetworkInstantiate(info);
        } catch (const std::exception& e) {
            Log::Error("[rooms] OnNetworkInstantiate of '" + c->GetGameObject().Path() + "' failed: " + e.what());
        }
    }
}

// True means the object was prepared, not that it still exists: its own wake-up code may have
// destroyed it.
bool NetworkObjects::Complete(GameObject& object, InstantiationParameters& parameters, bool allocate) {
    Ref<GameObject> ref(object);
    if (!Prepare(object, parameters, allocate)) return false;
    if (GameObject* g = ref.Get()) Activate(*g, parameters);
    return true;
}

// Creations are cached so that clients joining later can build the object too; room objects use
// the global cache and player objects the ordinary one.
bool NetworkObjects::SendInstantiation(const InstantiationParameters& parameters, std::uint8_t eventCode) {
    RaiseEventOptions options;
    options.receivers = ReceiverGroup::Others;
    options.caching = parameters.roomOwned ? EventCaching::AddToRoomCacheGlobal : EventCaching::AddToRoomCache;
    return m_Client.RaiseInternalEvent(eventCode, EncodeInstantiation(parameters), options);
}

// References to objects destroyed elsewhere can stay in the tracked list until Forget sweeps them,
// so they are filtered out here.
std::vector<Ref<GameObject>> NetworkObjects::InstantiatedObjects() const {
    std::vector<Ref<GameObject>> out;
    for (const Ref<GameObject>& ref : m_Instantiated)
        if (ref) out.push_back(ref);
    return out;
}

Ref<GameObject> NetworkObjects::FinishCreation(const Ref<GameObject>& object, InstantiationParameters parameters,
                                               std::uint8_t eventCode) {
    GameObject* g = object.Get();
    if (!g) return {};
    if (g->ActiveSelf())
        Log::Warning("[rooms] the template pool gave '" + parameters.key +
                     "' back active: its components woke before their views had ids");
    // The event needs the ids that Prepare allocates, so it cannot be sent earlier. When Prepare
    // fails, nothing is sent.
    if (!Prepare(*g, parameters, true)) return {};
    SendInstantiation(parameters, eventCode);
    // Sent before activation: remote calls from its wake-up reach clients that have it.
    if (GameObject* live = object.Get()) Activate(*live, parameters);
    // This reference may be empty if the object destroyed itself during activation.
    return object;
}

// The checks come before the pool is asked, so a refused call creates nothing. A room object
// requested by a client other than the master gives an empty result without an error line.
Ref<GameObject> NetworkObjects::CreateNow(const std::string& key, Vector3 position, Quaternion rotation,
                                          std::uint8_t group, RoomArray data, bool roomOwned) {
    if (!m_Client.InRoom()) {
        Log::Error("[rooms] cannot instantiate '" + key + "': the client is " + ClientStateName(m_Client.State()));
        return {};
    }
    if (roomOwned && !m_Client.IsMasterClient()) return {};
    Ref<GameObject> object = Pool().Instantiate(key, position, rotation);
    if (!object) return {};  // the pool wrote why
    return FinishCreation(object, MakeParameters(key, position, rotation, group, std::move(data), roomOwned),
                          EventCode::Instantiation);
}

Ref<GameObject> NetworkObjects::Instantiate(const std::string& key, Vector3 position, Quaternion rotation,
                                            std::uint8_t group, RoomArray data) {
    return CreateNow(key, position, rotation, group, std::move(data), false);
}

Ref<GameObject> NetworkObjects::InstantiateRoomObject(const std::string& key, Vector3 position, Quaternion rotation,
                                                      std::uint8_t group, RoomArray data) {
    return CreateNow(key, position, rotation, group, std::move(data), true);
}

Task<Ref<GameObject>> NetworkObjects::InstantiateAsync(std::string key, Vector3 position, Quaternion rotation,
                                                       std::uint8_t group, RoomArray data) {
    return CreateAsync(this, m_Alive, std::move(key), position, rotation, group, std::move(data), false);
}

Task<Ref<GameObject>> NetworkObjects::InstantiateRoomObjectAsync(std::string key, Vector3 position,
                                                                 Quaternion rotation, std::uint8_t group,
                                                                 RoomArray data) {
    return CreateAsync(this, m_Alive, std::move(key), position, rotation, group, std::move(data), true);
}

// Takes the registry as a pointer with a weak token, because the registry may be destroyed while
// the template loads. The strings and data are passed by value so that they live in the
// coroutine's frame and not in the caller's.
Task<Ref<GameObject>> NetworkObjects::CreateAsync(NetworkObjects* self, std::weak_ptr<const int> alive,
                                                  std::string key, Vector3 position, Quaternion rotation,
                                                  std::uint8_t group, RoomArray data, bool roomOwned) {
    if (!self->m_Client.InRoom()) {
        Log::Error("[rooms] cannot instantiate '" + key + "' asynchronously: the client is " +
                   ClientStateName(self->m_Client.State()));
        co_return Ref<GameObject>();
    }
    if (roomOwned && !self->m_Client.IsMasterClient()) co_return Ref<GameObject>();
    // A pool fault leaves through this await: the task faults with it and nothing is sent.
    Task<Ref<GameObject>> creating = self->Pool().InstantiateAsync(key, position, rotation);
    Ref<GameObject> object = co_await creating;
    // This test has to come first after the await: until it passes, self may dangle, so even the
    // pool is out of reach and the object is destroyed through the engine.
    if (alive.expired()) {  // the client went while the template loaded
        DestroyWithEngine(object);
        co_return Ref<GameObject>();
    }
    if (!object) co_return Ref<GameObject>();
    // The wait may have spanned a departure from the room or a change of master, so the conditions
    // checked at the start are checked again before ids are taken and anything is sent.
    if (!self->m_Client.InRoom() || (roomOwned && !self->m_Client.IsMasterClient())) {
        Log::Warning("[rooms] asynchronous creation of '" + key + "' dropped: the client is no longer " +
                     (roomOwned ? "the master client" : "in the room"));
        self->Pool().Destroy(object);
        co_return Ref<GameObject>();
    }
    // The parameters are built after the wait, so the timestamp, actor number and level prefix are
    // those of the moment of sending.
    co_return self->FinishCreation(object,
                                   self->MakeParameters(key, position, rotation, group, std::move(data), roomOwned),
                                   EventCode::AsyncInstantiation);
}

// Builds a remote asynchronous creation here. The message queue stays paused meanwhile, so remote
// calls and state that follow the creation do not arrive before its views are registered.
Task<void> NetworkObjects::ReceiveAsync(NetworkObjects* self, std::weak_ptr<const int> alive,
                                        InstantiationParameters parameters) {
    // Nothing later is handled until this copy exists.
    self->m_Client.SetMessageQueueRunning(false);
    QueueResumer resumer(self->m_Client, alive);
    Ref<GameObject> object;
    bool failed = false;
    std::string failure;
    // The failure is just noted here, because whether the registry still exists must be settled
    // before deciding how to finish.
    try {
        Task<Ref<GameObject>> creating = self->Pool().InstantiateAsync(parameters.key, parameters.position,
                                                                       parameters.rotation);
        Ref<GameObject> created = co_await creating;
        object = created;
    } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
    } catch (...) {
        failed = true;
        failure = "an unknown error";
    }
    if (alive.expired()) {
        DestroyWithEngine(object);
        co_return;
    }
    std::string what = "asynchronous creation of '" + parameters.key + "' from " + ActorText(parameters.creator);
    if (failed) {
        Log::Error("[rooms] " + what + " failed: " + failure);
        co_return;
    }
    if (!object) {
        Log::Error("[rooms] " + what + " skipped: the template pool gave no object");
        co_return;
    }
    // The room was left during loading, so the copy goes back to the pool before it takes any id.
    if (!self->m_Client.InRoom()) {
        self->Pool().Destroy(object);
        co_return;
    }
    if (object->ActiveSelf()) Log::Warning("[rooms] the template pool gave '" + parameters.key + "' back active");
    // With allocate false the ids sent by the creator are used, so the same view has the same
    // number on both clients.
    if (self->Prepare(*object, parameters, false))
        if (GameObject* g = object.Get()) self->Activate(*g, parameters);
    // Resuming after activation means the next message finds the object registered and awake. The
    // early exits above resume through the destructor.
    resumer.Resume();
}

// ---- destroy

GameObject& NetworkObjects::InstantiationRoot(GameObject& object) const {
    // Walks up to the top and keeps the last tracked object met, which is the outermost. If a
    // tracked A holds a tracked B that holds the view, the result is A; with no tracked ancestor
    // it is the object itself.
    GameObject* root = &object;
    for (GameObject* g = &object; g; g = g->Parent())
        if (std::any_of(m_Instantiated.begin(), m_Instantiated.end(), [g](const Ref<GameObject>& r) { return r == g; }))
            root = g;
    return *root;
}

// Releases ids at once instead of waiting for the pool to finish destroying the object. The sweep
// also drops tracked references that have died.
void NetworkObjects::Forget(GameObject& object) {
    for (NetworkView* v : ViewsOf(object)) Unregister(*v);
    std::erase_if(m_Instantiated, [&object](const Ref<GameObject>& r) { return !r || r == &object; });
}

void NetworkObjects::DestroyHere(Ref<GameObject> object) {
    GameObject* g = object.Get();
    if (!g) return;
    Forget(*g);
    Pool().Destroy(std::move(object));
}

// Destroys an object here and on the other clients. Refusals are logged and return false, except a
// dead reference, which returns false silently.
bool NetworkObjects::Destroy(Ref<GameObject> object) {
    GameObject* g = object.Get();
    if (!g) return false;
    std::vector<NetworkView*> views = ViewsOf(*g);
    if (views.empty()) {
        Log::Error("[rooms] cannot destroy '" + g->Path() + "' over the network: it has no network view");
        return false;
    }
    if (!m_Client.InRoom()) {
        Log::Error("[rooms] cannot destroy '" + g->Path() + "' over the network: the client is " +
                   ClientStateName(m_Client.State()));
        return false;
    }
    // The first view in the hierarchy decides whether this client may destroy the object.
    NetworkView& first = *views.front();
    if (!first.IsMine()) {
        Log::Error("[rooms] network destroy of '" + g->Path() + "' refused: actor " +
                   std::to_string(first.ControllerActorNr()) + " controls view " + std::to_string(first.ViewId()) +
                   ", not this client (actor " + std::to_string(m_Client.LocalActorNumber()) + ")");
        return false;
    }
    // The ids are collected before DestroyHere, which unregisters the views. Views without an id
    // are left out, since the other clients could not find them.
    RoomArray ids;
    for (NetworkView* v : views)
        if (v->ViewId() != 0) ids.emplace_back(v->ViewId());
    m_Client.RaiseInternalEvent(EventCode::Destroy, RoomValue{RoomMap{{NetParam::Views, RoomValue{std::move(ids)}}}},
                                RaiseEventOptions{});
    DestroyHere(std::move(object));
    return true;
}

// ---- ownership and remote calls

bool NetworkObjects::SendOwnership(NetworkView& view, int actorNumber) {
    // To the others: it applies here at once. The cache keeps it for later joiners (and for this client's
    // own rejoin).
    RaiseEventOptions options;
    options.receivers = ReceiverGroup::Others;
    options.caching = EventCaching::AddToRoomCacheGlobal;
    bool sent = m_Client.RaiseInternalEvent(
        EventCode::OwnershipTransfer,
        RoomValue{RoomMap{{NetParam::View, RoomValue{view.ViewId()}}, {NetParam::Owner, RoomValue{actorNumber}}}},
        options);
    // If the event could not be sent the owner stays as it was, so this client does not disagree
    // with the others.
    if (!sent) return false;
    view.m_OwnerOverride = actorNumber;
    // Drops the remembered values, so if this client controls an OnChange view again its next
    // state is sent even when it equals the one sent before the transfer.
    m_LastSent.erase(view.ViewId());
    return true;
}

bool NetworkObjects::SendRpc(const NetworkView& view, const std::string& method, const RaiseEventOptions& options,
                             RoomArray args) {
    // The level prefix lets HandleRpc drop the call on a client for which OtherLevel holds; the
    // options decide who receives it and whether it is cached.
    RoomMap payload{{NetParam::View, RoomValue{view.ViewId()}},
                    {NetParam::Method, RoomValue{method}},
                    {NetParam::Args, RoomValue{std::move(args)}},
                    {NetParam::Time, RoomValue{m_Client.ServerTimestamp()}},
                    {NetParam::Prefix, RoomValue::Byte(m_LevelPrefix)}};
    return m_Client.RaiseInternalEvent(EventCode::Rpc, RoomValue{std::move(payload)}, options);
}

// ---- observed state

void NetworkObjects::Tick(std::chrono::steady_clock::time_point now) {
    if (!m_Client.InRoom() || m_Views.empty()) return;
    if (now < m_NextSerialization) return;
    // State goes out no faster than the send rate, and at least once a second, which also keeps
    // the division below from meeting zero. Rates of 10 and 20 give 10, so an interval of 100 ms.
    int rate = std::max(1, std::min(m_Client.SerializationRate(), m_Client.SendRate()));
    auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate));
    // Keeps a steady beat when slightly late and drops missed beats when far behind. With 100 ms
    // and a due time of 1000, a tick at 1030 sets 1100, while one at 1250 sets 1350 instead of
    // sending several times to catch up.
    m_NextSerialization = m_NextSerialization + interval > now ? m_NextSerialization + interval : now + interval;

    // A snapshot: serialization code may create or destroy views.
    std::vector<Ref<NetworkView>> views;
    for (const auto& [id, ref] : m_Views)
        if (ref) views.push_back(ref);
    int local = m_Client.LocalActorNumber();
    int timestamp = m_Client.ServerTimestamp();
    RoomArray states;
    for (const Ref<NetworkView>& ref : views) {
        NetworkView* view = ref.Get();
        if (!view || view->synchronization == ViewSynchronization::Off || !view->IsMine()) continue;
        std::vector<INetworkObservable*> observed = view->Observed();
        if (observed.empty()) continue;
        int id = view->ViewId();
        NetworkStream stream(true);
        NetworkMessageInfo info{local, timestamp, view};
        // A view that throws loses its state for this tick, since a half-filled stream would be
        // misread; the other views are still sent.
        try {
            for (INetworkObservable* o : observed) o->OnSerializeNetworkView(stream, info);
        } catch (const std::exception& e) {
            Log::Error("[rooms] serializing view " + std::to_string(id) + " failed: " + e.what());
            continue;
        }
        RoomArray values = stream.TakeValues();
        // An unchanged OnChange view is left out. An id with no remembered values is sent, which
        // is why clearing m_LastSent when a player enters refreshes the newcomer.
        if (view->synchronization == ViewSynchronization::OnChange) {
            auto last = m_LastSent.find(id);
            if (last != m_LastSent.end() && last->second == values) continue;
            // Copied, because the values are moved into the event just below.
            m_LastSent[id] = values;
        }
        // HandleState expects exactly this pair of id and values, and skips an entry of another
        // size.
        states.emplace_back(RoomArray{RoomValue{id}, RoomValue{std::move(values)}});
    }
    if (states.empty()) return;
    RoomMap payload{{NetParam::States, RoomValue{std::move(states)}},
                    {NetParam::Time, RoomValue{timestamp}},
                    {NetParam::Prefix, RoomValue::Byte(m_LevelPrefix)}};
    m_Client.RaiseInternalEvent(EventCode::SerializeState, RoomValue{std::move(payload)}, RaiseEventOptions{});
}

// ---- receiving

void NetworkObjects::HandleEvent(std::uint8_t code, const RoomValue& data, int sender) {
    // Handlers may run game code or meet unexpected data, so a standard exception ends this one
    // event and is logged instead of reaching the caller.
    try {
        switch (code) {
            case EventCode::Rpc: return HandleRpc(data, sender);
            case EventCode::SerializeState: return HandleState(data, sender);
            case EventCode::Instantiation: return HandleCreation(data, sender, false);
            case EventCode::AsyncInstantiation: return HandleCreation(data, sender, true);
            case EventCode::Destroy: return HandleDestroy(data, sender);
            case EventCode::OwnershipTransfer: return HandleOwnership(data, sender);
            default: Log::Error("[rooms] network event " + std::to_string(code) + " from " + ActorText(sender) + " dropped");
        }
    } catch (const std::exception& e) {
        Log::Error("[rooms] network event " + std::to_string(code) + " from " + ActorText(sender) + " failed: " + e.what());
    }
}

void NetworkObjects::HandleRpc(const RoomValue& data, int sender) {
    const RoomMap* m = data.Get<RoomMap>();
    if (!m) return Log::Error("[rooms] remote call from " + ActorText(sender) + " skipped: the payload is a " + KindOf(data));
    const std::int32_t* viewId = FieldOf(*m, NetParam::View).Get<std::int32_t>();
    const std::string* method = FieldOf(*m, NetParam::Method).Get<std::string>();
    RoomArray args;
    std::int32_t time = 0;
    std::uint8_t prefix = 0;
    // Missing arguments, time or prefix fall back to an empty list and zeros; one of the wrong
    // kind drops the whole call.
    if (!viewId || !method || !OptionalField(*m, NetParam::Args, args) || !OptionalField(*m, NetParam::Time, time) ||
        !OptionalField(*m, NetParam::Prefix, prefix))
        return Log::Error("[rooms] remote call from " + ActorText(sender) + " skipped: malformed payload " + ToDebugString(data));
    if (OtherLevel(prefix)) return;
    NetworkView* view = Find(*viewId);
    if (!view)
        return Log::Error("[rooms] remote call '" + *method + "' from " + ActorText(sender) + " skipped: unknown view " +
                          std::to_string(*viewId));
    view->InvokeRpc(*method, args, NetworkMessageInfo{sender, time, view});
}

void NetworkObjects::HandleState(const RoomValue& data, int sender) {
    const RoomMap* m = data.Get<RoomMap>();
    const RoomArray* states = m ? FieldOf(*m, NetParam::States).Get<RoomArray>() : nullptr;
    std::int32_t time = 0;
    std::uint8_t prefix = 0;
    // states is null whenever m is, so the short circuit keeps *m from being read when the payload
    // is not a map.
    if (!states || !OptionalField(*m, NetParam::Time, time) || !OptionalField(*m, NetParam::Prefix, prefix))
        return Log::Error("[rooms] state from " + ActorText(sender) + " skipped: malformed payload");
    if (OtherLevel(prefix)) return;
    for (const RoomValue& entry : *states) {
        const RoomArray* pair = entry.Get<RoomArray>();
        const std::int32_t* id = pair && pair->size() == 2 ? (*pair)[0].Get<std::int32_t>() : nullptr;
        const RoomArray* values = pair && pair->size() == 2 ? (*pair)[1].Get<RoomArray>() : nullptr;
        // A malformed entry is skipped on its own, and the entries after it are still read.
        if (!id || !values) {
            Log::Error("[rooms] state entry from " + ActorText(sender) + " skipped: " + ToDebugString(entry));
            continue;
        }
        NetworkView* view = Find(*id);
        if (!view) {
            // The state of an object not created here yet is normal (its creation may still be on its way).
            if (!m_UnknownStateLogged) {
                m_UnknownStateLogged = true;
                Log::Info("[rooms] state for unknown view " + std::to_string(*id) + " skipped (logged once)");
            }
            continue;
        }
        // This client's own values are the current ones for a view it controls, so incoming state
        // must not overwrite them.
        if (view->IsMine()) continue;
        // Only the view's controller speaks for it.
        if (sender != view->ControllerActorNr()) {
            Log::Error("[rooms] state of view " + std::to_string(*id) + " from " + ActorText(sender) +
                       " skipped: actor " + std::to_string(view->ControllerActorNr()) + " controls it");
            continue;
        }
        // An observer may destroy the view while reading; the reference is tested before each
        // further observer, as the list holds plain pointers.
        Ref<NetworkView> ref(view);
        // Each view reads from its own stream, so an observer that takes too few values cannot
        // shift those of the next view.
        NetworkStream stream(false, *values);
        NetworkMessageInfo info{sender, time, view};
        try {
            for (INetworkObservable* o : view->Observed()) {
                if (!ref) break;
                o->OnSerializeNetworkView(stream, info);
            }
        } catch (const std::exception& e) {
            Log::Error("[rooms] reading the state of view " + std::to_string(*id) + " failed: " + e.what());
        }
    }
}

// Checks everything about a creation before the pool is asked, so a refused one leaves no object
// behind.
void NetworkObjects::HandleCreation(const RoomValue& data, int sender, bool async) {
    std::string why;
    std::optional<InstantiationParameters> p = DecodeInstantiation(data, &why);
    if (!p) return Log::Error("[rooms] creation from " + ActorText(sender) + " skipped: " + why);
    if (OtherLevel(p->levelPrefix)) return;
    // Set from the event itself, so the ownership and id checks below rest on who sent it.
    p->creator = sender;
    // A player's objects take ids of the player's own range, room objects the room's.
    int first = p->roomOwned ? 1 : sender * kViewIdsPerActor + 1;
    // Sender 3 may use 3001 to 3999, and a room object 1 to 999. One id outside the range refuses
    // the whole creation.
    int last = p->roomOwned ? kViewIdsPerActor - 1 : sender * kViewIdsPerActor + kViewIdsPerActor - 1;
    for (int id : p->viewIds)
        if (id < first || id > last)
            return Log::Error("[rooms] creation of '" + p->key + "' from " + ActorText(sender) + " skipped: view id " +
                              std::to_string(id) + " is outside " + std::to_string(first) + ".." + std::to_string(last));
    // Also stops a creation that arrives twice from building a second copy over live views.
    for (int id : p->viewIds)
        if (Find(id))
            return Log::Error("[rooms] creation of '" + p->key + "' from " + ActorText(sender) + " skipped: view id " +
                              std::to_string(id) + " is in use here");
    // The engine:: qualifier is needed: inside this class plain Forget names the member that
    // unregisters an object.
    if (async) return engine::Forget(ReceiveAsync(this, m_Alive, std::move(*p)));
    Ref<GameObject> object = Pool().Instantiate(p->key, p->position, p->rotation);
    if (!object)
        return Log::Error("[rooms] creation of '" + p->key + "' from " + ActorText(sender) +
                          " skipped: the template pool gave no object");
    // allocate is false, so the object takes the sender's ids and no new ones are drawn.
    Complete(*object, *p, false);
}

// Works in two passes: it first resolves the ids to root objects, then destroys them. One known
// view controlled by someone else refuses the whole event before anything is destroyed; unknown
// ids are passed over as long as one is known.
void NetworkObjects::HandleDestroy(const RoomValue& data, int sender) {
    const RoomMap* m = data.Get<RoomMap>();
    const RoomArray* ids = m ? FieldOf(*m, NetParam::Views).Get<RoomArray>() : nullptr;
    if (!ids || ids->empty())
        return Log::Error("[rooms] destroy from " + ActorText(sender) + " skipped: malformed payload " + ToDebugString(data));
    std::vector<Ref<GameObject>> roots;
    for (const RoomValue& v : *ids) {
        // A value that is not an int becomes 0, which Register does not accept as an id, so the
        // lookup finds nothing.
        NetworkView* view = Find(v.IntOr(0));
        if (!view) continue;
        if (sender != view->ControllerActorNr()) {
            Log::Error("[rooms] destroy of view " + std::to_string(view->ViewId()) + " from " + ActorText(sender) +
                       " skipped: actor " + std::to_string(view->ControllerActorNr()) + " controls it");
            return;
        }
        Ref<GameObject> root(InstantiationRoot(view->GetGameObject()));
        // Several views under one root would otherwise list it more than once.
        if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    }
    if (roots.empty())
        return Log::Error("[rooms] destroy from " + ActorText(sender) + " skipped: unknown view " + ToDebugString(ids->front()));
    // Destroying inside the loop above would unregister views that later ids still have to find.
    for (const Ref<GameObject>& root : roots) DestroyHere(root);
}

void NetworkObjects::HandleOwnership(const RoomValue& data, int sender) {
    const RoomMap* m = data.Get<RoomMap>();
    const std::int32_t* viewId = m ? FieldOf(*m, NetParam::View).Get<std::int32_t>() : nullptr;
    const std::int32_t* owner = m ? FieldOf(*m, NetParam::Owner).Get<std::int32_t>() : nullptr;
    // Owner 0 is accepted, since it gives the view to the room; negative numbers are not.
    if (!viewId || !owner || *owner < 0)
        return Log::Error("[rooms] ownership transfer from " + ActorText(sender) + " skipped: malformed payload " +
                          ToDebugString(data));
    NetworkView* view = Find(*viewId);
    if (!view)
        return Log::Error("[rooms] ownership transfer from " + ActorText(sender) + " skipped: unknown view " +
                          std::to_string(*viewId));
    // The controller hands the view on. A sender who is no longer in the room is the room's cache replaying
    // an earlier transfer to this late joiner, which the players then in the room checked.
    const Room* room = m_Client.CurrentRoom();
    // Without a current room nothing counts as replayed, so the sender must then be the
    // controller.
    bool replayed = room && !room->GetPlayer(sender);
    if (sender != view->ControllerActorNr() && !replayed)
        return Log::Error("[rooms] ownership transfer of view " + std::to_string(*viewId) + " from " + ActorText(sender) +
                          " skipped: actor " + std::to_string(view->ControllerActorNr()) + " controls it");
    view->m_OwnerOverride = *owner;
    m_LastSent.erase(*viewId);
}

// ---- leaving

void NetworkObjects::OnLeftRoom() {
    // The list is taken out first because destroying objects can run code that changes
    // m_Instantiated during the loop. The clear makes the emptied state certain after the move.
    std::vector<Ref<GameObject>> objects = std::move(m_Instantiated);
    m_Instantiated.clear();
    for (const Ref<GameObject>& object : objects) {
        GameObject* g = object.Get();
        if (!g) continue;
        // Views are unregistered before the pool gets the object, so ids are free even if the pool
        // keeps the object for reuse.
        for (NetworkView* v : ViewsOf(*g)) Unregister(*v);
        Pool().Destroy(object);
    }
    // Views of instantiations no longer under a tracked root go too; scene views stay.
    std::erase_if(m_Views, [](const auto& entry) {
        // Dead entries are dropped here too. The flag is cleared by hand because the entry is
        // erased directly, without Unregister.
        NetworkView* v = entry.second.Get();
        if (v && v->IsNetworkInstantiated()) v->m_Registered = false;
        return !v || v->IsNetworkInstantiated();
    });
    // Remembered values belong to the room just left; kept, they could suppress the first OnChange
    // state in the next one.
    m_LastSent.clear();
    // The zero time point makes the first Tick in the next room due at once.
    m_NextSerialization = {};
    m_UnknownStateLogged = false;
}

}  // namespace engine::rooms
