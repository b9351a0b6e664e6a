/*
 * Checks which handlers EventBus runs, in what order, and what happens when registrations change
 * during a delivery or their objects die. Handlers append short strings to one trace, and a test
 * compares that trace with the exact sequence it expects, so an extra, missing or misplaced call
 * fails. The bus is static and outlives each test, so the fixture clears it before and after, and
 * it also collects logged errors. Handlers sit either on the global bus or on the bus of one
 * object, and are removed by token, by receiver and method, or with their whole bus.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/Object.hpp"

namespace {

using engine::EventBus;
using engine::EventToken;

using Trace = std::vector<std::string>;

// A receiver whose methods write their label and arguments to the trace. It keeps a reference to
// that trace, so the trace must outlive it; the fixture's member does, as actors are locals of the
// tests.
class Actor : public engine::Object {
public:
    explicit Actor(Trace& trace, std::string label = "actor") : m_Trace(trace), m_Label(std::move(label)) {}
    void OnPing() { m_Trace.push_back(m_Label + ".ping"); }
    void OnDamage(int amount, float scale) {
        // std::to_string prints a float with six decimals, so a scale of 0.5 appears in the
        // expected traces as 0.500000.
        m_Trace.push_back(m_Label + ".damage " + std::to_string(amount) + " " + std::to_string(scale));
    }
    void OnPeek(int value) const { m_Trace.push_back(m_Label + ".peek " + std::to_string(value)); }
    void OnSix(int a, float b, double c, char d, const std::string& e, bool f) {
        // The float and double are cut to whole numbers to keep the text short: 1, 2.0f, 3.0, 'x',
        // "text", true gives "123xtextT".
        m_Trace.push_back(m_Label + ".six " + std::to_string(a) + std::to_string(static_cast<int>(b)) +
                          std::to_string(static_cast<int>(c)) + d + e + (f ? "T" : "F"));
    }

private:
    Trace& m_Trace;
    std::string m_Label;
};

// Adds nothing to its base; it exists so that a base-class method can be registered on a receiver
// of a derived type.
class Hero : public Actor {
public:
    using Actor::Actor;
};

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventBus::Clear();
        // The listener captures this fixture, so it has to be removed in TearDown before the
        // fixture is destroyed.
        m_LogToken = engine::Log::OnMessage.Add([this](const std::string& text, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error) m_Errors.push_back(text);
        });
    }
    void TearDown() override {
        engine::Log::OnMessage.Remove(m_LogToken);
        // Handlers left behind capture the fixture or locals of the finished test, so they must be
        // gone before another test executes an event of the same name.
        EventBus::Clear();
    }

    // A handler of no arguments that records `label` in the trace.
    std::function<void()> Note(const std::string& label) {
        // The label is captured by value, so a caller may pass a temporary, as the loop in the
        // reallocation test does.
        return [this, label] { m_Trace.push_back(label); };
    }

    Trace m_Trace;
    std::vector<std::string> m_Errors;

private:
    EventToken m_LogToken = 0;
};

TEST_F(EventBusTest, SameNameWithDifferentTypesIsADifferentEvent) {
    EventBus::Register("OnDamage", Note("none"));
    EventBus::Register<int>("OnDamage", [this](int a) { m_Trace.push_back("int " + std::to_string(a)); });
    EventBus::Register<int, float>("OnDamage", [this](int a, float) { m_Trace.push_back("int,float " + std::to_string(a)); });
    // With no explicit type arguments the signature comes from the lambda's parameter, here float.
    EventBus::Register("OnDamage", [this](float) { m_Trace.push_back("float"); });

    struct Case {
        std::function<void()> execute;
        Trace expected;
    };
    // An empty expected trace means that no handler may run. Arguments are matched by exact type
    // without conversion, unless the caller names the types: Execute<int, float> turns the double
    // 2.0 into a float first and so reaches the int,float handler.
    const std::vector<Case> cases = {
        {[] { EventBus::Execute("OnDamage"); }, {"none"}},
        {[] { EventBus::Execute("OnDamage", 5); }, {"int 5"}},
        {[] { EventBus::Execute<int, float>("OnDamage", 6, 2.0); }, {"int,float 6"}},
        {[] { EventBus::Execute("OnDamage", 1.5f); }, {"float"}},
        {[] { EventBus::Execute("OnDamage", 5L); }, {}},            // long is not int
        {[] { EventBus::Execute("OnDamage", 1.5); }, {}},           // double is not float
        {[] { EventBus::Execute("OnDamage", 1.5f, 5); }, {}},       // order matters
        {[] { EventBus::Execute("ondamage", 5); }, {}},             // names are case-sensitive
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        m_Trace.clear();
        cases[i].execute();
        EXPECT_EQ(m_Trace, cases[i].expected) << "case " << i;
    }
    EXPECT_EQ(EventBus::HandlerCount<int>("OnDamage"), 1u);
    // const int& decays to int, so this asks about the same event as the line above.
    EXPECT_EQ(EventBus::HandlerCount<const int&>("OnDamage"), 1u);
}

TEST_F(EventBusTest, ArgumentsMatchAsDecayedTypesAndCStringsAsStdString) {
    // One handler takes a reference and the other a value, yet both belong to the same event, so
    // every "Say" below adds two entries.
    EventBus::Register("Say", [this](const std::string& s) { m_Trace.push_back("ref " + s); });
    EventBus::Register("Say", [this](std::string s) { m_Trace.push_back("value " + s); });
    EventBus::Register("Count", [this](const int& n) { m_Trace.push_back("count " + std::to_string(n)); });

    const std::string text = "b";
    const char* cstring = "c";
    // A null C string is delivered as an empty string, which gives the entries "ref " and "value "
    // with nothing after the blank.
    const char* null = nullptr;
    EventBus::Execute("Say", "a");
    EventBus::Execute("Say", text);
    EventBus::Execute<const std::string&>("Say", text);
    EventBus::Execute("Say", cstring);
    EventBus::Execute("Say", null);
    int n = 3;
    int& ref = n;
    EventBus::Execute("Count", ref);
    // Five "Say" calls with two handlers each and one "Count" make eleven entries. The parentheses
    // around Trace keep the commas in its braces from being read as macro arguments.
    EXPECT_EQ(m_Trace, (Trace{"ref a", "value a", "ref b", "value b", "ref b", "value b", "ref c", "value c", "ref ",
                              "value ", "count 3"}));
}

TEST_F(EventBusTest, MemberHandlerTwiceRunsTwiceAndUnregisterTakesTheLast) {
    Actor actor(m_Trace);
    EventBus::Register("Ping", &actor, &Actor::OnPing);
    EventBus::Register("Ping", Note("lambda"));
    EventBus::Register("Ping", &actor, &Actor::OnPing);

    EventBus::Execute("Ping");
    EXPECT_EQ(m_Trace, (Trace{"actor.ping", "lambda", "actor.ping"}));

    m_Trace.clear();
    EXPECT_TRUE(EventBus::Unregister("Ping", &actor, &Actor::OnPing));
    EventBus::Execute("Ping");
    // The lambda still comes second, which shows that the later of the two equal registrations
    // went; removing the first would have left "lambda", "actor.ping".
    EXPECT_EQ(m_Trace, (Trace{"actor.ping", "lambda"}));

    EXPECT_TRUE(EventBus::Unregister("Ping", &actor, &Actor::OnPing));
    // Both registrations are used up by now, so a third removal finds nothing and returns false.
    EXPECT_FALSE(EventBus::Unregister("Ping", &actor, &Actor::OnPing));
}

TEST_F(EventBusTest, MemberIdentityIsReceiverMethodAndName) {
    Actor a(m_Trace, "a");
    Hero hero(m_Trace, "hero");
    EventBus::Register("Damage", &a, &Actor::OnDamage);
    EventBus::Register("Hurt", &a, &Actor::OnDamage);
    EventBus::Register("Damage", &hero, &Actor::OnDamage);  // a base-class method on a derived receiver
    EventBus::Register("Peek", &hero, &Actor::OnPeek);      // a const method

    // Receiver and event name match a registration but the method does not, so nothing is removed
    // and hero.damage still appears below.
    EXPECT_FALSE(EventBus::Unregister("Damage", &hero, &Actor::OnPeek));
    // Only the "Hurt" registration goes; the same receiver and method under "Damage" stays.
    EXPECT_TRUE(EventBus::Unregister("Hurt", &a, &Actor::OnDamage));
    EventBus::Execute("Damage", 2, 0.5f);
    EventBus::Execute("Hurt", 2, 0.5f);
    EventBus::Execute("Peek", 7);
    EXPECT_EQ(m_Trace, (Trace{"a.damage 2 0.500000", "hero.damage 2 0.500000", "hero.peek 7"}));

    m_Trace.clear();
    // Registered through a Hero pointer and removed through an Actor pointer: the two must count
    // as the same receiver.
    EXPECT_TRUE(EventBus::Unregister("Damage", static_cast<Actor*>(&hero), &Actor::OnDamage));
    EXPECT_TRUE(EventBus::Unregister("Peek", &hero, &Actor::OnPeek));
    EventBus::Execute("Damage", 3, 1.0f);
    EventBus::Execute("Peek", 7);
    EXPECT_EQ(m_Trace, (Trace{"a.damage 3 1.000000"}));
}

TEST_F(EventBusTest, UnregisterByToken) {
    EventToken token = EventBus::Register("Ping", Note("a"));
    EventToken owned = 0;
    Actor actor(m_Trace);
    owned = EventBus::Register(&actor, "Ping", Note("owned"));
    // Zero is what a failed registration returns, so a real token must differ from it.
    ASSERT_NE(token, EventToken{0});
    ASSERT_NE(owned, token);

    EXPECT_TRUE(EventBus::Unregister(token));
    EXPECT_FALSE(EventBus::Unregister(token));
    EXPECT_FALSE(EventBus::Unregister(EventToken{0}));
    // No owner is passed, although this handler sits on the actor's own bus; the token alone is
    // enough to find it.
    EXPECT_TRUE(EventBus::Unregister(owned));  // tokens are unique across all buses
    EventBus::Execute("Ping");
    EventBus::Execute(&actor, "Ping");
    EXPECT_TRUE(m_Trace.empty());
}

TEST_F(EventBusTest, GlobalAndPerObjectBusesAreSeparate) {
    Actor a(m_Trace, "a");
    Actor b(m_Trace, "b");
    EventBus::Register("Ping", Note("global"));
    EventBus::Register(&a, "Ping", Note("a lambda"));
    EventBus::Register(&a, "Ping", &a, &Actor::OnPing);
    EventBus::Register(&b, "Ping", &b, &Actor::OnPing);

    EventBus::Execute("Ping");
    EXPECT_EQ(m_Trace, (Trace{"global"}));
    m_Trace.clear();
    EventBus::Execute(&a, "Ping");
    EXPECT_EQ(m_Trace, (Trace{"a lambda", "a.ping"}));
    m_Trace.clear();
    EventBus::Execute(&b, "Ping");
    EXPECT_EQ(m_Trace, (Trace{"b.ping"}));

    // A per-object (receiver, method) registration is not on the global bus, and the reverse.
    EXPECT_FALSE(EventBus::Unregister("Ping", &a, &Actor::OnPing));
    // Removal has to name the bus the handler was registered on, here a's own. The lambda on that
    // bus is left in place.
    EXPECT_TRUE(EventBus::Unregister(&a, "Ping", &a, &Actor::OnPing));
    m_Trace.clear();
    EventBus::Execute(&a, "Ping");
    EXPECT_EQ(m_Trace, (Trace{"a lambda"}));
}

TEST_F(EventBusTest, UnregisterAllDropsOnlyThatObjectsBus) {
    Actor a(m_Trace, "a");
    Actor b(m_Trace, "b");
    EventBus::Register("Ping", Note("global"));
    EventToken aToken = EventBus::Register(&a, "Ping", Note("a"));
    EventBus::Register(&a, "Damage", &a, &Actor::OnDamage);
    EventBus::Register(&b, "Ping", Note("b"));

    EventBus::UnregisterAll(&a);
    // The token died with the bus, so it no longer removes anything.
    EXPECT_FALSE(EventBus::Unregister(aToken));
    EventBus::Execute(&a, "Ping");
    EventBus::Execute(&a, "Damage", 1, 1.0f);
    EventBus::Execute(&b, "Ping");
    EventBus::Execute("Ping");
    EXPECT_EQ(m_Trace, (Trace{"b", "global"}));

    EventBus::UnregisterAll(&a);  // again: nothing to drop
    // A null object is accepted here without an error, unlike in Register and Execute, which the
    // test of bad registrations covers.
    EventBus::UnregisterAll(nullptr);
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(EventBusTest, PerObjectBusFollowsTheObjectNotItsAddress) {
    auto first = std::make_unique<Actor>(m_Trace, "first");
    EventBus::Register(first.get(), "Ping", Note("first's handler"));
    first.reset();  // destroyed without UnregisterAll
    // The next object may well reuse the address; it must not inherit the handlers.
    auto second = std::make_unique<Actor>(m_Trace, "second");
    EventBus::Execute(second.get(), "Ping");
    EXPECT_TRUE(m_Trace.empty());
    EXPECT_EQ(EventBus::HandlerCount<>(second.get(), "Ping"), 0u);
}

TEST_F(EventBusTest, UnregisteringDuringDeliverySkipsThoseNotYetReached) {
    // The tokens are declared first and captured by reference because a handler needs a value that
    // Register returns only after the handler has been built.
    EventToken self = 0;
    EventToken later = 0;
    Actor actor(m_Trace);
    self = EventBus::Register("Hit", [&] {
        m_Trace.push_back("self");
        EventBus::Unregister(self);
    });
    EventBus::Register("Hit", [&] {
        m_Trace.push_back("remover");
        EventBus::Unregister(later);
        // Covers removal by receiver and method as well as by token; both targets stand after this
        // handler in the list and must not run in the current delivery.
        EventBus::Unregister("Hit", &actor, &Actor::OnPing);
    });
    later = EventBus::Register("Hit", Note("later"));
    EventBus::Register("Hit", &actor, &Actor::OnPing);
    EventBus::Register("Hit", Note("last"));

    EventBus::Execute("Hit");
    EXPECT_EQ(m_Trace, (Trace{"self", "remover", "last"}));
    m_Trace.clear();
    EventBus::Execute("Hit");
    // On the second run the remover's calls find nothing left to remove, which is harmless. Of the
    // five handlers, self, later and the member are gone, which leaves two.
    EXPECT_EQ(m_Trace, (Trace{"remover", "last"}));
    EXPECT_EQ(EventBus::HandlerCount<>("Hit"), 2u);
}

TEST_F(EventBusTest, MemberHandlerUnregisteringItselfDuringDelivery) {
    struct Once : engine::Object {
        Trace* trace = nullptr;
        void OnHit(int v) {
            trace->push_back("once " + std::to_string(v));
            // Removes the handler that is running at this moment. The one after it must still get
            // its turn, hence "after 1" in the trace.
            EventBus::Unregister(this, "Hit", this, &Once::OnHit);
        }
    } once;
    once.trace = &m_Trace;
    EventBus::Register(&once, "Hit", &once, &Once::OnHit);
    EventBus::Register(&once, "Hit", [this](int v) { m_Trace.push_back("after " + std::to_string(v)); });

    EventBus::Execute(&once, "Hit", 1);
    EventBus::Execute(&once, "Hit", 2);
    EXPECT_EQ(m_Trace, (Trace{"once 1", "after 1", "after 2"}));
}

TEST_F(EventBusTest, HandlersRegisteredDuringDeliveryGetTheNextExecution) {
    bool added = false;
    EventBus::Register("Grow", [&] {
        m_Trace.push_back("grower");
        // Without this flag every execution would add another 32 handlers, and the count below
        // would not hold.
        if (added) return;
        added = true;
        // Enough registrations to make the list reallocate under the running delivery.
        for (int i = 0; i < 32; ++i) EventBus::Register("Grow", Note("new" + std::to_string(i)));
    });
    EventBus::Execute("Grow");
    // None of the 32 new handlers runs in the delivery that added them.
    EXPECT_EQ(m_Trace, (Trace{"grower"}));
    m_Trace.clear();
    EventBus::Execute("Grow");
    // The grower plus 32 additions, with the first and last entries showing that registration
    // order is kept.
    ASSERT_EQ(m_Trace.size(), 33u);
    EXPECT_EQ(m_Trace.front(), "grower");
    EXPECT_EQ(m_Trace.back(), "new31");
}

TEST_F(EventBusTest, DroppingTheBusDuringDeliveryStopsIt) {
    auto actor = std::make_unique<Actor>(m_Trace);
    // The handler needs the bare pointer as the key of the bus, while the unique_ptr keeps the
    // actor alive through both executions.
    const Actor* owner = actor.get();
    EventBus::Register(owner, "Die", [&] {
        m_Trace.push_back("dropper");
        // Drops the bus that is being delivered, so "after drop" never runs, and the second "Die"
        // finds no handlers at all.
        EventBus::UnregisterAll(owner);
    });
    EventBus::Register(owner, "Die", Note("after drop"));
    EventBus::Register("Reset", [&] {
        m_Trace.push_back("clearer");
        EventBus::Clear();
        // This handler still uses its captures after Clear has dropped it, so the bus must keep a
        // running handler alive until it returns. The new registration belongs to the emptied bus
        // and runs only on the second "Reset".
        EventBus::Register("Reset", Note("registered after clear"));
    });
    EventBus::Register("Reset", Note("after clear"));

    EventBus::Execute(owner, "Die");
    EventBus::Execute(owner, "Die");
    EventBus::Execute("Reset");
    EventBus::Execute("Reset");
    EXPECT_EQ(m_Trace, (Trace{"dropper", "clearer", "registered after clear"}));
}

TEST_F(EventBusTest, NestedExecutionOfTheSameEvent) {
    EventToken victim = 0;
    EventBus::Register("Echo", [&](int depth) {
        m_Trace.push_back("outer " + std::to_string(depth));
        // Only depth 0 executes again, which stops the recursion after one nested delivery.
        if (depth == 0) EventBus::Execute("Echo", 1);
    });
    EventBus::Register("Echo", [&](int depth) {
        m_Trace.push_back("remover " + std::to_string(depth));
        // The removal happens in the inner delivery, while the outer one is still at its first
        // handler. Both have the victim ahead of them, so neither may call it.
        if (depth == 1) EventBus::Unregister(victim);
    });
    victim = EventBus::Register("Echo", [&](int depth) { m_Trace.push_back("victim " + std::to_string(depth)); });

    EventBus::Execute("Echo", 0);
    // The inner delivery removes the victim, so the outer one skips it once it gets there.
    EXPECT_EQ(m_Trace, (Trace{"outer 0", "outer 1", "remover 1", "remover 0"}));
    // The removal must also be complete once both deliveries have ended: two of three handlers
    // remain.
    EXPECT_EQ(EventBus::HandlerCount<int>("Echo"), 2u);
}

TEST_F(EventBusTest, HandlerExceptionLeavesTheBusUsable) {
    EventToken removed = 0;
    EventBus::Register("Boom", [&] {
        // A removal made during a delivery must take effect even when the delivery ends by an
        // exception; the count of 1 below checks that.
        EventBus::Unregister(removed);
        throw std::runtime_error("boom");
    });
    removed = EventBus::Register("Boom", Note("removed"));
    EXPECT_THROW(EventBus::Execute("Boom"), std::runtime_error);
    EXPECT_EQ(EventBus::HandlerCount<>("Boom"), 1u);

    EventBus::Register("Boom", Note("new"));
    // The throwing handler is first in order and the exception leaves Execute at once, so "new" is
    // registered but never reached and the trace stays empty.
    EXPECT_THROW(EventBus::Execute("Boom"), std::runtime_error);
    EXPECT_TRUE(m_Trace.empty());
    EXPECT_EQ(EventBus::HandlerCount<>("Boom"), 2u);
}

TEST_F(EventBusTest, ZeroAndSixArguments) {
    Actor actor(m_Trace);
    EventBus::Register("Zero", &actor, &Actor::OnPing);
    EventBus::Register("Zero", Note("zero"));
    EventBus::Register("Six", &actor, &Actor::OnSix);
    // Same name and types as the registration above but on the actor's own bus, so each of the two
    // calls below reaches one handler only.
    EventBus::Register(&actor, "Six", [this](int a, float, double, char d, std::string e, bool f) {
        m_Trace.push_back("own six " + std::to_string(a) + d + e + (f ? "T" : "F"));
    });

    EventBus::Execute("Zero");
    EventBus::Execute("Six", 1, 2.0f, 3.0, 'x', "text", true);
    // Naming the types converts the literal "own" to std::string before the handlers are looked
    // up.
    EventBus::Execute<int, float, double, char, std::string, bool>(&actor, "Six", 4, 5.0f, 6.0, 'y', "own", false);
    EXPECT_EQ(m_Trace, (Trace{"actor.ping", "zero", "actor.six 123xtextT", "own six 4yownF"}));
}

TEST_F(EventBusTest, BadRegistrationsAndNullOwnersLogAnError) {
    Actor actor(m_Trace);
    // A typed null pointer picks the overloads that take an owner object.
    const engine::Object* none = nullptr;
    EXPECT_EQ(EventBus::Register(none, "Ping", Note("never")), EventToken{0});
    // An empty std::function has nothing to call, so it is turned down at registration instead of
    // failing at delivery.
    EXPECT_EQ(EventBus::Register<int>("Ping", std::function<void(int)>()), EventToken{0});
    EXPECT_EQ(EventBus::Register("Ping", static_cast<Actor*>(nullptr), &Actor::OnPing), EventToken{0});
    EventBus::Execute(none, "Ping");
    EXPECT_FALSE(EventBus::Unregister(none, "Ping", &actor, &Actor::OnPing));

    // The five calls above leave four error lines in total, so not each of them logs one.
    EXPECT_EQ(m_Errors.size(), 4u);
    // rfind with position 0 can only match at the start, which makes this a prefix test.
    for (const auto& line : m_Errors) EXPECT_EQ(line.rfind("[events] ", 0), 0u) << line;
    EXPECT_TRUE(m_Trace.empty());
    EXPECT_EQ(EventBus::HandlerCount<>("Ping"), 0u);
    EXPECT_EQ(EventBus::HandlerCount<int>("Ping"), 0u);
}

// A receiver destroyed without unregistering: its member handlers are skipped and dropped, on the global bus
// and on another object's bus (the sanitizer build reports a call through the freed receiver).
TEST_F(EventBusTest, MemberHandlerOfADestroyedReceiverIsSkippedAndDropped) {
    Actor owner(m_Trace, "owner");
    auto gone = std::make_unique<Actor>(m_Trace, "gone");
    Actor kept(m_Trace, "kept");
    EventBus::Register("Ping", gone.get(), &Actor::OnPing);
    EventBus::Register("Ping", &kept, &Actor::OnPing);
    EventBus::Register(&owner, "Damage", gone.get(), &Actor::OnDamage);
    EventBus::Register(&owner, "Damage", &kept, &Actor::OnDamage);
    gone.reset();
    // The count already leaves out the dead receiver before any delivery has passed over it.
    EXPECT_EQ(EventBus::HandlerCount<>("Ping"), 1u);
    // The extra parentheses keep the comma between int and float from splitting the macro's
    // arguments.
    EXPECT_EQ((EventBus::HandlerCount<int, float>(&owner, "Damage")), 1u);
    EventBus::Execute("Ping");
    EventBus::Execute(&owner, "Damage", 2, 1.0f);
    EXPECT_EQ(m_Trace, (Trace{"kept.ping", "kept.damage 2 1.000000"}));
    m_Trace.clear();
    EventBus::Execute("Ping");
    EXPECT_EQ(m_Trace, (Trace{"kept.ping"}));
}

// Every object's own bus goes with it, whatever kind of object it is: what its handlers hold is freed.
TEST_F(EventBusTest, AnObjectsOwnBusGoesWithTheObject) {
    auto held = std::make_shared<int>(0);
    auto owner = std::make_unique<Actor>(m_Trace, "owner");
    EventBus::Register(owner.get(), "Ping", [held] { ++*held; });
    // One reference is the local and the other is the copy captured by the registered handler.
    EXPECT_EQ(held.use_count(), 2);
    owner.reset();
    // The count falls as soon as the owner is destroyed, with no UnregisterAll and no later
    // Execute needed to release the handler.
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
