/*
 * Keeps named handler lists, one set shared globally and one per object, and runs the matching
 * list when an event is delivered. Registering finds or creates the list for a name and argument
 * signature, appends an entry and indexes its token, so a handler can later be removed by token
 * alone. Delivery walks the list by index under a nesting counter. Removal during that walk only
 * marks entries, and the end of the outermost walk erases them. All of it works on one
 * process-wide state, and callables are destroyed only after the containers are consistent again,
 * because their destructors may re-enter.
 */
#include "engine/EventBus.hpp"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Log.hpp"
#include "engine/Object.hpp"

namespace engine {

// The handlers of one (bus, name, argument types). Entries are only marked dead while a delivery
// walks the list, and erased once the outermost delivery ends, so indexes stay valid and a running
// handler's callable is never destroyed under it.
struct EventBus::HandlerList {
    struct Entry {
        EventToken token;
        // Compared by address only, when a member handler is removed.
        const void* receiver;
        MemberKey member;
        bool alive;
        std::unique_ptr<CallableBase> callable;
        detail::LifeWatch life;  // set for member handlers of engine objects
        [[nodiscard]] bool Live() const { return alive && !life.Gone(); }
    };

    std::vector<Entry> entries;
    int delivering = 0;
    // Entries marked dead but still in the list; the outermost delivery uses it to decide whether
    // to erase anything.
    std::size_t dead = 0;

    // Skips entries marked dead and those whose receiver is gone but not yet dropped: of three
    // entries, one marked and one with a destroyed receiver, the result is 1.
    [[nodiscard]] std::size_t LiveCount() const {
        std::size_t live = 0;
        for (const auto& entry : entries) live += entry.Live() ? 1 : 0;
        return live;
    }
};

namespace {

// Borrowed form of the key, so a lookup by string_view builds no std::string; valid only while the
// viewed characters live.
struct ListKeyView {
    std::string_view name;
    const void* signature;
};

struct ListKey {
    std::string name;
    const void* signature;
    [[nodiscard]] ListKeyView View() const { return ListKeyView{name, signature}; }
};

// Hash and equality must both be transparent for find to accept a ListKeyView. An owned key hashes
// through its view, so both forms of the same key land in the same bucket.
struct ListKeyHash {
    using is_transparent = void;
    std::size_t operator()(const ListKeyView& key) const noexcept {
        std::size_t h = std::hash<std::string_view>{}(key.name);
        return h ^ (std::hash<const void*>{}(key.signature) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
    std::size_t operator()(const ListKey& key) const noexcept { return (*this)(key.View()); }
};

struct ListKeyEqual {
    using is_transparent = void;
    static ListKeyView View(const ListKeyView& key) { return key; }
    static ListKeyView View(const ListKey& key) { return key.View(); }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const noexcept {
        ListKeyView x = View(a);
        ListKeyView y = View(b);
        // Signatures compare by pointer, so one name used with two signatures has two separate
        // lists.
        return x.signature == y.signature && x.name == y.name;
    }
};

}  // namespace

struct EventBus::State {
    using Bus = std::unordered_map<ListKey, std::shared_ptr<HandlerList>, ListKeyHash, ListKeyEqual>;

    Bus global;
    // Only UnregisterAll and Clear take an object's bus out; removing its last handler leaves the
    // empty list behind.
    std::unordered_map<std::uint64_t, Bus> objects;  // by InstanceId
    // Weak, so the index never keeps a dropped list alive.
    std::unordered_map<EventToken, std::weak_ptr<HandlerList>> tokens;
    EventToken nextToken = 0;

    // The owner is ignored for the global bus. With create false an unknown object gives nullptr,
    // so counting and delivering add no empty buses.
    Bus* FindBus(const Object* owner, bool perObject, bool create) {
        if (!perObject) return &global;
        if (owner == nullptr) return nullptr;
        if (create) return &objects[owner->InstanceId()];
        auto it = objects.find(owner->InstanceId());
        return it == objects.end() ? nullptr : &it->second;
    }

    HandlerList* FindList(const Object* owner, bool perObject, std::string_view name, SignatureId signature) {
        Bus* bus = FindBus(owner, perObject, false);
        if (bus == nullptr) return nullptr;
        auto it = bus->find(ListKeyView{name, signature});
        return it == bus->end() ? nullptr : it->second.get();
    }

    // Takes the entry out of the list and the token index. The callable is handed back so that it
    // is destroyed after the list is consistent again (its destructor may call back into the bus).
    std::unique_ptr<CallableBase> Remove(HandlerList& list, std::size_t index) {
        auto& entry = list.entries[index];
        tokens.erase(entry.token);
        entry.alive = false;
        // The callable may be the one running right now, so it stays in its entry until the
        // outermost delivery ends.
        if (list.delivering > 0) {
            ++list.dead;
            return nullptr;
        }
        std::unique_ptr<CallableBase> callable = std::move(entry.callable);
        list.entries.erase(list.entries.begin() + static_cast<std::ptrdiff_t>(index));
        return callable;
    }

    // Only marks: no callable is destroyed here, so nothing can re-enter while the bus is being
    // iterated. Both callers then drop the bus, and a delivery still walking one of its lists
    // skips the marked entries.
    void KillAll(Bus& bus) {
        for (auto& [key, list] : bus) {
            for (auto& entry : list->entries) {
                if (!entry.alive) continue;
                tokens.erase(entry.token);
                entry.alive = false;
                ++list->dead;
            }
        }
    }
};

// Never destroyed: objects destroyed during exit may still unregister.
EventBus::State& EventBus::Storage() {
    static State& state = *new State();
    return state;
}

EventToken EventBus::Add(const Object* owner, bool perObject, std::string_view name, SignatureId signature,
                         const void* receiver, const MemberKey& method, std::unique_ptr<CallableBase> callable,
                         detail::LifeWatch life) {
    if (perObject && owner == nullptr) {
        Log::Error("[events] Register \"" + std::string(name) + "\" on a null object; not registered");
        return 0;
    }
    if (!callable) {
        Log::Error("[events] Register \"" + std::string(name) + "\" with an empty handler or no receiver; not registered");
        return 0;
    }
    State& state = Storage();
    State::Bus& bus = *state.FindBus(owner, perObject, true);
    auto it = bus.find(ListKeyView{name, signature});
    // The stored key owns a copy of the name, since the caller's view may not outlive this call.
    if (it == bus.end()) it = bus.emplace(ListKey{std::string(name), signature}, std::make_shared<HandlerList>()).first;
    const std::shared_ptr<HandlerList>& list = it->second;
    // Counts from 1, because 0 is the result for a refused registration.
    EventToken token = ++state.nextToken;
    list->entries.push_back(HandlerList::Entry{token, receiver, method, true, std::move(callable), std::move(life)});
    state.tokens.emplace(token, list);
    return token;
}

bool EventBus::Unregister(EventToken token) {
    State& state = Storage();
    auto found = state.tokens.find(token);
    if (found == state.tokens.end()) return false;
    std::shared_ptr<HandlerList> list = found->second.lock();
    if (!list) {
        state.tokens.erase(found);
        return false;
    }
    for (std::size_t i = list->entries.size(); i-- > 0;) {
        if (list->entries[i].alive && list->entries[i].token == token) {
            auto callable = state.Remove(*list, i);
            return true;
        }
    }
    state.tokens.erase(found);
    return false;
}

bool EventBus::RemoveMember(const Object* owner, bool perObject, std::string_view name, SignatureId signature,
                            const void* receiver, const MemberKey& method) {
    State& state = Storage();
    HandlerList* list = state.FindList(owner, perObject, name, signature);
    if (list == nullptr || receiver == nullptr) return false;
    // Newest first: if the same member was registered as tokens 4 and 9, this removes 9 and leaves
    // 4.
    for (std::size_t i = list->entries.size(); i-- > 0;) {
        const auto& entry = list->entries[i];
        if (entry.alive && entry.receiver == receiver && entry.member == method) {
            auto callable = state.Remove(*list, i);
            return true;
        }
    }
    return false;
}

std::size_t EventBus::Count(const Object* owner, bool perObject, std::string_view name, SignatureId signature) {
    HandlerList* list = Storage().FindList(owner, perObject, name, signature);
    return list == nullptr ? 0 : list->LiveCount();
}

void EventBus::Deliver(const Object* owner, bool perObject, std::string_view name, SignatureId signature,
                       const void* args, Invoker invoke) {
    if (perObject && owner == nullptr) {
        Log::Error("[events] Execute \"" + std::string(name) + "\" on a null object; nothing delivered");
        return;
    }
    State& state = Storage();
    State::Bus* bus = state.FindBus(owner, perObject, false);
    if (bus == nullptr) return;
    auto it = bus->find(ListKeyView{name, signature});
    if (it == bus->end()) return;
    // Holds the list even if a handler drops its bus (UnregisterAll, Clear).
    std::shared_ptr<HandlerList> list = it->second;

    struct Scope {
        HandlerList& list;
        explicit Scope(HandlerList& l) : list(l) { ++list.delivering; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            // A handler may deliver the same event again. The inner scope takes the count from 2
            // to 1 and leaves the list alone, as the outer loop still relies on its indexes; the
            // outer one reaches 0 and erases. Being a destructor, this also runs when a handler
            // throws.
            if (--list.delivering > 0 || list.dead == 0) return;
            // Erase the dead entries; their callables are destroyed once the list is consistent.
            std::vector<std::unique_ptr<CallableBase>> graveyard;
            graveyard.reserve(list.dead);
            for (auto& entry : list.entries) {
                if (!entry.alive) graveyard.push_back(std::move(entry.callable));
            }
            std::erase_if(list.entries, [](const HandlerList::Entry& e) { return !e.alive; });
            list.dead = 0;
        }
    } scope(*list);

    // Handlers registered from here on are past `count`: they get the next delivery.
    const std::size_t count = list->entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!list->entries[i].alive) continue;
        if (list->entries[i].life.Gone()) {
            // Its receiver was destroyed without unregistering: dropped once this delivery ends.
            (void)state.Remove(*list, i);
            continue;
        }
        // Refers to the callable itself, not the entry: a handler that registers another may
        // reallocate the entries, but the callable stays where it is on the heap.
        CallableBase& callable = *list->entries[i].callable;
        invoke(callable, args);
    }
}

void EventBus::UnregisterAll(const Object* owner) {
    if (owner == nullptr) return;
    State& state = Storage();
    auto it = state.objects.find(owner->InstanceId());
    if (it == state.objects.end()) return;
    state.KillAll(it->second);
    // Moved out so that the callables die at the end of the function, after the object's bus has
    // left the map.
    State::Bus dropped = std::move(it->second);
    state.objects.erase(it);
}

void EventBus::Clear() {
    State& state = Storage();
    state.KillAll(state.global);
    for (auto& [id, bus] : state.objects) state.KillAll(bus);
    // The locals destroy the callables on return, when the state is already empty. The token
    // counter is not reset, so a token from before the clear cannot match a later handler.
    State::Bus global = std::move(state.global);
    auto objects = std::move(state.objects);
    state.global.clear();
    state.objects.clear();
    state.tokens.clear();
}

}  // namespace engine
