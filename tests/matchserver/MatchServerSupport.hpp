#pragma once
// The match server's tests: the stateful local backend and a room server playing MatchLogic on a clock of
// the test's own, players that are real backend accounts with real room clients on loopback, and helpers
// to read what each client received. Time moves only when a test advances the clock; every wait services
// the clients with short real pauses until what is awaited has arrived.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "characters/records/Character.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/rooms/RoomProtocol.hpp"
#include "heroes/ItemNames.hpp"
#include "localbackend/rooms/RoomServer.hpp"
#include "localbackend/rooms/match/MatchLogic.hpp"
#include "localbackend/state/MatchStore.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/MatchRepository.hpp"
#include "match/OlderRoomEvents.hpp"
#include "match/RoomEventPayloads.hpp"
#include "rooms/RoomServerTestSupport.hpp"
#include "support/BackendFixture.hpp"

namespace matchtest {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;
using localbackend::rooms::match::MatchRules;
using S2C = zk::ServerToClientCodes;
using C2S = zk::ClientToServerCodes;

// The room server's clock: it moves only when the test says so.
class TestClock {
public:
    [[nodiscard]] std::chrono::steady_clock::time_point Now() const {
        return m_Base + std::chrono::milliseconds(m_Offset.load());
    }
    void Advance(double seconds) { m_Offset += static_cast<long long>(seconds * 1000); }

private:
    std::chrono::steady_clock::time_point m_Base = std::chrono::steady_clock::now();
    std::atomic<long long> m_Offset{0};
};

// A backend account with its room client.
struct Player {
    std::string userId;
    std::string session;
    roomtest::TestClient room;

    [[nodiscard]] int Actor() const { return room.client.LocalActorNumber(); }
    // The payloads of the events of this code received from the server, in order.
    [[nodiscard]] std::vector<RoomArray> Of(std::uint8_t code) const {
        std::vector<RoomArray> out;
        for (const roomtest::ReceivedEvent& e : room.events)
            if (e.code == code && e.sender == 0)
                if (const RoomArray* a = e.data.Get<RoomArray>()) out.push_back(*a);
        return out;
    }
    [[nodiscard]] std::size_t Count(std::uint8_t code) const { return Of(code).size(); }
    [[nodiscard]] RoomArray Last(std::uint8_t code) const {
        std::vector<RoomArray> all = Of(code);
        return all.empty() ? RoomArray{} : all.back();
    }
    // The position of the first event of this code whose payload passes the test, in arrival order; -1 when none.
    [[nodiscard]] int IndexOf(std::uint8_t code, const std::function<bool(const RoomArray&)>& which = {}) const {
        for (std::size_t i = 0; i < room.events.size(); ++i) {
            const roomtest::ReceivedEvent& e = room.events[i];
            const RoomArray* a = e.data.Get<RoomArray>();
            if (e.code == code && e.sender == 0 && a && (!which || which(*a))) return static_cast<int>(i);
        }
        return -1;
    }
    template <typename Event>
    void Send(const Event& event) {
        EXPECT_TRUE(event.SendToServer(room.client));
    }
    // Any data, to the server's logic alone.
    void Raise(std::uint8_t code, const RoomValue& data) {
        room.client.RaiseEvent(code, data, {engine::rooms::ReceiverGroup::Others, {engine::rooms::kServerLogicActor}});
    }
};

// The user id of a character record, and whether it is a bot's.
inline std::string RecordUser(const RoomArray& r) { return r.at(zk::CharacterSlot::UserId).StringOr(); }
inline bool RecordIsBot(const RoomArray& r) { return r.at(zk::CharacterSlot::IsBot).Or<bool>(false); }

class MatchServerFixture : public testsupport::BackendFixture {
protected:
    // The rates refill with the server's clock, which stands still between the test's steps, while the clients
    // go on sending their views' updates every frame: the more frames a wait takes (a loaded machine), the
    // sooner a standing clock would run a burst dry and drop a later hit. The rates stay; the bursts are wide.
    virtual void Limits(localbackend::rooms::RoomLimits& limits) const {
        limits.eventBurst = 1e7;
        limits.eventByteBurst = 1e10;
        limits.propertyChangeBurst = 1e6;
    }

    void SetUp() override {
        BackendFixture::SetUp();
        store = localbackend::MatchStore::Of(state);
        localbackend::rooms::RoomServerOptions options;
        options.port = 0;
        options.sessionUser = [s = state](const std::string& token) { return s->SessionUser(token); };
        options.logicFactory = localbackend::rooms::match::MatchLogicFactory(store, rules);
        options.clock = [this] { return clock.Now(); };
        options.idleTimeout = std::chrono::milliseconds(0);  // the clock jumps: no silence limit
        Limits(options.limits);
        options.logicTick = std::chrono::milliseconds(2);
        options.log = serverLog.Hook();
        server = std::make_unique<localbackend::rooms::RoomServer>(std::move(options));
        server->Start();
        store->SetRoomOpener([this](const std::string& id, const engine::rooms::RoomMap& props, int places, int ttl) {
            return server->OpenRoom(id, props, places, ttl);
        });
    }
    void TearDown() override {
        store->SetRoomOpener(nullptr);
        server->Stop();
        BackendFixture::TearDown();
    }

    // A new guest account, its room client connected.
    std::unique_ptr<Player> NewPlayer() {
        auto p = std::make_unique<Player>();
        localbackend::SignInResult signedIn = state->SignUpGuest();
        EXPECT_TRUE(signedIn);
        p->userId = signedIn.tokens.userId;
        p->session = signedIn.tokens.session;
        p->room.client.ConnectToMaster("127.0.0.1", server->Port(), "2.4.3", roomtest::TestAuth(p->userId, p->session));
        EXPECT_TRUE(roomtest::PumpUntil([&] { p->room.client.Service(); },
                                        [&] { return p->room.client.IsConnectedAndReady(); }));
        return p;
    }
    // Queues the player for a match of the mode through the store, as the queue route does; its room opens.
    std::string Queue(const Player& p, int mode) {
        auto queue = store->Enter(p.userId, {mode}, "127.0.0.1", "2.4.3", "");
        EXPECT_TRUE(queue && !queue->empty());
        return queue && !queue->empty() ? queue->front().id : std::string();
    }
    bool Join(Player& p, const std::string& room) {
        const std::size_t failures = p.room.failures.size();
        EXPECT_TRUE(p.room.client.JoinRoom(room));
        bool in = Pump({&p}, [&] { return p.room.client.InRoom() || p.room.failures.size() > failures; });
        if (p.room.failures.size() > failures) ADD_FAILURE() << "join failed: " << p.room.failures.back().second;
        return in && p.room.client.InRoom();
    }

    bool Pump(std::initializer_list<Player*> players, const std::function<bool()>& condition) {
        std::vector<Player*> all(players);
        return roomtest::PumpUntil(
            [all] {
                for (Player* p : all) p->room.client.Service();
            },
            condition);
    }
    // Until every player has at least `count` events of the code.
    bool AwaitEvents(std::initializer_list<Player*> players, std::uint8_t code, std::size_t count = 1) {
        std::vector<Player*> all(players);
        return Pump(players, [&] {
            return std::all_of(all.begin(), all.end(), [&](Player* p) { return p->Count(code) >= count; });
        });
    }
    // Until the server has handled everything this player sent so far: the answer to a property change sent
    // after it comes back in the connection's order.
    bool Handled(Player& p, std::initializer_list<Player*> others = {}) {
        const std::string mark = "player-props:" + std::to_string(p.Actor());
        const auto marks = std::count(p.room.log.begin(), p.room.log.end(), mark);
        p.room.client.SetPlayerProperties(p.Actor(), {{"handled", RoomValue{static_cast<std::int32_t>(marks)}}});
        std::vector<Player*> all(others);
        all.push_back(&p);
        return roomtest::PumpUntil(
            [all] {
                for (Player* o : all) o->room.client.Service();
            },
            [&] { return std::count(p.room.log.begin(), p.room.log.end(), mark) > marks; });
    }
    // Services for a short real while, for checking that nothing (more) arrives.
    void Settle(std::initializer_list<Player*> players, int ms = 60) {
        std::vector<Player*> all(players);
        roomtest::PumpFor(
            [all] {
                for (Player* p : all) p->room.client.Service();
            },
            std::chrono::milliseconds(ms));
    }

    // The two arrivals every client makes (the waiting map, then the map), up to play.
    void PlayerLoads(Player& p) { p.Send(zk::PlayerLoad(p.userId)); }
    void PassToPlay(std::initializer_list<Player*> players) {
        for (Player* p : players) p->Send(zk::PlayerOperative(p->userId));
        ASSERT_TRUE(AwaitEvents(players, S2C::StartMatch));
        for (Player* p : players) p->Send(zk::PlayerReady(p->userId));
        ASSERT_TRUE(AwaitEvents(players, S2C::AllPlayersReady));
        for (Player* p : players) p->Send(zk::PlayerOperative(p->userId));
        ASSERT_TRUE(AwaitEvents(players, S2C::AllPlayersOperative));
        clock.Advance(rules->timing.startCountdown);
        ASSERT_TRUE(AwaitEvents(players, S2C::MatchTimeChanged));
    }

    // Queues, joins and loads the players, lets the bots fill the places and plays up to the first clock.
    std::string Play(int mode, std::initializer_list<Player*> players) {
        std::string match;
        for (Player* p : players) {
            std::string queued = Queue(*p, mode);
            if (match.empty()) match = queued;
            EXPECT_EQ(queued, match);
            EXPECT_TRUE(Join(*p, match));
        }
        for (Player* p : players) {
            PlayerLoads(*p);
            EXPECT_TRUE(AwaitEvents({p}, S2C::InstantiatePlayerEvent));
        }
        clock.Advance(rules->timing.waitForPlayers);
        const int places = rules->Mode(mode).places;
        Player* master = *players.begin();
        EXPECT_TRUE(Pump(players, [&] {
            return static_cast<int>(master->Count(S2C::InstantiatePlayerEvent)) ==
                   places - static_cast<int>(players.size()) + 1;
        }));
        PassToPlay(players);
        return match;
    }

    // The character records this player received (PlayerReceived), by user id.
    static std::optional<RoomArray> Record(const Player& p, const std::string& userId,
                                           std::uint8_t code = S2C::PlayerReceived) {
        std::optional<RoomArray> found;
        for (const RoomArray& r : p.Of(code))
            if (RecordUser(r) == userId) found = r;
        return found;
    }
    // The bots' user ids, as the records name them.
    static std::vector<std::string> Bots(const Player& p) {
        std::vector<std::string> bots;
        for (const RoomArray& r : p.Of(S2C::PlayerReceived))
            if (RecordIsBot(r) && std::find(bots.begin(), bots.end(), RecordUser(r)) == bots.end())
                bots.push_back(RecordUser(r));
        return bots;
    }
    // A weapon id of a character's record (0 primary, 1 secondary, 2 complement).
    static std::string WeaponId(const RoomArray& record, std::size_t slot) {
        return record.at(zk::CharacterSlot::Weapon(slot, zk::CharacterSlot::WeaponId)).StringOr();
    }

    // The client's match repository on the backend's REST side (a scene with the item names, the REST
    // client and the repository), made at the first use.
    zk::APIMatchRepository& Repository() {
        if (!m_Repository) {
            engine::Scene& scene = LoadScene("Post", [](engine::Scene& post) {
                post.CreateGameObject("ItemNames").AddComponent<zk::Zentrik::ItemNames>();
            });
            auto& api = scene.CreateGameObject("API").AddComponent<zk::APIRequest>();
            m_Repository = &scene.CreateGameObject("Matches").AddComponent<zk::APIMatchRepository>();
            m_Repository->m_Request = &api;
        }
        return *m_Repository;
    }
    // Requests go with this player's session.
    void As(const Player& p) { zk::APIRequest::m_Cookie = "session=" + p.session; }

    roomtest::ServerLog serverLog;  // before the server, which writes to it
    TestClock clock;
    std::shared_ptr<MatchRules> rules = std::make_shared<MatchRules>(MatchRules::Default());
    std::shared_ptr<localbackend::MatchStore> store;
    std::unique_ptr<localbackend::rooms::RoomServer> server;

private:
    zk::APIMatchRepository* m_Repository = nullptr;
};

// Two players with their room clients, ready to queue.
class TwoPlayerFixture : public MatchServerFixture {
protected:
    void SetUp() override {
        MatchServerFixture::SetUp();
        a = NewPlayer();
        b = NewPlayer();
    }

    std::unique_ptr<Player> a;
    std::unique_ptr<Player> b;
};

}  // namespace matchtest
