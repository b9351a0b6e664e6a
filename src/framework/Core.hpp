#pragma once
// Base of the game's scene components: a typed front end to the engine's preference store.
// Encodings: string as string, int as int, float as float, bool as int 1/0 (true only when exactly 1).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/Component.hpp"
#include "engine/Preferences.hpp"

namespace zk {

namespace detail {
std::string TypeName(const std::type_info& type);
}  // namespace detail

class Core : public engine::Behaviour {
public:
    // Writes value under key; for any type but string, int, float and bool nothing is written.
    template <typename T>
    static void StoreValue(const std::string& key, const T& value) {
        if constexpr (std::is_same_v<T, std::string>) engine::Preferences::SetString(key, value);
        else if constexpr (std::is_same_v<T, int>) engine::Preferences::SetInt(key, value);
        else if constexpr (std::is_same_v<T, float>) engine::Preferences::SetFloat(key, value);
        else if constexpr (std::is_same_v<T, bool>) engine::Preferences::SetInt(key, value ? 1 : 0);
    }
    static void StoreValue(const std::string& key, const char* value) { StoreValue<std::string>(key, value); }

    // The stored value, or "", 0, 0.0 or false when absent.
    template <typename T>
    static T GetStoredValue(const std::string& key) {
        return GetStoredValueStatic<T>(key, T{});
    }

    // The stored value, or defaultValue when absent; a bool read ignores the default (absent reads false).
    template <typename T>
    static T GetStoredValue(const std::string& key, const T& defaultValue) {
        return GetStoredValueStatic<T>(key, defaultValue);
    }

    // The same read for code without a component at hand.
    template <typename T>
    static T GetStoredValueStatic(const std::string& key, const T& defaultValue) {
        if constexpr (std::is_same_v<T, std::string>) return engine::Preferences::GetString(key, defaultValue);
        else if constexpr (std::is_same_v<T, int>) return engine::Preferences::GetInt(key, defaultValue);
        else if constexpr (std::is_same_v<T, float>) return engine::Preferences::GetFloat(key, defaultValue);
        else if constexpr (std::is_same_v<T, bool>) return engine::Preferences::GetInt(key, 0) == 1;
        else throw std::runtime_error("No type setted for store value " + detail::TypeName(typeid(T)));
    }

    static bool HasValue(const std::string& key) { return engine::Preferences::HasKey(key); }
    static void RemoveValue(const std::string& key) { engine::Preferences::DeleteKey(key); }
};

}  // namespace zk
