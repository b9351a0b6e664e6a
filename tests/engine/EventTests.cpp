/*
 * Checks the engine's two callback lists: Event, a set of subscriptions run by Invoke, and
 * EventList, which runs persistent calls tied to an object ahead of its ordinary listeners.
 * Callbacks append text to a trace or bump a counter, and the tests compare the whole result after
 * a raise, so a wrong order shows as well as a missing or doubled call. Two rules run through the
 * cases: a change made by a running callback counts from the next raise, and a callback whose
 * object has been destroyed is passed over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/EventList.hpp"
#include "engine/Log.hpp"
#include "engine/Object.hpp"

namespace {

using engine::Event;
using engine::EventList;
using engine::EventToken;
using engine::Ref;

using Trace = std::vector<std::string>;

// A designer target: an engine object whose members write to a shared trace.
class Target : public engine::Object {
public:
    // The trace is held by reference, so a test declares it before its targets and it outlives
    // them.
    Target(Trace& trace, std::string label) : m_Trace(trace), m_Label(std::move(label)) {}
    void Hit() { m_Trace.push_back(m_Label); }
    void Other() { m_Trace.push_back(m_Label + ".other"); }
    // Puts both arguments in the text: Take(1, "x") on a target labelled "kept" writes "kept:1x".
    void Take(int value, const std::string& text) { m_Trace.push_back(m_Label + ":" + std::to_string(value) + text); }

private:
    Trace& m_Trace;
    std::string m_Label;
};

// Collects the engine's error lines.
class ErrorLog {
public:
    ErrorLog() {
        // The callback captures this, so the subscription may not outlive the collector. The token
        // kept here is what the destructor hands back to end it.
        m_Token = engine::Log::OnMessage.Add([this](const std::string& text, const std::string&, engine::LogType type) {
            // Other log types are dropped, so an empty Lines() means that no error was logged
            // since construction.
            if (type == engine::LogType::Error) m_Lines.push_back(text);
        });
    }
    ~ErrorLog() { engine::Log::OnMessage.Remove(m_Token); }
    // A copy would carry the same token, and its destructor would end the subscription that still
    // fills the original.
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;
    [[nodiscard]] const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    EventToken m_Token = 0;
    std::vector<std::string> m_Lines;
};

// --- Event<> ---

TEST(Event, SameMemberAddedTwiceRunsTwiceAndRemovalTakesTheLast) {
    Trace trace;
    Target a(trace, "a");
    Event<> event;
    event.Add(&a, &Target::Hit);
    event.Add([&] { trace.push_back("lambda"); });
    event.Add(&a, &Target::Hit);

    event.Invoke();
    EXPECT_EQ(trace, (Trace{"a", "lambda", "a"}));

    trace.clear();
    // Of the list a, lambda, a it is the third entry that goes. Taking the first instead would
    // leave "lambda", "a".
    EXPECT_TRUE(event.Remove(&a, &Target::Hit));
    event.Invoke();
    EXPECT_EQ(trace, (Trace{"a", "lambda"}));  // the first subscription is the one left
}

TEST(Event, TokenRemovalTakesOnlyThatSubscription) {
    int calls = 0;
    Event<int> event;
    // The same callable is added twice, so nothing but the token tells the two subscriptions
    // apart.
    std::function<void(int)> add = [&](int v) { calls += v; };
    EventToken first = event.Add(add);
    EventToken second = event.Add(add);
    ASSERT_NE(first, second);

    event.Invoke(1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(event.Remove(first));
    // A spent token matches nothing, and neither does token 0 below, even while a subscription is
    // still live.
    EXPECT_FALSE(event.Remove(first));
    EXPECT_FALSE(event.Remove(EventToken{0}));
    event.Invoke(1);
    // One subscription is left, so the second raise adds 1 to the earlier 2.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(event.Count(), 1u);
}

TEST(Event, MemberRemovalMatchesObjectAndMethod) {
    Trace trace;
    Target a(trace, "a");
    Target b(trace, "b");
    Event<> event;
    event.Add(&a, &Target::Hit);
    event.Add(&a, &Target::Other);
    event.Add(&b, &Target::Hit);

    EXPECT_FALSE(event.Remove(&b, &Target::Other));  // b never subscribed Other
    EXPECT_TRUE(event.Remove(&a, &Target::Hit));
    event.Invoke();
    EXPECT_EQ(trace, (Trace{"a.other", "b"}));

    trace.clear();
    // Takes whatever the object still has, here the one for Other, without naming a method.
    event.RemoveAll(&a);
    event.Invoke();
    EXPECT_EQ(trace, (Trace{"b"}));
}

TEST(Event, ChangesDuringARaiseApplyFromTheNextRaise) {
    Trace trace;
    Event<> event;
    // Captured by reference and filled in once the second Add returns, before the first raise
    // reads it.
    EventToken second = 0;
    bool changed = false;
    event.Add([&] {
        trace.push_back("first");
        // Without this guard the second raise would add yet another "added" callback.
        if (changed) return;
        changed = true;
        event.Remove(second);
        event.Add([&] { trace.push_back("added"); });
    });
    second = event.Add([&] { trace.push_back("second"); });

    event.Invoke();
    EXPECT_EQ(trace, (Trace{"first", "second"}));  // removed "second" still runs, "added" not yet

    trace.clear();
    event.Invoke();
    EXPECT_EQ(trace, (Trace{"first", "added"}));
}

TEST(Event, ClearingDuringARaiseFinishesThatRaise) {
    int calls = 0;
    Event<> event;
    event.Add([&] {
        ++calls;
        // Clears the list from inside one of its own callbacks, so the running callback and those
        // after it have to stay usable until the raise ends.
        event.Clear();
    });
    event.Add([&] { ++calls; });

    event.Invoke();
    // One call from the clearing callback and one from the callback after it, which the clear did
    // not cut off.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(event.Empty());
    event.Invoke();
    EXPECT_EQ(calls, 2);
}

TEST(Event, NestedRaiseSeesChangesOfTheOuterOne) {
    Trace trace;
    Event<int> event;
    event.Add([&](int depth) {
        trace.push_back("a" + std::to_string(depth));
        // Only the outer raise adds and raises again. With no test on depth the callback would
        // call itself without end.
        if (depth == 0) {
            event.Add([&](int d) { trace.push_back("late" + std::to_string(d)); });
            event.Invoke(1);
        }
    });
    event.Invoke(0);
    // The inner raise starts after the Add, so it runs the new callback; the outer one does not.
    EXPECT_EQ(trace, (Trace{"a0", "a1", "late1"}));
}

// --- EventList ---

TEST(EventList, PersistentCallsRunFirstThenListeners) {
    Trace trace;
    Target a(trace, "a");
    Target b(trace, "b");
    EventList<> list;
    // Added first but expected last: the kind of call decides the order before the order of adding
    // does.
    list.AddListener([&] { trace.push_back("listener"); });
    list.AddPersistent(Ref<Target>(&a), &Target::Hit);
    list.AddPersistent(Ref<engine::Object>(&b), [&] { trace.push_back("bound to b"); });
    list.AddPersistent(&a, &Target::Other);

    list.Invoke();
    EXPECT_EQ(trace, (Trace{"a", "bound to b", "a.other", "listener"}));
    EXPECT_EQ(list.PersistentCount(), 3u);
    EXPECT_EQ(list.ListenerCount(), 1u);
}

TEST(EventList, PersistentCallToADestroyedTargetIsSkipped) {
    Trace trace;
    ErrorLog errors;
    auto gone = std::make_unique<Target>(trace, "gone");
    auto kept = std::make_unique<Target>(trace, "kept");
    EventList<int, const std::string&> list;
    list.AddPersistent(Ref<Target>(gone.get()), &Target::Take);
    // The lambda uses nothing of its target. The Ref passed with it is what ties the call to the
    // object's life.
    list.AddPersistent(Ref<engine::Object>(gone.get()),
                       [&](int v, const std::string& s) { trace.push_back("bound " + std::to_string(v) + s); });
    list.AddPersistent(Ref<Target>(kept.get()), &Target::Take);

    list.Invoke(1, "x");
    EXPECT_EQ(trace, (Trace{"gone:1x", "bound 1x", "kept:1x"}));

    trace.clear();
    // Two of the three calls lose their target here, one bound to a method and one to a lambda.
    gone.reset();
    list.Invoke(2, "y");
    EXPECT_EQ(trace, (Trace{"kept:2y"}));
    EXPECT_EQ(list.PersistentCount(), 3u);  // still set, only skipped
    // A vanished target is passed over quietly, unlike a target that is missing when the call is
    // added, which is logged as an error.
    EXPECT_TRUE(errors.Lines().empty());
}

TEST(EventList, ListenersFollowTheEventRules) {
    Trace trace;
    Target a(trace, "a");
    EventList<> list;
    list.AddPersistent(&a, &Target::Other);
    list.AddListener(&a, &Target::Hit);
    EventToken lambda = list.AddListener([&] { trace.push_back("lambda"); });
    list.AddListener(&a, &Target::Hit);

    list.Invoke();
    EXPECT_EQ(trace, (Trace{"a.other", "a", "lambda", "a"}));

    trace.clear();
    // Removal by object and method takes the last match, as in Event, so from a, lambda, a the
    // first "a" stays.
    EXPECT_TRUE(list.RemoveListener(&a, &Target::Hit));
    EXPECT_TRUE(list.RemoveListener(lambda));
    EXPECT_FALSE(list.RemoveListener(lambda));
    list.Invoke();
    EXPECT_EQ(trace, (Trace{"a.other", "a"}));

    trace.clear();
    // Clears the listeners alone; the persistent call still runs and is still counted.
    list.RemoveAllListeners();
    list.Invoke();
    EXPECT_EQ(trace, (Trace{"a.other"}));
    EXPECT_EQ(list.ListenerCount(), 0u);
    EXPECT_EQ(list.PersistentCount(), 1u);
}

TEST(EventList, ChangesDuringInvokeApplyFromTheNextInvoke) {
    Trace trace;
    Target a(trace, "a");
    EventList<> list;
    // Still 0 when the persistent call captures it by reference; it holds the real token before
    // the first Invoke.
    EventToken doomed = 0;
    bool changed = false;
    // A persistent call changes both lists while the list runs.
    list.AddPersistent(Ref<engine::Object>(&a), [&] {
        trace.push_back("persistent");
        if (changed) return;
        changed = true;
        list.AddListener([&] { trace.push_back("new listener"); });
        list.AddPersistent(&a, &Target::Hit);
        list.RemoveListener(doomed);
    });
    doomed = list.AddListener([&] { trace.push_back("doomed"); });

    list.Invoke();
    // In this run the removed listener is still called, while neither the new listener nor the new
    // persistent call is.
    EXPECT_EQ(trace, (Trace{"persistent", "doomed"}));

    trace.clear();
    list.Invoke();
    // The new persistent call "a" was added after the new listener, yet runs before it because
    // persistent calls go first.
    EXPECT_EQ(trace, (Trace{"persistent", "a", "new listener"}));
}

TEST(EventList, RemovingAllListenersWhileRunningFinishesTheRun) {
    int calls = 0;
    EventList<> list;
    list.AddListener([&] {
        ++calls;
        list.RemoveAllListeners();
    });
    list.AddListener([&] { ++calls; });
    list.Invoke();
    EXPECT_EQ(calls, 2);
    list.Invoke();
    // The second Invoke finds no listeners, so the count stays at the 2 of the first run.
    EXPECT_EQ(calls, 2);
}

TEST(EventList, MissingTargetsAndEmptyCallbacksAreRefusedWithAnError) {
    Trace trace;
    ErrorLog errors;
    EventList<> list;
    list.AddPersistent(Ref<Target>(), &Target::Hit);
    list.AddPersistent(static_cast<Target*>(nullptr), &Target::Hit);
    list.AddPersistent(Ref<engine::Object>(), [&] { trace.push_back("never"); });
    // A refused listener is answered with token 0, so a caller can tell the refusal from a
    // subscription.
    EXPECT_EQ(list.AddListener(std::function<void()>()), EventToken{0});
    EXPECT_EQ(list.AddListener(static_cast<Target*>(nullptr), &Target::Hit), EventToken{0});

    EXPECT_EQ(list.PersistentCount(), 0u);
    EXPECT_EQ(list.ListenerCount(), 0u);
    // Three refused persistent calls and two refused listeners, with one error line for each.
    EXPECT_EQ(errors.Lines().size(), 5u);
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix check.
    for (const auto& line : errors.Lines()) EXPECT_EQ(line.rfind("[events] ", 0), 0u) << line;
    list.Invoke();
    EXPECT_TRUE(trace.empty());
}

// A subscriber destroyed without unsubscribing: skipped and dropped, never called through a freed pointer
// (the sanitizer build reports that call as a use after free).
TEST(Event, MemberSubscriptionOfADestroyedObjectIsSkippedAndDropped) {
    Trace trace;
    Event<> event;
    auto gone = std::make_unique<Target>(trace, "gone");
    Target kept(trace, "kept");
    event.Add(gone.get(), &Target::Hit);
    event.Add(&kept, &Target::Hit);
    gone.reset();
    // The dead subscription is already left out of the count before any raise has come across it.
    EXPECT_EQ(event.Count(), 1u);
    event.Invoke();
    EXPECT_EQ(trace, (Trace{"kept"}));
    trace.clear();
    event.Invoke();
    EXPECT_EQ(trace, (Trace{"kept"}));
}

TEST(Event, ASubscriberDestroyedByAnEarlierCallbackOfTheSameRaiseIsSkipped) {
    Trace trace;
    Event<> event;
    auto victim = std::make_unique<Target>(trace, "victim");
    // Captures the owning pointer by reference, so the object dies in the middle of the raise,
    // after the raise began but before its own turn.
    event.Add([&victim] { victim.reset(); });
    event.Add(victim.get(), &Target::Hit);
    event.Invoke();
    EXPECT_TRUE(trace.empty());
    // What remains is the lambda; the victim's subscription no longer counts.
    EXPECT_EQ(event.Count(), 1u);
}

TEST(EventList, MemberListenerOfADestroyedObjectIsSkippedAndDropped) {
    Trace trace;
    EventList<int, const std::string&> list;
    auto gone = std::make_unique<Target>(trace, "gone");
    Target kept(trace, "kept");
    list.AddListener(gone.get(), &Target::Take);
    list.AddListener(&kept, &Target::Take);
    gone.reset();
    // A listener of a destroyed object drops out of the count, whereas a persistent call in that
    // state is still counted.
    EXPECT_EQ(list.ListenerCount(), 1u);
    list.Invoke(1, "x");
    EXPECT_EQ(trace, (Trace{"kept:1x"}));
}

}  // namespace
