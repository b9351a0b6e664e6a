/*
 * Builds and checks the key text of a reference: guid "abc" with sub-object "hero" gives
 * "abc[hero]".
 */
#include "engine/assets/AssetReference.hpp"

#include <algorithm>
#include <cctype>

namespace engine {

std::string AssetReference::RuntimeKey() const {
    if (m_SubObjectName.empty()) return m_Guid;
    return m_Guid + "[" + m_SubObjectName + "]";
}

bool AssetReference::RuntimeKeyIsValid() const {
    // Must come first, since front() and back() need a non-empty string. Spaces inside the guid
    // are accepted.
    if (m_Guid.empty()) return false;
    if (std::isspace(static_cast<unsigned char>(m_Guid.front())) ||
        std::isspace(static_cast<unsigned char>(m_Guid.back())))
        return false;
    return std::none_of(m_Guid.begin(), m_Guid.end(), [](char c) { return c == '[' || c == ']'; });
}

}  // namespace engine
