/*
 * Splits and joins form text here and leaves the escapes to the engine's WebRequest. ParseForm
 * decodes after splitting, so an escaped '&' or '=' stays part of its name or value.
 */
#include "localbackend/UrlEncoding.hpp"

#include "engine/net/WebRequest.hpp"

namespace localbackend {

// One percent-encoding for both ends of the wire: the engine's.
std::string PercentDecode(std::string_view text, bool plusAsSpace) { return engine::WebRequest::UnEscapeURL(text, plusAsSpace); }

std::string PercentEncode(std::string_view text) { return engine::WebRequest::EscapeURL(text); }

std::map<std::string, std::string> ParseForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        std::size_t amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        // Moves on before the empty-pair test, so that its continue cannot loop forever.
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        // Only the first '=' separates: "a=b=c" gives "a" the value "b=c".
        std::size_t eq = pair.find('=');
        std::string name = PercentDecode(pair.substr(0, eq), true);
        std::string value = eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1), true);
        fields[std::move(name)] = std::move(value);
    }
    return fields;
}

// A '+' in a value goes out as "%2B", so ParseForm does not turn it into a space.
std::string EncodeForm(const std::map<std::string, std::string>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += PercentEncode(name);
        out += '=';
        out += PercentEncode(value);
    }
    return out;
}

}  // namespace localbackend
