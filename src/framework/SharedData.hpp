#pragma once
// A process-wide, in-memory blackboard per value type: for each T one map from a string key to a value.
// State that outlives a scene (the profile, the owned heroes, the chosen game mode) passes through it.
// Nothing is persisted; persistent values go to Core's preference store.
//
//   SharedData<Profile>::Instance().Store(SharedDataKeys::Profile, profile);   // std::shared_ptr<Profile>
//   std::shared_ptr<Profile> p = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
//   SharedData<bool>::Instance().Store(SharedDataKeys::SearchAll, true);
//
// Values are shared, not copied: a class type T is kept as std::shared_ptr<T>, so every reader gets the
// very object that was stored. Numbers, enumerations, bool and std::string are kept as plain values.
// An absent key reads as T's empty value (nullptr, "", false, zero).
//
// OnStore(key, callback): one callback per key, called with the new value after each Store under that
// key (not on Remove). A second registration for the same key throws SharedDataCallbackExists.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Log.hpp"

namespace zk {

namespace detail {
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <typename T>
inline constexpr bool kSharedByValue = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>;

// One entry per value type in use, to empty them all at once.
inline std::vector<void (*)()>& SharedDataClearers() {
    static std::vector<void (*)()> clearers;
    return clearers;
}
}  // namespace detail

// Empties every type's map; store callbacks stay with their owners (a test starts from an empty blackboard).
inline void ClearAllSharedData() {
    for (void (*clear)() : detail::SharedDataClearers()) clear();
}

// A store callback was registered for a key that already has one.
class SharedDataCallbackExists : public std::logic_error {
public:
    explicit SharedDataCallbackExists(const std::string& key)
        : std::logic_error("[shared-data] a store callback is already registered for key '" + key + "'") {}
};

template <typename T>
class SharedData {
    static_assert(!detail::IsSharedPtr<T>::value,
                  "name the record type itself: SharedData<Profile> already holds std::shared_ptr<Profile>");
    static_assert(!std::is_reference_v<T> && !std::is_const_v<T>, "SharedData takes a plain value type");

public:
    // What the map holds for T.
    using Value = std::conditional_t<detail::kSharedByValue<T>, T, std::shared_ptr<T>>;
    using StoreCallback = std::function<void(const Value&)>;

    // The one object for this T, created with its empty map on first use; lives for the process.
    static SharedData& Instance() {
        static SharedData instance;
        static const bool registered = [] {
            detail::SharedDataClearers().push_back([] { Instance().m_Stored.clear(); });
            return true;
        }();
        (void)registered;
        return instance;
    }

    SharedData(const SharedData&) = delete;
    SharedData& operator=(const SharedData&) = delete;

    // Removes any value under the key, then stores this one; then runs the key's store callback.
    void Store(const std::string& key, Value value) {
        m_Stored.erase(key);
        m_Stored.emplace(key, value);
        auto callback = m_OnStore.find(key);
        if (callback == m_OnStore.end()) return;
        // A copy: the callback may remove or replace itself while it runs.
        StoreCallback run = callback->second;
        run(value);
    }

    // The value under the key, or T's empty value when absent.
    [[nodiscard]] Value GetStored(const std::string& key) const {
        auto it = m_Stored.find(key);
        return it == m_Stored.end() ? Value{} : it->second;
    }

    // True when a value is stored under the key, even an empty one.
    [[nodiscard]] bool Contains(const std::string& key) const { return m_Stored.count(key) != 0; }

    // Deletes the key when present; the key's store callback stays and is not called.
    void Remove(const std::string& key) { m_Stored.erase(key); }

    // Registers the key's store callback. Throws SharedDataCallbackExists when the key already has one;
    // an empty callback is refused with an error line.
    void OnStore(const std::string& key, StoreCallback callback) {
        if (!callback) {
            engine::Log::Error("[shared-data] empty store callback for key '" + key + "'; not registered");
            return;
        }
        if (m_OnStore.count(key) != 0) throw SharedDataCallbackExists(key);
        m_OnStore.emplace(key, std::move(callback));
    }

    // Withdraws the key's store callback (a component does so when it is destroyed); false when it had none.
    bool RemoveOnStore(const std::string& key) { return m_OnStore.erase(key) != 0; }

    [[nodiscard]] bool HasOnStore(const std::string& key) const { return m_OnStore.count(key) != 0; }

private:
    SharedData() = default;

    std::map<std::string, Value> m_Stored;
    std::map<std::string, StoreCallback> m_OnStore;
};

}  // namespace zk
