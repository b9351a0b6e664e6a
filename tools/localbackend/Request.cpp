/*
 * Provides case-insensitive text helpers and the header and cookie lookups built on them. Headers
 * stay in a list in arrival order, so repeated names are kept and a lookup is a linear scan.
 * Cookie collects the matching fields through GetAll and parses them on each call.
 */
#include "localbackend/Request.hpp"

#include <algorithm>

namespace localbackend {

namespace {
// Changes ASCII letters only, whatever the locale; other bytes pass through untouched.
char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string ToLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), LowerChar);
    return out;
}

std::string ToUpper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperChar);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    }
    return true;
}

void Headers::Add(std::string name, std::string value) { m_Fields.emplace_back(std::move(name), std::move(value)); }

// A missing header and one with an empty value both give an empty string; Find tells them apart.
std::string Headers::Get(std::string_view name) const { return Find(name).value_or(std::string()); }

std::optional<std::string> Headers::Find(std::string_view name) const {
    // The first field added wins when a name repeats.
    for (const auto& [key, value] : m_Fields)
        if (EqualsIgnoreCase(key, name)) return value;
    return std::nullopt;
}

std::vector<std::string> Headers::GetAll(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : m_Fields)
        if (EqualsIgnoreCase(key, name)) values.push_back(value);
    return values;
}

// Returns the first match across the fields, or an empty string when there is none. Unlike header
// names, cookie names are compared with their case. For "a=1; sid=x=y" and the name "sid", the
// first pair is passed over, the space before the second is dropped, and the split at its first
// '=' gives "x=y".
std::string Request::Cookie(std::string_view name) const {
    // Several "cookie" fields are joined as one list; pairs are "name=value" separated by ';'.
    for (const std::string& field : headers.GetAll("cookie")) {
        std::string_view rest(field);
        while (!rest.empty()) {
            std::size_t semi = rest.find(';');
            std::string_view pair = rest.substr(0, semi);
            // Advanced before the pair is examined, so the continue below cannot loop forever on
            // the same text.
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
            while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
            std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos) continue;
            std::string_view key = pair.substr(0, eq);
            while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
            if (key == name) {
                std::string_view value = pair.substr(eq + 1);
                while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
                return std::string(value);
            }
        }
    }
    return {};
}

}  // namespace localbackend
