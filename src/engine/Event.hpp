#pragma once
// Multicast callback lists with the usual delegate rules:
//  - callbacks run in subscription order over a snapshot taken when the event is raised,
//  - the same callback added twice runs twice,
//  - removal takes the last occurrence,
//  - a callback may add or remove callbacks while the event runs; the change applies from the next raise.
// Lambdas cannot be compared, so identity for removal is the returned token or an (object, member) pair.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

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
        Mutate().push_back(Entry{token, nullptr, {}, std::move(callback)});
        return token;
    }

    // Subscribes obj->method; removable with Remove(obj, method).
    template <typename C, typename M>
    EventToken Add(C* obj, M method) {
        if (!obj || !method) return 0;
        EventToken token = ++m_NextToken;
        Mutate().push_back(Entry{token, obj, MemberKey(method),
                                 [obj, method](Args... args) { (obj->*method)(std::forward<Args>(args)...); }});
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
    [[nodiscard]] bool Empty() const { return !m_Entries || m_Entries->empty(); }
    [[nodiscard]] std::size_t Count() const { return m_Entries ? m_Entries->size() : 0; }

    void Invoke(Args... args) const {
        if (!m_Entries) return;
        // Keep the list alive for the raise: callbacks that change the event copy it first.
        std::shared_ptr<const std::vector<Entry>> snapshot = m_Entries;
        for (const Entry& e : *snapshot) e.callback(args...);
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

private:
    struct Entry {
        EventToken token;
        const void* owner;
        std::vector<unsigned char> member;
        Callback callback;
    };

    template <typename M>
    static std::vector<unsigned char> MemberKey(M method) {
        std::vector<unsigned char> key(sizeof(M));
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    // Copy-on-write while a raise holds the current list.
    std::vector<Entry>& Mutate() {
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

    std::shared_ptr<std::vector<Entry>> m_Entries;
    EventToken m_NextToken = 0;
};

}  // namespace engine
