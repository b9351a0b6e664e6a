/*
 * Reads a setting from the preference store and returns the caller's default unless the stored
 * type and value both pass. A read asks for the key's type first, then fetches the value, then
 * checks it. Flag goes through the ranged Int, which goes through the Int that takes a predicate.
 * Nothing is written back, so a bad entry that stays in the store logs its error again at the next
 * read.
 */
#include "lobby/settings/StoredSetting.hpp"

#include <cmath>
#include <string>

#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "lobby/shell/TextFormat.hpp"

namespace zk::StoredSetting {

namespace {

using engine::Preferences;
using engine::PreferenceType;

void Refuse(std::string_view key, std::string_view what, const std::string& fallback) {
    engine::Log::Error("[settings] '" + std::string(key) + "' " + std::string(what) + "; using " + fallback);
}

}  // namespace

float Float(std::string_view key, float defaultValue, float min, float max) {
    const auto type = Preferences::Store().TypeOf(key);
    if (!type) return defaultValue;
    // Only a string is turned away by type, so an Int entry goes on to GetFloat and the range
    // check.
    if (*type == PreferenceType::String) {
        Refuse(key, "is not a number", TextFormat::Shortest(defaultValue));
        return defaultValue;
    }
    // With NaN as the fallback, a read that yields no number fails the check below instead of
    // passing as a real value.
    const float value = Preferences::GetFloat(key, std::nanf(""));
    // NaN compares false with both bounds, so the range tests alone would let it through. Both
    // bounds are allowed values.
    if (!std::isfinite(value) || value < min || value > max) {
        Refuse(key, "is out of range", TextFormat::Shortest(defaultValue));
        return defaultValue;
    }
    return value;
}

int Int(std::string_view key, int defaultValue, const std::function<bool(int)>& allowed) {
    const auto type = Preferences::Store().TypeOf(key);
    if (!type) return defaultValue;
    if (*type != PreferenceType::Int) {
        Refuse(key, "is not a whole number", TextFormat::Shortest(defaultValue));
        return defaultValue;
    }
    const int value = Preferences::GetInt(key, defaultValue);
    if (!allowed(value)) {
        Refuse(key, "holds " + std::to_string(value) + ", not an allowed value", TextFormat::Shortest(defaultValue));
        return defaultValue;
    }
    return value;
}

int Int(std::string_view key, int defaultValue, int min, int max) {
    return Int(key, defaultValue, [min, max](int value) { return value >= min && value <= max; });
}

// A stored 2 lies outside 0 to 1, so it is reported and the default comes back.
bool Flag(std::string_view key, bool defaultValue) { return Int(key, defaultValue ? 1 : 0, 0, 1) == 1; }

}  // namespace zk::StoredSetting
