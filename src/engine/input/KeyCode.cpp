#include "engine/input/KeyCode.hpp"

#include <array>

namespace engine {

namespace {

// In enum order.
constexpr std::array<const char*, kKeyCodeCount> kNames = {
    "None",        "Backspace",  "Tab",         "Return",       "Escape",  "Space",    "Delete",   "Alpha0",
    "Alpha1",      "Alpha2",     "Alpha3",      "Alpha4",       "Alpha5",  "Alpha6",   "Alpha7",   "Alpha8",
    "Alpha9",      "A",          "B",           "C",            "D",       "E",        "F",        "G",
    "H",           "I",          "J",           "K",            "L",       "M",        "N",        "O",
    "P",           "Q",          "R",           "S",            "T",       "U",        "V",        "W",
    "X",           "Y",          "Z",           "UpArrow",      "DownArrow", "RightArrow", "LeftArrow", "Insert",
    "Home",        "End",        "PageUp",      "PageDown",     "F1",      "F2",       "F3",       "F4",
    "F5",          "F6",         "F7",          "F8",           "F9",      "F10",      "F11",      "F12",
    "LeftShift",   "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "Mouse0",   "Mouse1",
    "Mouse2",
};

}  // namespace

const char* KeyCodeName(KeyCode key) {
    const auto index = static_cast<std::size_t>(key);
    return index < kNames.size() ? kNames[index] : "None";
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<KeyCode>(i);
    return std::nullopt;
}

}  // namespace engine
