#pragma once
// The match game's tests: one engine on a virtual clock and a real room server on loopback whose logic
// relays: a client raises kRelay with [code, payload] and the server sends that event to every actor, as
// the match rules do; every other event sent to the logic is recorded. Clients in the room are plain room
// clients; the one the game code acts on is given to RoomNetwork and to the room event handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/assets/Addressables.hpp"
#include "localbackend/rooms/RoomServerLogic.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/RoomNetwork.hpp"
#include "match/flow/RoomController.hpp"
#include "rooms/RoomTestSupport.hpp"
#include "support/EngineFixture.hpp"

namespace matchgametest {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;
using roomtest::TestClient;

inline constexpr std::uint8_t kRelay = 199;  // free: neither a match event nor reserved

struct LogicEvent {
    int sender = 0;
    std::uint8_t code = 0;
    RoomValue data;
};

class MatchGameFixture : public testsupport::EngineFixture {
protected:
    MatchGameFixture()
        : m_Rooms([this](const std::string&) -> std::unique_ptr<localbackend::rooms::RoomServerLogic> {
              return std::make_unique<localbackend::rooms::ScriptedRoomLogic>(
                  [this](localbackend::rooms::RoomLogicContext& room, int sender, std::uint8_t code,
                         const RoomValue& data) {
                      const RoomArray* relay = data.Get<RoomArray>();
                      if (code == kRelay && relay && relay->size() == 2) {
                          room.SendEvent(static_cast<std::uint8_t>(relay->at(0).IntOr()), relay->at(1));
                          return;
                      }
                      std::lock_guard<std::mutex> lock(m_LogicMutex);
                      m_LogicEvents.push_back({sender, code, data});
                  });
          }) {}

    void SetUp() override {
        EngineFixture::SetUp();
        engine::GameObject& handler = Scenes().PersistentScene().CreateGameObject("NetworkEventHandler");
        handler.SetActive(false);
        m_Handler = &handler.AddComponent<zk::NetworkEventHandler>();
        handler.SetActive(true);
    }
    void TearDown() override {
        zk::RoomNetwork::SetClient(nullptr);
        zk::RoomController::SetClient(nullptr);
        zk::RoomNetwork::ResetLevelLoad();
        engine::Addressables::Reset();
        EngineFixture::TearDown();
    }

    // `game` (the client the game code acts on) creates room "m", `other` joins it; game is the master
    // unless `otherIsMaster`, in which case other creates the room and game joins.
    void Room(TestClient& game, TestClient& other, bool otherIsMaster = false) {
        zk::RoomNetwork::SetClient(&game.client);
        zk::RoomController::SetClient(&game.client);
        m_Handler->SetClient(game.client);
        TestClient& first = otherIsMaster ? other : game;
        TestClient& second = otherIsMaster ? game : other;
        engine::rooms::RoomOptions options;
        options.publishUserId = true;  // as match rooms do
        ASSERT_TRUE(m_Rooms.Create(first, "ann", "m", options));
        ASSERT_TRUE(m_Rooms.Join(second, "bob", "m"));
        ASSERT_EQ(game.client.IsMasterClient(), !otherIsMaster);
        // The handler subscribed to the client before it had a room: resubscribe to be sure.
        m_Handler->GetGameObject().SetActive(false);
        m_Handler->GetGameObject().SetActive(true);
    }

    // The server's logic sends this event to every actor, as the match rules would.
    void ServerSends(TestClient& via, std::uint8_t code, RoomArray payload) {
        via.client.RaiseEvent(
            kRelay, RoomValue{RoomArray{RoomValue{static_cast<std::int32_t>(code)}, RoomValue{std::move(payload)}}},
            {engine::rooms::ReceiverGroup::Others, {engine::rooms::kServerLogicActor}});
    }

    // Services the clients and steps the engine a frame at a time until the condition holds (a frame guard).
    bool Run(std::initializer_list<TestClient*> clients, const std::function<bool()>& condition, int maxFrames = 3000) {
        std::vector<TestClient*> all(clients);
        for (int i = 0; i < maxFrames; ++i) {
            for (TestClient* c : all) c->client.Service();
            Frames(1);
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Events of this code the server's logic received from clients.
    std::vector<LogicEvent> LogicEvents(std::uint8_t code) {
        std::lock_guard<std::mutex> lock(m_LogicMutex);
        std::vector<LogicEvent> out;
        for (const LogicEvent& e : m_LogicEvents)
            if (e.code == code) out.push_back(e);
        return out;
    }

    std::string Active() {
        engine::Scene* scene = Scenes().GetActiveScene();
        return scene ? scene->Name() : std::string();
    }
    bool IsLoaded(const std::string& name) { return Scenes().GetSceneByName(name) != nullptr; }

    std::mutex m_LogicMutex;
    std::vector<LogicEvent> m_LogicEvents;
    roomtest::RoomFixture m_Rooms;
    // The tests' two room clients: members, so that they outlive the engine's teardown (the components
    // subscribed to them let go of them there).
    TestClient m_First;
    TestClient m_Second;
    zk::NetworkEventHandler* m_Handler = nullptr;
};

}  // namespace matchgametest
