/*
 * Turns a message's Unix seconds into local date and time text; strftime's returned count sizes
 * the string, 16 characters for a four-digit year.
 */
#include "social/friends/Friend.hpp"

#include <array>
#include <ctime>

namespace zk::Zentrik {

std::string ChatMessage::WhenFormatted() const {
    const std::time_t when = m_When;
    std::tm local{};
    localtime_r(&when, &local);
    std::array<char, 32> text{};
    const std::size_t n = std::strftime(text.data(), text.size(), "%d/%m/%Y %H:%M", &local);
    return std::string(text.data(), n);
}

}  // namespace zk::Zentrik
