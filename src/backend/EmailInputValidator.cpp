#include "backend/EmailInputValidator.hpp"

#include <cstddef>

namespace zk {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// \s of the expression: space, tab, line feed, vertical tab, form feed, carriage return.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The characters an unquoted run may not hold: <>()[]\.,;:@" and white space.
bool IsLocalSpecial(char c) {
    switch (c) {
        case '<':
        case '>':
        case '(':
        case ')':
        case '[':
        case ']':
        case '\\':
        case '.':
        case ',':
        case ';':
        case ':':
        case '@':
        case '"':
            return true;
        default:
            return IsSpace(c);
    }
}

// Dot-separated runs, each at least one character that is not special.
bool IsUnquotedLocal(std::string_view local) {
    if (local.empty()) return false;
    bool runHasCharacter = false;
    for (char c : local) {
        if (c == '.') {
            if (!runHasCharacter) return false;
            runHasCharacter = false;
        } else if (IsLocalSpecial(c)) {
            return false;
        } else {
            runHasCharacter = true;
        }
    }
    return runHasCharacter;
}

// '"', one or more characters that are not line terminators ('.' of the expression), '"'.
bool IsQuotedLocal(std::string_view local) {
    if (local.size() < 3 || local.front() != '"' || local.back() != '"') return false;
    for (char c : local.substr(1, local.size() - 2))
        if (c == '\n' || c == '\r') return false;
    return true;
}

// "[" four dot-separated groups of one to three digits "]".
bool IsBracketedAddress(std::string_view domain) {
    if (domain.size() < 2 || domain.front() != '[' || domain.back() != ']') return false;
    std::string_view inner = domain.substr(1, domain.size() - 2);
    int groups = 0;
    std::size_t digits = 0;
    for (char c : inner) {
        if (IsDigit(c)) {
            if (++digits > 3) return false;
        } else if (c == '.') {
            if (digits == 0 || ++groups > 3) return false;
            digits = 0;
        } else {
            return false;
        }
    }
    return groups == 3 && digits > 0;
}

// One or more labels of letters, digits and hyphens, each followed by a dot, then two or more letters.
bool IsDottedDomain(std::string_view domain) {
    const std::size_t lastDot = domain.rfind('.');
    if (lastDot == std::string_view::npos) return false;
    std::string_view ending = domain.substr(lastDot + 1);
    if (ending.size() < 2) return false;
    for (char c : ending)
        if (!IsAsciiLetter(c)) return false;
    std::size_t labelLength = 0;
    for (char c : domain.substr(0, lastDot + 1)) {
        if (c == '.') {
            if (labelLength == 0) return false;
            labelLength = 0;
        } else if (IsAsciiLetter(c) || IsDigit(c) || c == '-') {
            ++labelLength;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

bool EmailInputValidator::IsEmail(std::string_view text) {
    // The domain can hold no '@', so the last one is the separator; an unquoted local part holds none either.
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos) return false;
    const std::string_view local = text.substr(0, at);
    const std::string_view domain = text.substr(at + 1);
    return (IsUnquotedLocal(local) || IsQuotedLocal(local)) && (IsBracketedAddress(domain) || IsDottedDomain(domain));
}

}  // namespace zk
