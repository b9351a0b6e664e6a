/*
 * Draws bytes from OpenSSL and turns them into hex text or a bounded number; both ways go through
 * Fill, which throws rather than return with the buffer unfilled.
 */
#include "localbackend/state/SecureRandom.hpp"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace localbackend {

namespace {
void Fill(unsigned char* out, std::size_t size) {
    if (size == 0) return;
    if (RAND_bytes(out, static_cast<int>(size)) != 1) throw std::runtime_error("RAND_bytes failed");
}
}  // namespace

std::string RandomHex(std::size_t bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::vector<unsigned char> raw(bytes);
    Fill(raw.data(), raw.size());
    std::string text;
    text.reserve(bytes * 2);
    for (unsigned char byte : raw) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

std::uint32_t RandomBelow(std::uint32_t bound) {
    if (bound == 0) throw std::invalid_argument("RandomBelow needs a bound above 0");
    // Rejection sampling, so every value is equally likely.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    // For a bound of 10, limit is 4294967290, a multiple of 10; the six values from there up are
    // drawn again, since they would favour the remainders 0 to 5.
    while (true) {
        std::uint32_t value = 0;
        Fill(reinterpret_cast<unsigned char*>(&value), sizeof value);
        if (value < limit) return value % bound;
    }
}

}  // namespace localbackend
