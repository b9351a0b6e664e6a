// The registry of room event receivers: registration, dispatch order, changes during a dispatch, failing and
// vanished receivers, the sender rule for the server's codes, and the single handler component.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "MatchTestSupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/ServerToClientEvents.hpp"

namespace {

using namespace matchtest;
using zk::NetworkEventHandler;
using zk::RoomEventCallback;

// Drives the process-wide registry by handing events straight to a handler component, so code,
// payload and sender are free to choose and no room is needed. Most registrations go through the
// fixture's Listen, which undoes them at the end; a test that registers by another way has to
// unregister by itself. A refused event gives the caller no result, so the tests look at what the
// receivers heard and at the log.
constexpr std::uint8_t kCode = zk::PlayerDamaged::EvCode;
constexpr int kServer = zk::kServerLogicSender;

class HandlerTest : public RegistryFixture {
protected:
    // Creates the handler on first use. The Ref turns empty when its object is destroyed, so a
    // later call would then load a new one.
    NetworkEventHandler& Handler() {
        if (!m_Handler) {
            LoadScene("Match", [this](engine::Scene& scene) {
                m_Handler = &scene.CreateGameObject("Events").AddComponent<NetworkEventHandler>();
            });
        }
        return *m_Handler;
    }
    // The server is the default sender because codes such as 101 are refused from a player.
    void Dispatch(std::uint8_t code, const RoomValue& data, int sender = kServer) {
        Handler().OnEvent(code, data, sender);
    }

    engine::Ref<NetworkEventHandler> m_Handler;
};

const RoomValue kPayload{RoomArray{RoomValue{1.5f}, RoomValue{"x"}}};

TEST_F(HandlerTest, ACodeNobodyListensToIsDroppedSilentlyAndNoDataIsAnEmptyList) {
    Dispatch(140, kPayload);
    // A payload of the wrong kind is logged only when someone listens; with no receiver it is
    // dropped like the event before it.
    Dispatch(kCode, RoomValue{"not a list"});
    EXPECT_FALSE(Logged("[match]"));

    Listener a;
    Listen(kCode, a);
    // A value that holds nothing counts as a list without elements, so the receiver runs once
    // instead of the event being refused.
    Dispatch(kCode, RoomValue{});
    ASSERT_EQ(a.heard.size(), 1u);
    EXPECT_TRUE(a.heard[0].empty());
}

TEST_F(HandlerTest, CallbacksRunInRegistrationOrderAndTwiceWhenRegisteredTwice) {
    std::vector<std::string> order;
    struct Named {
        std::vector<std::string>* order;
        std::string name;
        void Heard(const RoomArray&) { order->push_back(name); }
    };
    Named first{&order, "first"};
    Named second{&order, "second"};
    Listen(kCode, {&first, &Named::Heard});
    Listen(kCode, {&second, &Named::Heard});
    // Registering an equal callback again adds a second entry; the registry does not merge them.
    Listen(kCode, {&first, &Named::Heard});
    Dispatch(kCode, kPayload);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first"}));

    // A newly made callback of the same target and method is equal: it removes the first registration.
    NetworkEventHandler::Unregister(kCode, RoomEventCallback(&first, &Named::Heard));
    order.clear();
    Dispatch(kCode, kPayload);
    // From first, second, first the leading entry was removed, which leaves second, first.
    // Removing the last one instead would have given first, second.
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(NetworkEventHandler::RegisteredCount(kCode), 2u);
    NetworkEventHandler::Unregister(kCode, RoomEventCallback(&second, &Named::Heard));
    NetworkEventHandler::Unregister(kCode, RoomEventCallback(&second, &Named::Heard));  // nothing left of it
    NetworkEventHandler::Unregister(141, RoomEventCallback(&second, &Named::Heard));    // no such list
    EXPECT_EQ(NetworkEventHandler::RegisteredCount(kCode), 1u);
}

// Unregisters itself and registers the late listener while it runs.
struct Changer {
    Listener* late;
    int runs = 0;
    // Builds its own callback anew, which works because callbacks are equal by target and method.
    // The late listener is registered directly, so the fixture does not know of it.
    void Heard(const RoomArray&) {
        ++runs;
        NetworkEventHandler::Unregister(kCode, RoomEventCallback(this, &Changer::Heard));
        NetworkEventHandler::Register(kCode, late->Callback());
    }
};

TEST_F(HandlerTest, ChangesMadeDuringADispatchApplyFromTheNextOne) {
    Listener late;
    Listener after;
    Changer changer{&late};
    Listen(kCode, {&changer, &Changer::Heard});
    Listen(kCode, after);
    // This dispatch keeps to the receivers registered when it began: the removed changer does not
    // cost the next receiver its turn, and the late one is not yet called.
    Dispatch(kCode, kPayload);
    EXPECT_EQ(changer.runs, 1);
    EXPECT_TRUE(late.heard.empty());
    EXPECT_EQ(after.heard.size(), 1u);

    Dispatch(kCode, kPayload);
    EXPECT_EQ(changer.runs, 1);
    EXPECT_EQ(late.heard.size(), 1u);
    // Registered by the changer and not through Listen, so it has to be removed here before the
    // listener goes out of scope.
    NetworkEventHandler::Unregister(kCode, late.Callback());
}

struct Thrower {
    void Heard(const RoomArray&) { throw std::runtime_error("bad receiver"); }
};

TEST_F(HandlerTest, AnEmptyEntryIsSkippedAndAFailingReceiverEndsOnlyItsEvent) {
    Listener before;
    Listener after;
    Thrower thrower;
    Listen(kCode, before);
    Listen(kCode, RoomEventCallback());
    Listen(kCode, {&thrower, &Thrower::Heard});
    Listen(kCode, after);
    // The handler catches the exception and logs it, so nothing reaches the caller. The empty
    // entry before the thrower does not stop the walk; the thrower does.
    EXPECT_NO_THROW(Dispatch(kCode, kPayload));
    EXPECT_EQ(before.heard.size(), 1u);
    EXPECT_TRUE(after.heard.empty());
    EXPECT_TRUE(Logged("[match] a receiver of room event 101 failed: bad receiver; its later receivers were skipped"));

    // With the thrower gone the same list reaches its last receiver, so the failure did not damage
    // the registrations.
    NetworkEventHandler::Unregister(kCode, RoomEventCallback(&thrower, &Thrower::Heard));
    Dispatch(kCode, kPayload);
    EXPECT_EQ(after.heard.size(), 1u);
}

class ReceiverComponent : public engine::Behaviour {
public:
    int heard = 0;
    void Heard(const RoomArray&) { ++heard; }
};

TEST_F(HandlerTest, AReceiverDestroyedWithoutUnregisteringIsSkipped) {
    // Creates the handler now. Left to the first Dispatch, it would load its scene after the
    // receiver's.
    Handler();
    engine::Ref<ReceiverComponent> receiver;
    LoadScene(
        "Other",
        [&](engine::Scene& scene) { receiver = &scene.CreateGameObject("Receiver").AddComponent<ReceiverComponent>(); },
        engine::LoadSceneMode::Additive);
    Listen(kCode, {receiver.Get(), &ReceiverComponent::Heard});
    Dispatch(kCode, kPayload);
    EXPECT_EQ(receiver->heard, 1);

    engine::Destroy(&receiver->GetGameObject());
    // Destroy takes effect with the frame, so one has to pass before the Ref turns empty and the
    // entry has lost its target.
    Frames(1);
    ASSERT_FALSE(receiver);
    Dispatch(kCode, kPayload);
    EXPECT_TRUE(Logged("[match] a receiver of room event 101 was destroyed without unregistering; skipped"));
}

TEST_F(HandlerTest, TheServersCodesCountOnlyFromTheServer) {
    Listener damaged;
    Listener custom;
    Listen(kCode, damaged);
    Listen(60, custom);
    Dispatch(kCode, kPayload, 2);
    // The same player may send code 60, since the sender rule covers only the codes that belong to
    // the server.
    Dispatch(60, kPayload, 2);
    EXPECT_TRUE(damaged.heard.empty());
    EXPECT_EQ(custom.heard.size(), 1u);
    EXPECT_TRUE(Logged("[match] room event 101 from actor 2 refused: only the room server sends it; ignored"));
    Dispatch(kCode, kPayload, kServer);
    ASSERT_EQ(damaged.heard.size(), 1u);
    EXPECT_EQ(RoomValue{damaged.heard[0]}, kPayload);
}

TEST_F(HandlerTest, APayloadThatIsNotAListReachesNoReceiver) {
    Listener a;
    Listen(kCode, a);
    Dispatch(kCode, RoomValue{7});
    EXPECT_TRUE(a.heard.empty());
    EXPECT_TRUE(Logged("[match] room event 101 refused: its payload is int, not a list; ignored"));
}

TEST_F(HandlerTest, ExecuteRegistersForTheEventsOwnCodeThenSends) {
    Listener a;
    // The registry is shared by the process, so the test compares with the count it found and does
    // not assume zero.
    const std::size_t before = NetworkEventHandler::RegisteredCount(zk::PlayerLoad::EvCode);
    // The send fails, yet the registration made before it stays. A caller has to unregister even
    // when nothing was sent.
    NetworkEventHandler::Execute(zk::PlayerLoad("u"), a.Callback());  // the process's client is in no room
    EXPECT_EQ(NetworkEventHandler::RegisteredCount(zk::PlayerLoad::EvCode), before + 1);
    EXPECT_TRUE(Logged("[match] room event 158 not sent"));
    NetworkEventHandler::Unregister(zk::PlayerLoad::EvCode, a.Callback());
    EXPECT_EQ(NetworkEventHandler::RegisteredCount(zk::PlayerLoad::EvCode), before);
}

TEST_F(HandlerTest, TheFirstHandlerIsKeptAcrossScenesAndALaterOneGoes) {
    NetworkEventHandler& first = Handler();
    EXPECT_EQ(NetworkEventHandler::instance.Get(), &first);
    EXPECT_TRUE(first.GetGameObject().GetScene()->IsPersistent());

    engine::Ref<NetworkEventHandler> second;
    LoadScene("Next", [&](engine::Scene& scene) {
        second = &scene.CreateGameObject("Events").AddComponent<NetworkEventHandler>();
    });
    // The second handler is gone only after a frame, and the first has to remain the instance.
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(NetworkEventHandler::instance.Get(), &first);
}

}  // namespace
