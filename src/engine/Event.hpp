#pragma once
// Multicast callback lists with the usual delegate rules:
//  - callbacks run in subscription order over a snapshot taken when the event is raised,
//  - the same callback added twice runs twice,
//  - removal takes the last occurrence,
//  - a callback may add or remove callbacks while the event runs; the change applies from the next raise.
// Lambdas cannot be compared, so identity for removal is the returned token or an (object, member) pair.
// A member subscription of an engine object (a component, a game object) ends with the object: once it is
// destroyed the subscription is skipped and dropped, so a missed Remove never calls into freed memory.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Object.hpp"

namespace engine {

namespace detail {

// Member function pointers are two words under the Itanium ABI (g++ and clang on every target we build).
using MemberKey = std::array<unsigned char, 2 * sizeof(void*)>;

// A member function pointer as comparable bytes.
template <typename M>
MemberKey MemberKeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(MemberKey), "member function pointer larger than expected");
    MemberKey key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
}

}  // namespace detail

using EventToken = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // An empty callback is not added (token 0).
    EventToken Add(Callback callback) {
        if (!callback) return 0;
        EventToken token = ++m_NextToken;
        Mutate().push_back(Entry{token, nullptr, {}, std::move(callback), {}});
        return token;
    }

    // Subscribes obj->method; removable with Remove(obj, method). Ends with obj when it is an engine object.
    template <typename C, typename M>
    EventToken Add(C* obj, M method) {
        if (!obj || !method) return 0;
        EventToken token = ++m_NextToken;
        Mutate().push_back(Entry{token, obj, MemberKey(method),
                                 [obj, method](Args... args) { (obj->*method)(std::forward<Args>(args)...); },
                                 detail::LivenessOf(obj)});
        return token;
    }

    EventToken operator+=(Callback callback) { return Add(std::move(callback)); }

    // Removes the last subscription with this token; false when there is none.
    bool Remove(EventToken token) {
        return RemoveLast([token](const Entry& e) { return e.token == token; });
    }

    template <typename C, typename M>
    bool Remove(C* obj, M method) {
        auto key = MemberKey(method);
        return RemoveLast([obj, &key](const Entry& e) { return e.owner == obj && e.member == key; });
    }

    // Removes every subscription of this object (any member).
    void RemoveAll(const void* obj) {
        auto& list = Mutate();
        std::erase_if(list, [obj](const Entry& e) { return e.owner == obj; });
    }

    void Clear() { m_Entries.reset(); }
    [[nodiscard]] bool Empty() const { return Count() == 0; }
    // Live subscriptions: those of destroyed objects are not counted.
    [[nodiscard]] std::size_t Count() const {
        if (!m_Entries) return 0;
        std::size_t live = 0;
        for (const Entry& e : *m_Entries) live += e.Gone() ? 0 : 1;
        return live;
    }

    void Invoke(Args... args) const {
        if (!m_Entries) return;
        // Keep the list alive for the raise: callbacks that change the event copy it first.
        std::shared_ptr<const std::vector<Entry>> snapshot = m_Entries;
        bool gone = false;
        for (const Entry& e : *snapshot) {
            if (e.Gone()) {
                gone = true;
                continue;
            }
            e.callback(args...);
        }
        if (gone) DropGone();
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

private:
    struct Entry {
        EventToken token;
        const void* owner;
        std::vector<unsigned char> member;
        Callback callback;
        detail::LifeWatch life;  // set for member subscriptions of engine objects
        [[nodiscard]] bool Gone() const { return life.Gone(); }
    };

    // Drops the subscriptions of destroyed objects (from the current list; a raise in progress keeps its own).
    void DropGone() const { std::erase_if(Mutate(), [](const Entry& e) { return e.Gone(); }); }

    template <typename M>
    static std::vector<unsigned char> MemberKey(M method) {
        std::vector<unsigned char> key(sizeof(M));
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    // Copy-on-write while a raise holds the current list.
    std::vector<Entry>& Mutate() const {
        if (!m_Entries) m_Entries = std::make_shared<std::vector<Entry>>();
        else if (m_Entries.use_count() > 1) m_Entries = std::make_shared<std::vector<Entry>>(*m_Entries);
        return *m_Entries;
    }

    template <typename Pred>
    bool RemoveLast(Pred pred) {
        if (!m_Entries) return false;
        for (auto it = m_Entries->rbegin(); it != m_Entries->rend(); ++it) {
            if (pred(*it)) {
                auto index = static_cast<std::ptrdiff_t>(std::distance(m_Entries->begin(), it.base()) - 1);
                auto& list = Mutate();
                list.erase(list.begin() + index);
                return true;
            }
        }
        return false;
    }

    // Mutable: a raise drops the subscriptions of destroyed objects.
    mutable std::shared_ptr<std::vector<Entry>> m_Entries;
    EventToken m_NextToken = 0;
};

}  // namespace engine
