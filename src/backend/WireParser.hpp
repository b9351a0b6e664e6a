#pragma once
// A JSON text read straight into SAX events (nlohmann's SAX interface), for the REST client's streaming reader.
// It accepts exactly what nlohmann's parser accepts (RFC 8259, an optional UTF-8 byte-order mark, strict
// UTF-8 in strings, numbers classed as unsigned, integer or float the same way, a float that overflows
// refused, a NUL byte after the value read as the end) and raises the same events, but scans strings in runs and numbers with std::from_chars instead of
// a character at a time; nlohmann's lexer was half of the time of reading a large answer.
//
// False when the text is not JSON or the handler stopped; the caller tells them apart by asking its handler.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zk::wire {

template <typename Handler>
class JsonEventParser {
public:
    JsonEventParser(std::string_view text, Handler& handler)
        : m_At(text.data()), m_End(text.data() + text.size()), m_Handler(handler) {}

    bool Parse() {
        if (m_End - m_At >= 3 && static_cast<unsigned char>(m_At[0]) == 0xEF &&
            static_cast<unsigned char>(m_At[1]) == 0xBB && static_cast<unsigned char>(m_At[2]) == 0xBF) {
            m_At += 3;
        } else if (m_At != m_End && static_cast<unsigned char>(*m_At) == 0xEF) {
            return false;  // a broken byte-order mark
        }
        SkipSpace();
        if (!Value()) return false;
        SkipSpace();
        // nlohmann reads a NUL byte where a token would start as the end of the input.
        return m_At == m_End || *m_At == '\0';
    }

private:
    void SkipSpace() {
        while (m_At != m_End && (*m_At == ' ' || *m_At == '\n' || *m_At == '\r' || *m_At == '\t')) ++m_At;
    }

    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(m_End - m_At) < word.size() || std::string_view(m_At, word.size()) != word)
            return false;
        m_At += word.size();
        return true;
    }

    bool Value() {
        if (m_At == m_End) return false;
        switch (*m_At) {
            case '{':
                return Object();
            case '[':
                return Array();
            case '"':
                if (!String(m_Text)) return false;
                return m_Handler.string(m_Text);
            case 't':
                return Literal("true") && m_Handler.boolean(true);
            case 'f':
                return Literal("false") && m_Handler.boolean(false);
            case 'n':
                return Literal("null") && m_Handler.null();
            default:
                return Number();
        }
    }

    bool Object() {
        ++m_At;
        if (!m_Handler.start_object(static_cast<std::size_t>(-1))) return false;
        SkipSpace();
        if (m_At != m_End && *m_At == '}') {
            ++m_At;
            return m_Handler.end_object();
        }
        for (;;) {
            if (m_At == m_End || *m_At != '"' || !String(m_Key)) return false;
            if (!m_Handler.key(m_Key)) return false;
            SkipSpace();
            if (m_At == m_End || *m_At != ':') return false;
            ++m_At;
            SkipSpace();
            if (!Value()) return false;
            SkipSpace();
            if (m_At == m_End) return false;
            if (*m_At == '}') {
                ++m_At;
                return m_Handler.end_object();
            }
            if (*m_At != ',') return false;
            ++m_At;
            SkipSpace();
        }
    }

    bool Array() {
        ++m_At;
        if (!m_Handler.start_array(static_cast<std::size_t>(-1))) return false;
        SkipSpace();
        if (m_At != m_End && *m_At == ']') {
            ++m_At;
            return m_Handler.end_array();
        }
        for (;;) {
            if (!Value()) return false;
            SkipSpace();
            if (m_At == m_End) return false;
            if (*m_At == ']') {
                ++m_At;
                return m_Handler.end_array();
            }
            if (*m_At != ',') return false;
            ++m_At;
            SkipSpace();
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u"; -1 when they are not.
    int Unit() {
        if (m_End - m_At < 4) return -1;
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = Hex(m_At[i]);
            if (digit < 0) return -1;
            value = value * 16 + digit;
        }
        m_At += 4;
        return value;
    }

    static void Append(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // The continuation bytes of a multi-byte UTF-8 sequence led by `lead` (RFC 3629: no overlong form, no
    // surrogate, nothing past U+10FFFF); the bytes' count after the lead, or -1.
    int Utf8Tail(unsigned char lead) const {
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        int count = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            count = 1;
        } else if (lead == 0xE0) {
            count = 2;
            low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            count = 2;
        } else if (lead == 0xED) {
            count = 2;
            high = 0x9F;
        } else if (lead == 0xF0) {
            count = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            count = 3;
        } else if (lead == 0xF4) {
            count = 3;
            high = 0x8F;
        } else {
            return -1;
        }
        if (m_End - (m_At + 1) < count) return -1;
        for (int i = 1; i <= count; ++i) {
            const auto byte = static_cast<unsigned char>(m_At[i]);
            if (byte < low || byte > high) return -1;
            low = 0x80;
            high = 0xBF;
        }
        return count;
    }

    bool String(std::string& out) {
        out.clear();
        ++m_At;  // the opening quote
        for (;;) {
            const char* run = m_At;
            while (m_At != m_End) {
                const auto c = static_cast<unsigned char>(*m_At);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++m_At;
            }
            out.append(run, m_At);
            if (m_At == m_End) return false;
            const auto c = static_cast<unsigned char>(*m_At);
            if (c == '"') {
                ++m_At;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const int tail = Utf8Tail(c);
                if (tail < 0) return false;
                out.append(m_At, static_cast<std::size_t>(tail) + 1);
                m_At += tail + 1;
                continue;
            }
            // An escape.
            if (++m_At == m_End) return false;
            const char escaped = *m_At++;
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    out += escaped;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    const int unit = Unit();
                    if (unit < 0) return false;
                    std::uint32_t code = static_cast<std::uint32_t>(unit);
                    if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        if (m_End - m_At < 2 || m_At[0] != '\\' || m_At[1] != 'u') return false;
                        m_At += 2;
                        const int low = Unit();
                        if (low < 0xDC00 || low > 0xDFFF) return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
                    }
                    Append(out, code);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    bool Number() {
        const char* start = m_At;
        const bool negative = *m_At == '-';
        if (negative) ++m_At;
        if (m_At == m_End || !Digit(*m_At)) return false;
        if (*m_At == '0') {
            ++m_At;
        } else {
            while (m_At != m_End && Digit(*m_At)) ++m_At;
        }
        bool integral = true;
        if (m_At != m_End && *m_At == '.') {
            integral = false;
            ++m_At;
            if (m_At == m_End || !Digit(*m_At)) return false;
            while (m_At != m_End && Digit(*m_At)) ++m_At;
        }
        if (m_At != m_End && (*m_At == 'e' || *m_At == 'E')) {
            integral = false;
            ++m_At;
            if (m_At != m_End && (*m_At == '+' || *m_At == '-')) ++m_At;
            if (m_At == m_End || !Digit(*m_At)) return false;
            while (m_At != m_End && Digit(*m_At)) ++m_At;
        }
        if (integral) {
            if (negative) {
                std::int64_t value = 0;
                const auto [last, error] = std::from_chars(start, m_At, value);
                if (error == std::errc() && last == m_At) return m_Handler.number_integer(value);
            } else {
                std::uint64_t value = 0;
                const auto [last, error] = std::from_chars(start, m_At, value);
                if (error == std::errc() && last == m_At) return m_Handler.number_unsigned(value);
            }
            // Past the integer range: a float, as nlohmann reads it.
        }
        m_Text.assign(start, m_At);
        double value = 0.0;
        const auto [last, error] = std::from_chars(start, m_At, value);
        if (error == std::errc::result_out_of_range) {
            // Underflow reads as the nearest (denormal or zero) value; overflow is refused below.
            value = std::strtod(m_Text.c_str(), nullptr);
        } else if (error != std::errc() || last != m_At) {
            return false;
        }
        if (!std::isfinite(value)) return false;
        return m_Handler.number_float(value, m_Text);
    }

    const char* m_At;
    const char* m_End;
    Handler& m_Handler;
    std::string m_Text;  // the string value or number text being read
    std::string m_Key;
};

template <typename Handler>
bool ParseJsonEvents(std::string_view text, Handler& handler) {
    return JsonEventParser<Handler>(text, handler).Parse();
}

}  // namespace zk::wire
