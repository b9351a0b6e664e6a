#pragma once
// Random values for tokens and ids, from OpenSSL's CSPRNG (RAND_bytes). Safe on any thread.
#include <cstddef>
#include <cstdint>
#include <string>

namespace localbackend {

// `bytes` random bytes as lower-case hex (twice as many characters). Throws std::runtime_error when the
// generator fails (it is never replaced by a weaker one).
std::string RandomHex(std::size_t bytes);
// A uniform value in [0, bound); bound must be above 0.
std::uint32_t RandomBelow(std::uint32_t bound);

}  // namespace localbackend
