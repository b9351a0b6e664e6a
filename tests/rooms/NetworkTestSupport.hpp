#pragma once
// What the network view tests share: an engine on a virtual clock with an empty scene, a room server on
// loopback, a pump that services the clients and steps one frame per round (task continuations and
// destruction run in frames), test components and the templates "Bot" (a view, two observables and a child
// with its own view), "Crate" (one view) and "Rock" (no view).
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RoomTestSupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Task.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "support/EngineFixture.hpp"

namespace nettest {

using namespace engine;
using namespace engine::rooms;
using roomtest::TestClient;

// Observed state: a position and a score, written on the controller and read elsewhere.
class Mover : public Behaviour, public INetworkObservable {
public:
    Vector3 position{};
    int score = 0;
    int reads = 0;
    int lastSender = 0;

    void OnSerializeNetworkView(NetworkStream& stream, const NetworkMessageInfo& info) override {
        if (stream.IsWriting()) {
            stream.SendNext(position);
            stream.SendNext(score);
            return;
        }
        position = stream.ReceiveNext().Or<Vector3>({});
        score = stream.ReceiveNext().IntOr(-1);
        ++reads;
        lastSender = info.sender;
    }
};

// A second observable: its value follows the Mover's in the stream.
class Tagger : public Behaviour, public INetworkObservable {
public:
    std::string tag;
    int reads = 0;

    void OnSerializeNetworkView(NetworkStream& stream, const NetworkMessageInfo&) override {
        if (stream.IsWriting()) {
            stream.SendNext(tag);
            return;
        }
        tag = stream.ReceiveNext().StringOr("?");
        ++reads;
    }
};

// Writes down its OnNetworkInstantiate.
class Spawned : public Behaviour, public INetworkInstantiated {
public:
    int calls = 0;
    NetworkMessageInfo info;
    RoomArray data;
    bool wasAwake = false;

    void OnNetworkInstantiate(const NetworkMessageInfo& i) override {
        ++calls;
        info = i;
        data = i.view ? i.view->InstantiationData() : RoomArray{};
        wasAwake = m_Awoken;
    }

protected:
    // When the object is first active: marks that the component woke before OnNetworkInstantiate.
    void Awake() override { m_Awoken = true; }

private:
    bool m_Awoken = false;
};

// The owner of remote call handlers in tests.
class Handlers : public Behaviour {};

// A test pool: creates from the engine's templates; its asynchronous creations complete when the test
// releases them (gated) or at once, and may fault.
class GatedPool : public TemplatePool {
public:
    bool gated = true;
    bool giveActive = false;
    int asyncRequests = 0;
    int destroyed = 0;

    Ref<GameObject> Instantiate(const std::string& key, Vector3 position, Quaternion rotation) override {
        Ref<GameObject> object = m_Default.Instantiate(key, position, rotation);
        if (object && giveActive) object->SetActive(true);
        return object;
    }
    Task<Ref<GameObject>> InstantiateAsync(const std::string& key, Vector3 position, Quaternion rotation) override {
        ++asyncRequests;
        if (!gated) return Task<Ref<GameObject>>::FromResult(Instantiate(key, position, rotation));
        m_Pending.push_back(Request{key, position, rotation, {}});
        return m_Pending.back().source.Task();
    }
    void Destroy(Ref<GameObject> object) override {
        ++destroyed;
        m_Default.Destroy(object);
    }

    [[nodiscard]] std::size_t PendingCount() const { return m_Pending.size(); }
    // Creates the waiting objects and completes their tasks.
    void Release() {
        std::vector<Request> pending = std::move(m_Pending);
        m_Pending.clear();
        for (Request& r : pending) r.source.SetResult(Instantiate(r.key, r.position, r.rotation));
    }
    void Fail(const std::exception_ptr& error) {
        std::vector<Request> pending = std::move(m_Pending);
        m_Pending.clear();
        for (Request& r : pending) r.source.SetException(error);
    }

private:
    struct Request {
        std::string key;
        Vector3 position;
        Quaternion rotation;
        TaskCompletionSource<Ref<GameObject>> source;
    };
    DefaultTemplatePool m_Default;
    std::vector<Request> m_Pending;
};

class NetFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_Rooms = std::make_unique<roomtest::RoomFixture>();
        EmptyScene();
        Templates& templates = Engine().GetTemplates();
        templates.Register("Bot", [](GameObject& root) {
            root.AddComponent<NetworkView>();
            root.AddComponent<Mover>();
            root.AddComponent<Tagger>();
            root.AddComponent<Spawned>();
            GameObject& turret = GameObject::Create("Turret", &root);
            turret.AddComponent<NetworkView>();
            turret.AddComponent<Spawned>();
        });
        templates.Register("Crate", [](GameObject& root) {
            root.AddComponent<NetworkView>();
            root.AddComponent<Spawned>();
        });
        templates.Register("Rock", [](GameObject& root) { root.AddComponent<Spawned>(); });
    }
    void TearDown() override {
        m_Rooms.reset();
        EngineFixture::TearDown();
    }

    roomtest::RoomFixture& Rooms() { return *m_Rooms; }
    bool Create(TestClient& c, const std::string& user, const std::string& room = "r") {
        return m_Rooms->Create(c, user, room);
    }
    bool Join(TestClient& c, const std::string& user, const std::string& room = "r") {
        return m_Rooms->Join(c, user, room);
    }

    // Pumps until every one of the clients is in the room and sees all of them (joins reach the others later).
    bool Together(std::initializer_list<TestClient*> clients) {
        auto count = static_cast<int>(clients.size());
        return Pump(clients, [&] {
            for (TestClient* c : clients) {
                const Room* room = c->client.CurrentRoom();
                if (!room || room->PlayerCount() != count) return false;
            }
            return true;
        });
    }

    // Services the clients and steps a frame per round until the condition holds (real time, 20 s at most).
    bool Pump(std::initializer_list<TestClient*> clients, const std::function<bool()>& condition) {
        return roomtest::PumpUntil([this, clients] { Round(clients); }, condition);
    }
    // The same for a while (for checking that nothing arrives).
    void PumpFor(std::initializer_list<TestClient*> clients, std::chrono::milliseconds time) {
        roomtest::PumpFor([this, clients] { Round(clients); }, time);
    }
    void Round(std::initializer_list<TestClient*> clients) {
        roomtest::ServiceAll(clients);
        Engine().Step(kFrame);
    }

    // A scene object with a network view bound to the client and given its id before it wakes, plus the
    // components C.
    template <typename... C>
    NetworkView& SceneView(TestClient& c, int viewId, const std::string& name = "View") {
        GameObject& object = GameObject::Create(name);
        object.SetActive(false);
        NetworkView& view = object.AddComponent<NetworkView>();
        view.SetClient(c.client);
        view.SetViewId(viewId);
        (object.AddComponent<C>(), ...);
        object.SetActive(true);
        return view;
    }

    // The client's copy of a view's object (nullptr when it has no such view).
    static GameObject* CopyOf(TestClient& c, int viewId) {
        NetworkView* view = c.client.Network().Find(viewId);
        return view ? &view->GetGameObject() : nullptr;
    }

    // Root objects of the active scene with this name (destroyed ones are gone after their frame).
    std::size_t RootsNamed(const std::string& name) {
        std::size_t n = 0;
        for (GameObject* g : Scenes().GetActiveScene()->RootObjects())
            if (g->Name() == name) ++n;
        return n;
    }

    std::size_t ErrorCount() const { return Errors().size(); }

private:
    std::unique_ptr<roomtest::RoomFixture> m_Rooms;
};

}  // namespace nettest
