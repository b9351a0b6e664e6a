#pragma once
// Percent-encoding as used by query strings and form-urlencoded bodies.
#include <map>
#include <string>
#include <string_view>

namespace localbackend {

// Decodes %XX escapes (a malformed escape is kept as it is); '+' becomes a space when plusAsSpace.
std::string PercentDecode(std::string_view text, bool plusAsSpace);
// Encodes everything but unreserved characters (A-Z a-z 0-9 - . _ ~); a space becomes "%20".
std::string PercentEncode(std::string_view text);
// "a=1&b=x+y" -> {a: "1", b: "x y"}. Names and values are decoded with '+' as space; a name without
// '=' gets an empty value; empty pairs are skipped; a repeated name keeps its last value.
std::map<std::string, std::string> ParseForm(std::string_view body);
// The inverse of ParseForm for building bodies (in map order).
std::string EncodeForm(const std::map<std::string, std::string>& fields);

}  // namespace localbackend
