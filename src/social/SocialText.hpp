#pragma once
// Text that other players chose (nicknames, clan names, chat), made safe to show: the labels read markup, so
// the angle brackets of a tag are swapped for the look-alike single guillemets and the text shows as typed,
// never as formatting.
#include <string>
#include <string_view>

namespace zk {

inline std::string PlainText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += "\u2039";
        else if (c == '>')
            out += "\u203A";
        else
            out += c;
    }
    return out;
}

}  // namespace zk
