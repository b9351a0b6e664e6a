#pragma once
// Designer-set event lists (a button's click list, a trigger's enter list).
// Two kinds of calls:
//  - persistent calls, set by scene builders on a target object; a call whose target has been
//    destroyed is skipped without a word (the designer's reference simply reads as nothing);
//  - run-time listeners added and removed by game code.
// Invoke runs the persistent calls in order, then the listeners, under the rules of Event<>:
// one snapshot per raise (changes made while it runs apply from the next raise), the same
// callback added twice runs twice, removal takes the last occurrence. A member listener of an engine object
// ends with the object, like a persistent call: once it is destroyed it is skipped and dropped.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Log.hpp"
#include "engine/Object.hpp"

namespace engine {

template <typename... Args>
class EventList {
public:
    using Callback = std::function<void(Args...)>;

    EventList() = default;
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    // target->method(args...) on each Invoke while the target exists.
    template <typename T, typename M>
        requires std::is_member_function_pointer_v<M> && std::is_base_of_v<Object, T> &&
                 std::is_invocable_v<M, T&, Args&...>
    void AddPersistent(Ref<T> target, M method) {
        if (!target || method == nullptr) {
            Log::Error("[events] persistent call without a target or a method; not added");
            return;
        }
        Mutate().persistent.push_back(Persistent{Ref<Object>(target), [target, method](Args... args) {
                                                     if (T* object = target.Get()) std::invoke(method, *object, args...);
                                                 }});
    }

    template <typename T, typename M>
        requires std::is_member_function_pointer_v<M> && std::is_base_of_v<Object, T> &&
                 std::is_invocable_v<M, T&, Args&...>
    void AddPersistent(T* target, M method) {
        AddPersistent(Ref<T>(target), method);
    }

    // A call bound to a target object: runs while the target exists, skipped once it is destroyed.
    void AddPersistent(Ref<Object> target, Callback call) {
        if (!target || !call) {
            Log::Error("[events] persistent call without a target or a callback; not added");
            return;
        }
        Mutate().persistent.push_back(Persistent{std::move(target), std::move(call)});
    }

    // Returns 0 (and logs) for an empty callback, which is not added.
    EventToken AddListener(Callback callback) {
        if (!callback) {
            Log::Error("[events] empty listener; not added");
            return 0;
        }
        EventToken token = ++m_NextToken;
        Mutate().listeners.push_back(Listener{token, nullptr, {}, std::move(callback), {}});
        return token;
    }

    // Listens with obj->method; removable with RemoveListener(obj, method).
    template <typename C, typename M>
        requires std::is_member_function_pointer_v<M> && std::is_invocable_v<M, C&, Args&...>
    EventToken AddListener(C* obj, M method) {
        if (obj == nullptr || method == nullptr) {
            Log::Error("[events] member listener without an object or a method; not added");
            return 0;
        }
        EventToken token = ++m_NextToken;
        Mutate().listeners.push_back(Listener{token, obj, detail::MemberKeyOf(method),
                                              [obj, method](Args... args) { std::invoke(method, *obj, args...); },
                                              detail::LivenessOf(obj)});
        return token;
    }

    // Removes the last listener with this token; false when there is none.
    bool RemoveListener(EventToken token) {
        return RemoveLast([token](const Listener& l) { return l.token == token; });
    }

    template <typename C, typename M>
        requires std::is_member_function_pointer_v<M>
    bool RemoveListener(C* obj, M method) {
        const void* owner = obj;
        auto key = detail::MemberKeyOf(method);
        return RemoveLast([owner, &key](const Listener& l) { return l.owner == owner && l.member == key; });
    }

    // Drops every run-time listener; persistent calls stay.
    void RemoveAllListeners() {
        if (m_State && !m_State->listeners.empty()) Mutate().listeners.clear();
    }

    // Drops every call: the persistent ones and the run-time listeners.
    void Clear() {
        if (PersistentCount() > 0 || ListenerCount() > 0) m_State = std::make_shared<State>();
    }

    [[nodiscard]] std::size_t PersistentCount() const { return m_State ? m_State->persistent.size() : 0; }
    // Live listeners: those of destroyed objects are not counted.
    [[nodiscard]] std::size_t ListenerCount() const {
        if (!m_State) return 0;
        std::size_t live = 0;
        for (const Listener& l : m_State->listeners) live += l.life.Gone() ? 0 : 1;
        return live;
    }

    void Invoke(Args... args) const {
        if (!m_State) return;
        // Keep this raise's lists alive: calls that change the list copy it first.
        std::shared_ptr<const State> snapshot = m_State;
        for (const Persistent& p : snapshot->persistent) {
            if (p.target) p.call(args...);
        }
        bool gone = false;
        for (const Listener& l : snapshot->listeners) {
            if (l.life.Gone()) {
                gone = true;
                continue;
            }
            l.callback(args...);
        }
        if (gone) std::erase_if(Mutate().listeners, [](const Listener& l) { return l.life.Gone(); });
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

private:
    using MemberKey = detail::MemberKey;

    struct Persistent {
        Ref<Object> target;
        Callback call;
    };
    struct Listener {
        EventToken token;
        const void* owner;
        MemberKey member;
        Callback callback;
        detail::LifeWatch life;  // set for member listeners of engine objects
    };
    struct State {
        std::vector<Persistent> persistent;
        std::vector<Listener> listeners;
    };

    // Copy-on-write while a raise holds the current lists.
    State& Mutate() const {
        if (!m_State) m_State = std::make_shared<State>();
        else if (m_State.use_count() > 1) m_State = std::make_shared<State>(*m_State);
        return *m_State;
    }

    template <typename Pred>
    bool RemoveLast(Pred pred) {
        if (!m_State) return false;
        const auto& current = m_State->listeners;
        for (auto index = current.size(); index-- > 0;) {
            if (pred(current[index])) {
                auto& list = Mutate().listeners;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
                return true;
            }
        }
        return false;
    }

    // Mutable: a raise drops the listeners of destroyed objects.
    mutable std::shared_ptr<State> m_State;
    EventToken m_NextToken = 0;
};

}  // namespace engine
