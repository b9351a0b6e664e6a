// The networked health monitor between two real room clients on loopback: the controlling copy's damage call
// reaches every copy once, other copies' calls do nothing, and bad or forged calls are refused by name.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/health/CharacterHealth.hpp"
#include "engine/kit/health/NetworkHealthMonitor.hpp"
#include "engine/physics/Collider.hpp"
#include "rooms/NetworkTestSupport.hpp"

using namespace nettest;
using namespace engine::kit;

namespace {

// Two clients in one process, ann as actor 1 and bob as actor 2, each hold their own copy of Hero
// and Villain, and the damage events of all four copies go into one shared list. A test calls
// Damage on a monitor, or sends the call by hand through a view, and then pumps both clients so
// that it can come across. The calling client's copy hears the damage at once and the other one
// only after pumping, so heard[0] is the caller's entry and heard[1] the remote one.
struct Heard {
    int on;  // the actor whose copy heard it
    float amount;
    Vector3 position;
    Vector3 force;
    Ref<GameObject> attacker;
    bool hadCollider;
};

class HealthNetwork : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        // The order gives the actor numbers: ann creates the room and is 1, bob joins and is 2.
        // The copies come last because Copy reads those numbers.
        ASSERT_TRUE(Create(a, "ann"));
        ASSERT_TRUE(Join(b, "bob"));
        ASSERT_TRUE(Together({&a, &b}));
        heroA = &Copy(a, kHero, "Hero");
        heroB = &Copy(b, kHero, "Hero");
        villainA = &Copy(a, kVillain, "Villain");
        villainB = &Copy(b, kVillain, "Villain");
    }

    // A client's copy of a networked character with a health trait and its monitor.
    GameObject& Copy(TestClient& c, int viewId, const std::string& name) {
        // Calls made with the same view id on both clients give two copies of one networked
        // character.
        GameObject& object = SceneView<CharacterHealth, NetworkHealthMonitor>(c, viewId, name).GetGameObject();
        // Read now and captured by value, so each entry names the client whose copy heard it.
        int actor = c.client.LocalActorNumber();
        kit::Listen(&object, events::OnHealthDamage,
                    [this, actor](float amount, Vector3 p, Vector3 f, GameObject* who, Collider* col) {
                        heard.push_back({actor, amount, p, f, who, col != nullptr});
                    });
        return object;
    }
    // Dereferences without a test, so it takes only objects made by Copy, which have the monitor;
    // Health relies on the trait in the same way.
    static NetworkHealthMonitor& Monitor(GameObject& o) { return *o.GetComponent<NetworkHealthMonitor>(); }
    static float Health(GameObject& o) { return o.GetComponent<CharacterHealth>()->Value(); }
    // Pumps for a fixed time, since the absence of a message leaves no condition to wait for.
    void Settle() { PumpFor({&a, &b}, std::chrono::milliseconds(60)); }

    // The thousands give the controlling actor: 1001 / 1000 is 1 and 2001 / 1000 is 2.
    static constexpr int kHero = 1001;     // actor 1 (ann) controls it
    static constexpr int kVillain = 2001;  // actor 2 (bob) controls it
    TestClient a, b;
    GameObject* heroA = nullptr;
    GameObject* heroB = nullptr;
    GameObject* villainA = nullptr;
    GameObject* villainB = nullptr;
    std::vector<Heard> heard;
};

}  // namespace

TEST_F(HealthNetwork, TheControllersCallHitsEveryCopyOnceWithTheAttackerOfEachClient) {
    auto& hand = GameObject::Create("Hand", heroA).AddComponent<SphereCollider>();
    DefaultDamageOriginator from{Ref<GameObject>(villainA), Ref<GameObject>(villainA)};
    // The force heard is the direction times the magnitude: {0, 0, 1} * 4 = {0, 0, 4}.
    Monitor(*heroA).Damage(25, {1, 2, 3}, {0, 0, 1}, 4, 2, 0, &from, &hand);

    ASSERT_EQ(heard.size(), 1u);  // here at once
    EXPECT_EQ(heard[0].on, 1);
    EXPECT_EQ(heard[0].attacker, villainA);
    EXPECT_TRUE(heard[0].hadCollider);

    ASSERT_TRUE(Pump({&a, &b}, [&] { return heard.size() == 2; }));
    // The wait above ends at two entries; pumping on gives a duplicate the time to arrive and make
    // it three.
    Settle();
    ASSERT_EQ(heard.size(), 2u);
    const Heard& there = heard[1];
    EXPECT_EQ(there.on, 2);
    EXPECT_FLOAT_EQ(there.amount, 25);
    EXPECT_EQ(there.position, (Vector3{1, 2, 3}));
    EXPECT_EQ(there.force, (Vector3{0, 0, 4}));
    EXPECT_EQ(there.attacker, villainB);  // the same character, as that client holds it
    EXPECT_FALSE(there.hadCollider);      // colliders do not travel
    EXPECT_FLOAT_EQ(Health(*heroA), 75);
    EXPECT_FLOAT_EQ(Health(*heroB), 75);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(HealthNetwork, ACallOnACopyControlledElsewhereDoesNothingAnywhere) {
    DefaultDamageOriginator from{Ref<GameObject>(villainB), Ref<GameObject>(villainB)};
    // Bob's client calls on a character that ann controls. This is an ordinary case and no
    // mistake, so it is dropped without an error line.
    Monitor(*heroB).Damage(25, {}, {}, 0, 0, 0, &from, nullptr);
    Settle();
    EXPECT_TRUE(heard.empty());
    EXPECT_FLOAT_EQ(Health(*heroA), 100);
    EXPECT_FLOAT_EQ(Health(*heroB), 100);
    EXPECT_TRUE(Errors().empty());

    // Bob's own character is his to damage.
    Monitor(*villainB).Damage(10, {}, {}, 0, 0, 0, nullptr, nullptr);
    // The refused call left no entries, so two means one for each copy of Villain.
    ASSERT_TRUE(Pump({&a, &b}, [&] { return heard.size() == 2; }));
    EXPECT_FLOAT_EQ(Health(*villainA), 90);
    EXPECT_EQ(heard[1].attacker, nullptr);
}

TEST_F(HealthNetwork, ForgedMalformedAndNonFiniteCallsAreRefusedByNameAndTheNextGoodOneLands) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The bad calls go out through the views directly, because the monitor's own Damage would stop
    // them before they were sent.
    NetworkView& viewA = *heroA->GetComponent<NetworkView>();
    NetworkView& viewB = *heroB->GetComponent<NetworkView>();
    struct Case {
        const char* name;
        std::function<void()> send;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"from an actor who does not control the view",
         [&] {
             // The arguments are all well formed, so the sender is the only ground for refusal.
             viewB.RPC(NetworkHealthMonitor::kDamageRpc, RpcTarget::Others, 25.0f, Vector3{}, Vector3{}, 0.0f,
                       std::int32_t{0}, 0.0f, std::int32_t{0}, std::int32_t{0});
         },
         "health monitor of Hero: a damage call from actor 2"},
        {"too few arguments", [&] { viewA.RPC(NetworkHealthMonitor::kDamageRpc, RpcTarget::Others, 25.0f); },
         "health monitor of Hero: a malformed damage call (1 arguments)"},
        {"an argument of the wrong kind",
         [&] {
             // The count of eight is right and only the first type is wrong, so counting the
             // arguments is not enough.
             viewA.RPC(NetworkHealthMonitor::kDamageRpc, RpcTarget::Others, std::string("25"), Vector3{}, Vector3{},
                       0.0f, std::int32_t{0}, 0.0f, std::int32_t{0}, std::int32_t{0});
         },
         "health monitor of Hero: a malformed damage call (8 arguments)"},
        {"a NaN amount",
         [&] {
             // NaN is a proper float and passes a check of types; it takes a check of the value to
             // refuse it.
             viewA.RPC(NetworkHealthMonitor::kDamageRpc, RpcTarget::Others, nan, Vector3{}, Vector3{}, 0.0f,
                       std::int32_t{0}, 0.0f, std::int32_t{0}, std::int32_t{0});
         },
         "health monitor of Hero: a damage call with a non-finite number"},
    };
    for (const Case& k : cases) {
        // Taken before sending, so the pump below waits for this case's line and not an earlier
        // one.
        std::size_t errors = ErrorCount();
        k.send();
        ASSERT_TRUE(Pump({&a, &b}, [&] { return ErrorCount() > errors; })) << k.name;
        EXPECT_TRUE(Logged(k.logged)) << k.name;
        EXPECT_TRUE(heard.empty()) << k.name;
    }
    EXPECT_FLOAT_EQ(Health(*heroA), 100);
    EXPECT_FLOAT_EQ(Health(*heroB), 100);

    // A NaN call on the controller is refused before anything is sent.
    std::size_t errors = ErrorCount();
    Monitor(*heroA).Damage(5, {0, nan, 0}, {}, 0, 0, 0, nullptr, nullptr);
    // Counted before any pumping, so the line comes from the calling side.
    EXPECT_EQ(ErrorCount(), errors + 1);
    Settle();
    EXPECT_TRUE(heard.empty());

    Monitor(*heroA).Damage(5, {}, {}, 0, 0, 0, nullptr, nullptr);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return heard.size() == 2; }));
    // 100 - 5 = 95: the refused calls took nothing, and the monitor still accepts a good one.
    EXPECT_FLOAT_EQ(Health(*heroB), 95);
}

TEST_F(HealthNetwork, AnAttackerViewTheOtherClientDoesNotHoldIsTakenAsNoneWithAWarning) {
    // Its view id 1002 goes out with the call, but bob's client has no object to match it.
    GameObject& loner = SceneView<Handlers>(a, 1002, "Loner").GetGameObject();  // only on ann's client
    DefaultDamageOriginator from{Ref<GameObject>(loner), Ref<GameObject>(loner)};
    Monitor(*heroA).Damage(20, {}, {}, 0, 0, 0, &from, nullptr);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[0].attacker, &loner);
    EXPECT_EQ(heard[1].attacker, nullptr);
    EXPECT_TRUE(Logged("health monitor of Hero: the owner view 1002 is not known here"));
    // The damage still lands, 100 - 20 = 80; only the attacker is lost on the way.
    EXPECT_FLOAT_EQ(Health(*heroB), 80);
}
