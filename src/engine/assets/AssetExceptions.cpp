/*
 * Decides whether a failed download is worth another attempt by comparing the request's error text
 * with a fixed list of final errors. Both sides pass through the same normalisation, so letter
 * case and outer spaces don't matter.
 */
#include "engine/assets/AssetExceptions.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace engine {

namespace {

// Errors of the request itself: sending it again cannot help.
constexpr std::array<std::string_view, 12> kNotRetryable = {
    "Request aborted",
    "Malformed URL",
    "Unsupported Protocol",
    "SSL CA certificate error",
    "Destination host has an erroneous SSL certificate",
    "Unable to load SSL Cipher for verification",
    "Header name contains invalid characters",
    "Header value contains invalid characters",
    "Cannot override system-specified headers",
    "Invalid HTTP Method",
    "Request already transmitted",
    "Cannot modify request at this time",
};

// The casts to unsigned char are needed because isspace and tolower are undefined for negative
// char values, which non-ASCII bytes can give.
std::string Normalised(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool RemoteProviderResult::ShouldRetryDownloadError() const {
    const std::string text = Normalised(error);
    if (text.empty()) return true;
    // The whole text must match: " malformed url " stops the retries, while "Malformed URL: x" is
    // on no list and is retried.
    return std::none_of(kNotRetryable.begin(), kNotRetryable.end(),
                        [&text](std::string_view e) { return Normalised(e) == text; });
}

}  // namespace engine
