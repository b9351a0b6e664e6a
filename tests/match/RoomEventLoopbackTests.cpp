// Room events through a real room server on loopback: every client event reaches the server's logic alone
// with the payload the table gives, every server event reaches its receivers through the handler, and what
// a receiver must not take (a malformed payload, a server code raised by a player) changes nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "MatchTestSupport.hpp"
#include "characters/CharacterRecordSample.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/OlderRoomEvents.hpp"
#include "match/RoomEventPayloads.hpp"
#include "match/ServerToClientEvents.hpp"
#include "rooms/RoomTestSupport.hpp"

namespace {

using namespace matchtest;
using localbackend::rooms::RoomLogicContext;
using localbackend::rooms::ScriptedRoomLogic;
using roomtest::TestClient;
using zk::NetworkEventHandler;
using zk::PayloadShape;

// Raised by the test client to have the logic send its queued events back.
constexpr std::uint8_t kSendQueued = 199;

// Runs two clients in one room of a server whose scripted logic records what it receives. Code 199
// is the exception: on it the logic sends the queued events back to whoever raised it. Tests of
// client events read that record; tests of server events queue payloads, call SendQueued and look
// at what the receivers heard. The record and the queue are shared with a server thread and are
// touched only under m_Mutex. Setup creates the room, joins the second client and then ties the
// handler to the first one.
class LoopbackTest : public RegistryFixture {
protected:
    struct Seen {
        int sender;
        std::uint8_t code;
        RoomValue data;
    };

    void SetUp() override {
        RegistryFixture::SetUp();
        m_Rooms = std::make_unique<roomtest::RoomFixture>([this](const std::string&) {
            return std::make_unique<ScriptedRoomLogic>(
                [this](RoomLogicContext& room, int sender, std::uint8_t code, const RoomValue& data) {
                    std::lock_guard lock(m_Mutex);  // the logic runs on a server thread
                    // The trigger itself is left out of the record, so counts and indexes there
                    // cover only the events under test.
                    if (code != kSendQueued) {
                        m_Seen.push_back({sender, code, data});
                        return;
                    }
                    // Goes to the raising client alone, so the other player receives none of the
                    // queued events.
                    for (const auto& [c, payload] : m_Queued) room.SendEvent(c, payload, {sender});
                    // Emptied after sending, so a test can queue and send several batches without
                    // repeating earlier ones.
                    m_Queued.clear();
                });
        });
        // The creator enters first and becomes actor 1, the sender number checked in the client
        // event test.
        ASSERT_TRUE(m_Rooms->Create(m_Me, "me", "match"));
        ASSERT_TRUE(m_Rooms->Join(m_Other, "other", "match"));
        LoadScene("Match", [this](engine::Scene& scene) {
            auto& handler = scene.CreateGameObject("Events").AddComponent<NetworkEventHandler>();
            handler.SetClient(m_Me.client);
        });
    }

    void Queue(std::uint8_t code, RoomArray payload) {
        std::lock_guard lock(m_Mutex);
        m_Queued.emplace_back(code, RoomValue{std::move(payload)});
    }
    // Has the server's logic send the queued events to this test's client, and waits until they arrived.
    bool SendQueued() {
        std::size_t expected = 0;
        {
            std::lock_guard lock(m_Mutex);
            // Counted before the trigger is raised, because the logic empties the queue on its own
            // thread. Events received earlier stay in the client's list: after a first batch of
            // two, one more queued event means waiting for three.
            expected = m_Me.events.size() + m_Queued.size();
        }
        // Addressed to the server's logic only, so the other client does not see the trigger.
        m_Me.client.RaiseEvent(kSendQueued, RoomValue{},
                               {engine::rooms::ReceiverGroup::Others, {engine::rooms::kServerLogicActor}});
        return m_Rooms->Pump({&m_Me, &m_Other}, [&] { return m_Me.events.size() == expected; });
    }
    // Returns a copy made under the lock, so the caller can walk through it while the server
    // thread goes on recording.
    std::vector<Seen> SeenByLogic() {
        std::lock_guard lock(m_Mutex);
        return m_Seen;
    }
    bool LogicHasSeen(std::size_t count) {
        // Takes the lock anew for each look and does not hold it while pumping, which would block
        // the logic. More events than asked for also satisfy it, so an exact count needs its own
        // check.
        return m_Rooms->Pump({&m_Me, &m_Other}, [&] { return SeenByLogic().size() >= count; });
    }

    // The mutex and both lists are declared before m_Rooms and so are destroyed after it: the
    // server's logic uses them for as long as the server exists.
    std::mutex m_Mutex;
    std::vector<Seen> m_Seen;
    std::vector<std::pair<std::uint8_t, RoomValue>> m_Queued;
    std::unique_ptr<roomtest::RoomFixture> m_Rooms;
    TestClient m_Me;
    TestClient m_Other;
};

struct Sent {
    RoomArray payload;
    // A reference, so the shape has to outlive this record, as the tables' shapes do.
    const PayloadShape& shape;
    bool sent;
};

// What an event sends, and whether it went.
template <typename E>
Sent Send(const E& event, const PayloadShape& shape, engine::rooms::RoomClient& client) {
    // Braces evaluate from left to right, so the payload is taken before the event is sent.
    return {event.EventData(), shape, event.SendToServer(client)};
}

TEST_F(LoopbackTest, EveryClientEventReachesTheServersLogicAloneWithItsTabledPayload) {
    namespace P = zk::ClientToServerPayloads;
    namespace O = zk::OlderClientToServerPayloads;
    engine::rooms::RoomClient& me = m_Me.client;
    // The order matters: entry i is compared below with the i-th event the logic recorded.
    const std::vector<Sent> sent = {
        Send(zk::PlayerHitted("me", "other", "w1", zk::HitMultiplier(0.25f), 1.0f), P::PlayerHitted, me),
        Send(zk::PlayerReady("me"), P::PlayerReady, me),
        Send(zk::PlayerEquippedCTS("me", "07", "0420", 2), P::PlayerEquippedCTS, me),
        Send(zk::HealPlayer("me"), P::HealPlayer, me),
        Send(zk::PlayerRespawn("me"), P::PlayerRespawn, me),
        Send(zk::PlayerDeath("me"), P::PlayerDeath, me),
        Send(zk::PlayerOperative("me"), P::PlayerOperative, me),
        Send(zk::PlayerLoad("me"), P::PlayerLoad, me),
        Send(zk::DamageEvent(2, 1, 2001, 1001, 0.5f, 1.5f, 2.5f, 0.3f, 40.0f, false, "me", "other", false, "w1"),
             O::DamageEvent, me),
        Send(zk::OutsideStormEvent("me", 1001), O::OutsideStormEvent, me),
        Send(zk::InsideStormEvent("me"), O::InsideStormEvent, me),
        Send(zk::HealPlayerEvent("me", 12.5f), O::HealPlayerEvent, me),
        Send(zk::UltimatumPlayer("me", true), O::UltimatumPlayer, me),
        Send(zk::DamageReductionPlayer("me", 70.0f), O::DamageReductionPlayer, me),
        Send(zk::DebuffPlayerEvent("", 2001, 4), O::DebuffPlayerEvent, me),
        Send(zk::ExtraDamageEvent("me", 0.0f), O::ExtraDamageEvent, me),
    };
    ASSERT_TRUE(LogicHasSeen(sent.size()));

    std::vector<Seen> seen = SeenByLogic();
    // The wait above accepts extra events; this catches an event that was sent twice.
    ASSERT_EQ(seen.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(sent[i].shape.name);
        EXPECT_TRUE(sent[i].sent);
        EXPECT_EQ(seen[i].sender, 1);
        EXPECT_EQ(seen[i].code, sent[i].shape.code);
        // Get gives null when the value holds another kind, hence the check before it is read.
        const RoomArray* arrived = seen[i].data.Get<RoomArray>();
        ASSERT_TRUE(arrived);
        EXPECT_EQ(*arrived, sent[i].payload);  // every kind as it left: the floats stay floats
        EXPECT_EQ(zk::PayloadFault(sent[i].shape, *arrived), std::nullopt);
    }
    // Nothing went to the other player; in particular no older 101 reached its PlayerDamaged receivers.
    m_Rooms->PumpFor({&m_Me, &m_Other}, std::chrono::milliseconds(30));
    EXPECT_TRUE(m_Other.events.empty());
}

TEST_F(LoopbackTest, EveryServerEventReachesItsReceiversWithItsPayload) {
    namespace S = zk::ServerToClientPayloads;
    // One value each of text, int and float fills the positions whose content does not matter
    // here, only their kind.
    const RoomValue s{"text"};
    const RoomValue i{3};
    const RoomValue f{1.5f};
    // Keyed by code, so two events with the same code would collapse into one entry and fail the
    // size check below.
    std::map<std::uint8_t, RoomArray> payloads = {
        {zk::InstantiatePlayerEvent::EvCode, charactertest::SampleCharacterRecord()},
        {zk::PlayerDamaged::EvCode, {f, f, s, s, i, i, s, s, s}},
        {zk::PlayerDied::EvCode, {s, s, i, i, i, i}},
        {zk::StartMatch::EvCode, {}},
        {zk::PlayerPropertyChanged::EvCode, {}},
        {zk::MatchTimeChanged::EvCode, {RoomValue{95}, RoomValue{"01:35"}}},
        {zk::AllPlayersReady::EvCode, {}},
        {zk::MatchEnded::EvCode, {RoomValue{0}}},
        {zk::Feedback::EvCode, {RoomValue{"Blue took the base"}}},
        {zk::DestroyPlayer::EvCode, {RoomValue{"other"}}},
        {zk::PlayerHealed::EvCode, {s, f, f, i, s, s}},
        {zk::RespawnPlayer::EvCode, {s, i}},
        {zk::RespawnPlayerCountdown::EvCode, {RoomValue{5}}},
        {zk::PlayerEquipped::EvCode, {s, RoomValue{"07"}, s, s, i, f, f, f, f, f, f, f, f, i, RoomValue{80}, s, i}},
        {zk::DropsSpawned::EvCode, {}},
        {zk::BaseDamaged::EvCode, {f, f, s, i, s}},
        {zk::CloseRoom::EvCode, {}},
        {zk::PlayerReceived::EvCode, charactertest::SampleCharacterRecord()},
        {zk::AllPlayersOperative::EvCode, {}},
        {zk::MatchEnding::EvCode, {RoomValue{zk::MatchEnding::kCancel}}},
        {zk::RoundEnded::EvCode, {RoomValue{1}, RoomValue{2}}},
        {zk::RestartRound::EvCode, {}},
        {zk::PlayerScoreChanged::EvCode, {s, i, i, i, i, i, s, s, s}},
        {zk::StormStarted::EvCode, {}},
    };
    // An event added to the server's table needs a payload above, or the test stops here.
    ASSERT_EQ(payloads.size(), S::All.size());
    // The callbacks keep pointers to these listeners. A map leaves its elements in place as it
    // grows; a vector could move them.
    std::map<std::uint8_t, Listener> listeners;
    for (auto& [code, payload] : payloads) {
        Listen(code, listeners[code]);
        Queue(code, payload);
    }
    ASSERT_TRUE(SendQueued());
    for (const auto& [code, payload] : payloads) {
        SCOPED_TRACE(static_cast<int>(code));
        // Each code has its own listener, so an event that arrived twice or under a wrong code
        // shows here.
        ASSERT_EQ(listeners[code].heard.size(), 1u);
        EXPECT_EQ(listeners[code].heard[0], payload);
        EXPECT_EQ(zk::PayloadFault(*S::Find(code), listeners[code].heard[0]), std::nullopt);
    }
    EXPECT_EQ(zk::PlayerReceived::Read(listeners[zk::PlayerReceived::EvCode].heard[0])->m_HashedUserId, 1066);
    EXPECT_EQ(zk::MatchTimeChanged::Read(listeners[zk::MatchTimeChanged::EvCode].heard[0])->m_Text, "01:35");
    // The accuracy was queued as the int 80 and is read as a float.
    EXPECT_EQ(zk::PlayerEquipped::Read(listeners[zk::PlayerEquipped::EvCode].heard[0])->m_Accuracy, 80.0f);
    // The cancel value travels in the place of the seconds, so a reader has to tell -99 from a
    // real countdown.
    EXPECT_EQ(zk::MatchEnding::Read(listeners[zk::MatchEnding::EvCode].heard[0])->m_Seconds, -99);
    EXPECT_TRUE(Errors().empty());
}

// A receiver as the character's health handler will be: it reads its event and changes state only then.
struct HealthReceiver {
    float health = 100;
    std::string text = "100";
    void OnDamaged(const RoomArray& payload) {
        std::optional<zk::PlayerDamaged::Payload> d = zk::PlayerDamaged::Read(payload);
        // Leaves before either field is touched, so a refused payload cannot change the health and
        // leave the text behind.
        if (!d) return;
        health -= d->m_AppliedDamage;
        text = d->m_FormattedHealth;
    }
};

TEST_F(LoopbackTest, AMalformedServerEventIsLoggedAndChangesNothing) {
    HealthReceiver receiver;
    Listen(zk::PlayerDamaged::EvCode, {&receiver, &HealthReceiver::OnDamaged});
    const RoomValue s{"x"};
    // Well formed except for element 0, where the damage is an int. It is refused and not
    // converted to 20.0f.
    Queue(zk::PlayerDamaged::EvCode,
          {RoomValue{20}, RoomValue{0.0f}, s, s, RoomValue{1}, RoomValue{2}, s, s, s});  // int damage
    Queue(zk::PlayerDamaged::EvCode, {RoomValue{20.0f}, RoomValue{0.0f}});               // short
    ASSERT_TRUE(SendQueued());
    EXPECT_EQ(receiver.health, 100);
    EXPECT_EQ(receiver.text, "100");
    EXPECT_TRUE(Logged("[match] PlayerDamaged (101) refused: the payload element 0 holds int, expected a float"));
    EXPECT_TRUE(Logged("[match] PlayerDamaged (101) refused: the payload has 2 elements, needs 9"));

    // A valid event after the two refused ones shows that the receiver is still registered: 100 -
    // 20.0 gives 80, and the text "80" is taken from the payload, not computed.
    Queue(zk::PlayerDamaged::EvCode, {RoomValue{20.0f}, RoomValue{0.4f}, s, s, RoomValue{1}, RoomValue{2},
                                      RoomValue{"20"}, RoomValue{"80"}, RoomValue{"0"}});
    ASSERT_TRUE(SendQueued());
    EXPECT_EQ(receiver.health, 80);
    EXPECT_EQ(receiver.text, "80");
}

TEST_F(LoopbackTest, TheEquipAccuracyArrivesAsAnIntOrAFloatAndBothAreTaken) {
    Listener equipped;
    Listen(zk::PlayerEquipped::EvCode, equipped);
    const RoomValue s{"w"};
    const RoomValue f{1.0f};
    const RoomValue i{2};
    // The two payloads differ only in element 14, the accuracy: the int 80 here, the float 0.8 in
    // the next.
    Queue(zk::PlayerEquipped::EvCode, {s, RoomValue{"00"}, s, s, i, f, f, f, f, f, f, f, f, i, RoomValue{80}, s, i});
    Queue(zk::PlayerEquipped::EvCode, {s, RoomValue{"00"}, s, s, i, f, f, f, f, f, f, f, f, i, RoomValue{0.8f}, s, i});
    ASSERT_TRUE(SendQueued());
    ASSERT_EQ(equipped.heard.size(), 2u);
    EXPECT_EQ(equipped.heard[0][14], RoomValue{80});  // no conversion on the way
    EXPECT_EQ(equipped.heard[1][14], RoomValue{0.8f});
    EXPECT_EQ(zk::PlayerEquipped::Read(equipped.heard[0])->m_Accuracy, 80.0f);
    // Only the kind is evened out, not the scale: 0.8 stays 0.8 and does not become 80.
    EXPECT_EQ(zk::PlayerEquipped::Read(equipped.heard[1])->m_Accuracy, 0.8f);
}

TEST_F(LoopbackTest, APlayerRaisingTheServersCodesReachesNoReceiver) {
    HealthReceiver receiver;
    Listen(zk::PlayerDamaged::EvCode, {&receiver, &HealthReceiver::OnDamaged});
    const RoomValue s{"x"};
    // The payload is well formed and would take the health from 100 to 0, so a shape check cannot
    // be what keeps it out.
    const RoomArray forged{RoomValue{100.0f}, RoomValue{0.0f}, s, s, RoomValue{1}, RoomValue{2}, s, RoomValue{"0"}, s};
    // The room server refuses the forged code; the player-to-player event raised after it still arrives, so
    // the forged one had its chance to arrive first (the client's own sender rule is tested on its own).
    m_Other.client.RaiseEvent(zk::PlayerDamaged::EvCode, RoomValue{forged}, {});
    constexpr std::uint8_t kEntered = zk::ClientToClientServerCodes::PlayerEntered;
    m_Other.client.RaiseEvent(kEntered, RoomValue{RoomArray{RoomValue{"user"}}}, {});
    ASSERT_TRUE(m_Rooms->Pump({&m_Me, &m_Other}, [&] {
        return std::any_of(m_Me.events.begin(), m_Me.events.end(), [](const auto& e) { return e.code == kEntered; });
    }));
    EXPECT_EQ(receiver.health, 100);
    // Looks at the client's own list, which shows that the event did not even get as far as the
    // handler.
    for (const auto& event : m_Me.events) EXPECT_NE(event.code, zk::PlayerDamaged::EvCode);
}

TEST_F(LoopbackTest, OnlyTheKeptHandlerDispatchesAndItGoesOnAfterASceneChange) {
    Listener heard;
    Listen(zk::MatchEnded::EvCode, heard);
    // Adds a second handler for the same client. If both dispatched, the listener would hear the
    // next event twice.
    LoadScene("Map", [this](engine::Scene& scene) {
        scene.CreateGameObject("Events").AddComponent<NetworkEventHandler>().SetClient(m_Me.client);
    });
    Queue(zk::MatchEnded::EvCode, {RoomValue{2}});
    ASSERT_TRUE(SendQueued());
    EXPECT_EQ(heard.heard.size(), 1u);

    // Disabled, it hears nothing; registrations stay and count again once it is enabled.
    NetworkEventHandler::instance->SetEnabled(false);
    Queue(zk::MatchEnded::EvCode, {RoomValue{3}});
    // Succeeds although the handler is disabled, because it waits for the client's events and not
    // for the receivers.
    ASSERT_TRUE(SendQueued());
    EXPECT_EQ(heard.heard.size(), 1u);
    NetworkEventHandler::instance->SetEnabled(true);
    Queue(zk::MatchEnded::EvCode, {RoomValue{4}});
    ASSERT_TRUE(SendQueued());
    ASSERT_EQ(heard.heard.size(), 2u);
    // The second event heard carries 4, so the one with 3 was lost while disabled and not kept for
    // later.
    EXPECT_EQ(zk::MatchEnded::Read(heard.heard[1])->m_Position, 4);
}

TEST_F(LoopbackTest, AnEventOutsideARoomIsNotSent) {
    // A client that was never connected; both kinds of event, current and older, have to report
    // false and not throw.
    engine::rooms::RoomClient offline;
    EXPECT_FALSE(zk::PlayerLoad("me").SendToServer(offline));
    EXPECT_FALSE(zk::HealPlayerEvent("me", 1.0f).SendToServer(offline));
    EXPECT_TRUE(Logged("[match] room event 158 not sent (room client Disconnected)"));
    EXPECT_TRUE(Logged("[match] room event 123 not sent (room client Disconnected)"));
}

}  // namespace
