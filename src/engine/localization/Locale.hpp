#pragma once
// A UI language, identified by its code ("en", "es"). Two locales are the same when their codes are.
#include <string>

namespace engine {

struct Locale {
    std::string code;  // the identifier: "en", "es"
    std::string name;  // for people: "English", "Español"

    [[nodiscard]] bool IsEmpty() const { return code.empty(); }
    friend bool operator==(const Locale& a, const Locale& b) { return a.code == b.code; }
};

}  // namespace engine
