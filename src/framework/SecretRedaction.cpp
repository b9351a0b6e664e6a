/*
 * Copies text to the output in a single pass, replacing the values that follow known names. At
 * each position SecretNameAt looks for a name; when a separator follows it, QuotedEnd, BareEnd or
 * a search for an escaped quote finds where the value stops. Everything outside the value,
 * including quotes and separators, is kept, so the result stays readable.
 */
#include "framework/SecretRedaction.hpp"

#include <array>
#include <cctype>

namespace zk {

namespace {

constexpr std::array<std::string_view, 9> kSecretNames = {
    "session", "session_token", "sessionToken", "ws", "wsToken", "refreshToken", "refresh_token", "password", "token"};

// The cast is needed because passing a negative char to the cctype functions is undefined, and
// bytes above 127 are negative where char is signed.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The length of the secret name starting at `at` (a whole word), or 0.
std::size_t SecretNameAt(std::string_view text, std::size_t at) {
    // Rejects a match in the middle of a longer word, such as the "token" in "mytoken".
    if (at > 0 && IsWordChar(text[at - 1])) return 0;
    for (std::string_view name : kSecretNames) {
        if (at + name.size() > text.size()) continue;
        if (!EqualsIgnoreCase(text.substr(at, name.size()), name)) continue;
        const std::size_t end = at + name.size();
        // Goes on to the next name instead of giving up: in "session_token" the entry "session"
        // fails here on the underscore, and the longer entry then matches.
        if (end < text.size() && IsWordChar(text[end])) continue;
        return name.size();
    }
    return 0;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

// The end of a value quoted by `quote` starting after the opening quote at `at`: the position of the
// closing quote, or the text's end when it has none.
std::size_t QuotedEnd(std::string_view text, std::size_t at, char quote) {
    for (std::size_t i = at; i < text.size(); ++i) {
        // Steps over the escaped character, so an escaped quote does not end the value. A
        // backslash at the very end just runs the loop out.
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == quote) {
            return i;
        }
    }
    return text.size();
}

std::size_t BareEnd(std::string_view text, std::size_t at) {
    static constexpr std::string_view kStops = "&;,}]\"'";
    std::size_t i = at;
    while (i < text.size() && !IsBlank(text[i]) && kStops.find(text[i]) == std::string_view::npos) ++i;
    return i;
}

}  // namespace

std::string RedactSecrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t nameLength = SecretNameAt(text, i);
        if (nameLength == 0) {
            out.push_back(text[i++]);
            continue;
        }
        std::size_t at = i + nameLength;
        // The name's closing quote, plain or escaped (JSON quoted inside a JSON string).
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            ++at;
        } else if (at + 1 < text.size() && text[at] == '\\' && text[at + 1] == '"') {
            at += 2;
        }
        at = SkipBlanks(text, at);
        if (at >= text.size() || (text[at] != ':' && text[at] != '=')) {
            // The name is used as an ordinary word here. It is copied with its quote and blanks,
            // and scanning resumes at the character that was not a separator.
            out.append(text.substr(i, at - i));
            i = at;
            continue;
        }
        at = SkipBlanks(text, at + 1);
        std::size_t valueStart = at;
        std::size_t valueEnd = at;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            valueStart = at + 1;
            valueEnd = QuotedEnd(text, valueStart, text[at]);
        } else if (at + 1 < text.size() && text[at] == '\\' && text[at + 1] == '"') {
            // JSON quoted inside a JSON string: \"session\":\"...\"
            valueStart = at + 2;
            // At this nesting level the closing quote is itself escaped, so QuotedEnd would step
            // over it.
            valueEnd = text.find("\\\"", valueStart);
            if (valueEnd == std::string_view::npos) valueEnd = text.size();
        } else {
            valueEnd = BareEnd(text, at);
            const std::string_view bare = text.substr(at, valueEnd - at);
            // Making the value empty suppresses the marker; the main loop then copies the literal
            // as plain text. The comparison is case-sensitive.
            if (bare == "null" || bare == "true" || bare == "false") valueEnd = valueStart;
        }
        // For "token: abc, x" the value spans positions 7 to 10, so "token: " is copied, the
        // marker follows, and scanning resumes at the comma. An empty value gets no marker.
        out.append(text.substr(i, valueStart - i));
        if (valueEnd > valueStart) out.append(kRedacted);
        i = valueEnd;
    }
    return out;
}

}  // namespace zk
