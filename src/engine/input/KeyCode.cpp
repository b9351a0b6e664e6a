/*
 * Converts between keys and their names, using a table built from the same list as the enum, so a
 * key's value is its index.
 */
#include "engine/input/KeyCode.hpp"

#include <array>

namespace engine {

namespace {

constexpr std::array<const char*, kKeyCodeCount> kNames = {
#define ZK_KEY_CODE_NAME(name) #name,
    ZK_KEY_CODES(ZK_KEY_CODE_NAME)
#undef ZK_KEY_CODE_NAME
};

}  // namespace

const char* KeyCodeName(KeyCode key) {
    const auto index = static_cast<std::size_t>(key);
    // Values outside the table, negative ones included, give "None".
    return index < kNames.size() ? kNames[index] : "None";
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<KeyCode>(i);
    return std::nullopt;
}

}  // namespace engine
