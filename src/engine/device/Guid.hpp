#pragma once
// Globally unique identifiers as text: random (version 4, RFC 4122 variant), 36 lowercase characters
// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" with y one of 8, 9, a, b. Drawn from the system's random source,
// never from engine::Random, so seeding that for a test does not make identifiers repeat. Thread-safe.
#include <string>
#include <string_view>

namespace engine {

class Guid {
public:
    Guid() = delete;

    static std::string NewGuid();
    // "00000000-0000-0000-0000-000000000000".
    static std::string Empty();
    // True for the 8-4-4-4-12 hexadecimal form (either case), whatever its version.
    static bool IsGuid(std::string_view text);
};

}  // namespace engine
