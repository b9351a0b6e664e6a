/*
 * Makes random identifiers and checks the text form of given ones. NewGuid draws 16 bytes,
 * overwrites the six bits that mark version and variant, and writes them as hex. IsGuid checks
 * only length, hyphens and digits, so the text of Empty passes too.
 */
#include "engine/device/Guid.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <random>

namespace engine {

namespace {

// 16 bytes from getrandom; std::random_device when the call is unavailable.
std::array<std::uint8_t, 16> RandomBytes() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop asks
    // for the remainder.
    while (filled < bytes.size()) {
        ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    // The fallback rewrites all 16 bytes, even those already filled; the lock is there because
    // threads share one device.
    if (filled < bytes.size()) {
        static std::mutex mutex;
        static std::random_device device;
        std::lock_guard lock(mutex);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(device() & 0xffu);
    }
    return bytes;
}

}  // namespace

std::string Guid::NewGuid() {
    std::array<std::uint8_t, 16> bytes = RandomBytes();
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0fu) | 0x40u);  // version 4
    // The low six bits stay random: 0xe7 becomes 0x27, then 0xa7, so the fourth group starts with
    // a.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3fu) | 0x80u);  // variant 10xx
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, which
        // IsGuid checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0fu]);
    }
    return text;
}

std::string Guid::Empty() { return "00000000-0000-0000-0000-000000000000"; }

bool Guid::IsGuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
