#pragma once
// The game's preferences: one PreferenceStore per process behind static calls.
// The app installs the file store at start-up (Preferences::Use); until then, and in unit tests,
// calls go to an in-memory store created on first use. Values, types and cross-type reads are those
// of PreferenceStore: every Set is already on disk when it returns.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/PreferenceStore.hpp"

namespace engine {

class Preferences {
public:
    Preferences() = delete;

    // Replaces the process's store (closing the old one); nullptr goes back to a fresh in-memory store on next use.
    static void Use(std::unique_ptr<PreferenceStore> store);
    // The current store; an in-memory one is created when none is set.
    static PreferenceStore& Store();

    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static void SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }

    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }

    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }

    // Nothing to do: every Set and Delete is written through. Kept for code that saves explicitly.
    static void Save() {}
};

}  // namespace engine
