/*
 * Holds the six camera sensitivities and moves them between the preference store and the
 * class-wide fields. ReadNumber turns one stored entry into a finite float; ReadStored and
 * WriteDefaultsAndRead run it over kKeys, starting from the defaults of SensitivityValues. Neither
 * touches the class-wide fields: a caller passes the result to LoadValues, which also sets Loaded,
 * and until then Values returns zeros.
 */
#include "characters/SensitivityValuesManager.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/Log.hpp"
#include "engine/Preferences.hpp"

namespace zk {

namespace {

// The six fields in table order, beside their keys.
std::array<float*, 6> Fields(SensitivityValues& v) {
    // The order must match kKeys, because the loops below pair key and field by index alone. The
    // pointers lead into v, so they are valid no longer than v is.
    return {&v.m_Global, &v.m_NoScope, &v.m_NoScopeY, &v.m_2xScope, &v.m_2xScopeY, &v.m_SniperScope};
}

void Unreadable(const char* key, const std::string& why) {
    engine::Log::Error(std::string("[input] the stored sensitivity \"") + key + "\" " + why + "; its default is used");
}

}  // namespace

void SensitivityValuesManager::LoadValues(float global, float noScope, float noScopeY, float scope2x, float scope2xY,
                                          float sniperScope) {
    SensitivityGlobal = global;
    SensitivityNoScope = noScope;
    SensitivityNoScopeY = noScopeY;
    Sensitivity2xScope = scope2x;
    Sensitivity2xScopeY = scope2xY;
    SensitivitySniperScope = sniperScope;
    Loaded = true;
}

void SensitivityValuesManager::LoadValues(const SensitivityValues& v) {
    LoadValues(v.m_Global, v.m_NoScope, v.m_NoScopeY, v.m_2xScope, v.m_2xScopeY, v.m_SniperScope);
}

SensitivityValues SensitivityValuesManager::Values() {
    return {SensitivityGlobal,  SensitivityNoScope,  SensitivityNoScopeY,
            Sensitivity2xScope, Sensitivity2xScopeY, SensitivitySniperScope};
}

bool SensitivityValuesManager::ReadNumber(const char* key, float& value) {
    engine::PreferenceStore& store = engine::Preferences::Store();
    const std::optional<engine::PreferenceType> type = store.TypeOf(key);
    // An absent key is normal and is not logged.
    if (!type) return false;
    float read = 0;
    if (*type == engine::PreferenceType::String) {
        // Older versions kept some numbers as text: the invariant form only, never the locale's.
        const std::string text = store.GetString(key);
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, read);
        // The whole text must be consumed: "12,5" stops at the comma after 12 and is refused, as
        // is an empty text.
        if (ec != std::errc() || ptr != end) {
            Unreadable(key, "is the text \"" + text + "\", not a number");
            return false;
        }
    } else {
        read = store.GetFloat(key, 0.0f);
    }
    // Text needs this check too, since from_chars accepts "nan" and "inf".
    if (!std::isfinite(read)) {
        Unreadable(key, "is not a finite number");
        return false;
    }
    // Written on success alone, so after a failure the caller's default is still in place.
    value = read;
    return true;
}

SensitivityValues SensitivityValuesManager::ReadStored() {
    SensitivityValues values;
    std::array<float*, 6> fields = Fields(values);
    for (std::size_t i = 0; i < kKeys.size(); ++i) ReadNumber(kKeys[i], *fields[i]);
    return values;
}

SensitivityValues SensitivityValuesManager::WriteDefaultsAndRead() {
    SensitivityValues values;
    std::array<float*, 6> fields = Fields(values);
    // After a failed read the field still holds its default, which then replaces the missing or
    // unreadable entry; an empty store receives 50, 25, 25, 20, 20 and 15.
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (!ReadNumber(kKeys[i], *fields[i])) engine::Preferences::SetFloat(kKeys[i], *fields[i]);
    return values;
}

void SensitivityValuesManager::Store(const SensitivityValues& values) {
    // Fields needs a mutable object, hence the copy.
    SensitivityValues copy = values;
    std::array<float*, 6> fields = Fields(copy);
    for (std::size_t i = 0; i < kKeys.size(); ++i) engine::Preferences::SetFloat(kKeys[i], *fields[i]);
}

}  // namespace zk
