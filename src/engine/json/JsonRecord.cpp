/*
 * Converts single JSON values into C++ scalars and builds the error text for the record templates.
 * Those templates pass in the limits of the member's type, receive the result in a 64-bit integer
 * or a double, and narrow it only after the range check here has passed. Strings given to lenient
 * number members are first turned into a JSON number, which then takes the same branches as any
 * other. Failures end in Fail, which turns the chain of path nodes into text and throws. No state
 * is kept between calls.
 */
#include "engine/json/JsonRecord.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/json/JsonWriter.hpp"

namespace engine::json::detail {

namespace {

using Json = nlohmann::json;

std::string ValueText(const Json& value) { return DumpCompact(value); }

// The lower bound is signed and the upper unsigned, so one function can print the limits of both
// signed and unsigned 64-bit types.
std::string RangeText(std::int64_t min, std::uint64_t max) {
    return "(" + std::to_string(min) + " to " + std::to_string(max) + ")";
}

// The number a lenient member finds in a string ("42", "-3", "2.5"); null when the whole string is not one.
Json NumberFromText(const std::string& text) {
    // Tries the exact integer forms before double, which cannot hold every integer above 2^53.
    // Each attempt must use up the whole string: "2.5" stops the integer parses at the dot and is
    // read as a double, while "18446744073709551615" overflows the signed parse but fits the
    // unsigned one. Because from_chars skips no white space and takes no plus sign, " 42", "+42"
    // and the empty string give null.
    const char* first = text.data();
    const char* last = first + text.size();
    std::int64_t signedValue = 0;
    auto [signedEnd, signedError] = std::from_chars(first, last, signedValue);
    if (signedError == std::errc() && signedEnd == last) return Json(signedValue);
    std::uint64_t unsignedValue = 0;
    auto [unsignedEnd, unsignedError] = std::from_chars(first, last, unsignedValue);
    if (unsignedError == std::errc() && unsignedEnd == last) return Json(unsignedValue);
    double floatValue = 0.0;
    auto [floatEnd, floatError] = std::from_chars(first, last, floatValue);
    // from_chars accepts "inf" and "nan", so the finite test is what refuses them.
    if (floatError == std::errc() && floatEnd == last && std::isfinite(floatValue)) return Json(floatValue);
    return Json(nullptr);
}

// Reads the number a lenient member was given as text, failing with the text itself in the message.
const Json& NumberOrFail(const Json& value, const PathNode& at, Json& holder) {
    // The caller must have checked that the value is a string. It also owns the holder, because
    // the returned reference points into it and has to outlive this call.
    holder = NumberFromText(value.get_ref<const std::string&>());
    if (holder.is_null()) Fail(at, "expected number, got string " + ValueText(value) + " that is not a number");
    return holder;
}

// A JSON float into an integer in [min, max]: truncated toward zero, or integral values only when strict.
double IntegralOrFail(const Json& original, double number, const PathNode& at, MemberMode mode, std::int64_t min,
                      std::uint64_t max) {
    // Strict mode keeps the fraction so that the next test refuses it. Other modes drop it first:
    // 2.9 becomes 2 and -2.9 becomes -2.
    double integral = mode == MemberMode::Strict ? number : std::trunc(number);
    if (!std::isfinite(integral) || integral != std::trunc(integral)) {
        Fail(at, "expected an integer, got " + ValueText(original));
    }
    // [min, max + 1) as doubles: both ends are exact powers of two (or zero) for every integer type.
    double upper = std::ldexp(1.0, static_cast<int>(std::bit_width(max)));
    // For a maximum of 127 the bound is 128, so 127.9 truncated to 127 passes and 128 fails.
    // Comparing with the maximum itself would go wrong for 64-bit types: 2^63 - 1 rounds up to
    // 2^63 as a double, which would let 2^63 through to a cast that cannot represent it.
    if (!(integral >= static_cast<double>(min) && integral < upper)) {
        Fail(at, ValueText(original) + " is out of range " + RangeText(min, max));
    }
    return integral;
}

}  // namespace

// The replace handler matters because dump throws on invalid UTF-8 by default, and error messages
// are built through this function too.
std::string DumpCompact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string FormatPath(const PathNode& at) {
    // Nodes link only to their parents, so the chain is collected from the value upward and then
    // walked backwards. An empty root, member "heroes", index 2 and member "level" give
    // heroes[2].level.
    std::vector<const PathNode*> chain;
    for (const PathNode* node = &at; node != nullptr; node = node->parent) chain.push_back(node);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const PathNode& node = **it;
        switch (node.kind) {
            case PathNode::Kind::Root:
                path.append(node.text);
                break;
            case PathNode::Kind::Member:
                // No dot is written at the start of a path whose root text is empty.
                if (!path.empty()) path.push_back('.');
                path.append(node.text);
                break;
            case PathNode::Kind::Index:
                path += "[" + std::to_string(node.index) + "]";
                break;
            case PathNode::Kind::Key:
                // Dumping the key as JSON quotes and escapes it, so a map key with a dot, such as
                // ["a.b"], cannot be mistaken for two members.
                path += "[" + DumpCompact(Json(node.text)) + "]";
                break;
        }
    }
    return path;
}

// The path is formatted before the throw unwinds the stack, while the nodes in the callers' frames
// still exist.
void Fail(const PathNode& at, std::string detail) { throw JsonReadError(FormatPath(at), std::move(detail)); }

void FailType(const PathNode& at, const char* expected, const Json& value) {
    Fail(at, std::string("expected ") + expected + ", got " + TypeName(value));
}

const char* TypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "object";
        case Json::value_t::array:
            return "array";
        case Json::value_t::string:
            return "string";
        case Json::value_t::boolean:
            return "boolean";
        // The three ways the library stores numbers share one name, as JSON text has a single
        // number type.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "number";
        case Json::value_t::binary:
            return "binary";
        case Json::value_t::discarded:
            break;
    }
    return "nothing";
}

bool ReadSigned(const Json& value, const PathNode& at, MemberMode mode, std::int64_t min, std::int64_t max,
                std::int64_t& out) {
    auto upper = static_cast<std::uint64_t>(max);
    Json holder;
    const Json* number = &value;
    // Returning before out is written lets the caller keep the member's value. In strict mode null
    // goes on to the type error at the end.
    if (mode != MemberMode::Strict && value.is_null()) return false;
    if (mode == MemberMode::Lenient && value.is_string()) number = &NumberOrFail(value, at, holder);
    // This test must come before is_number_integer, which is also true for unsigned values. The
    // comparison is made before the cast, since 2^63 would turn negative as a signed number. A
    // value of 300 for an 8-bit member fails with the range (-128 to 127).
    if (number->is_number_unsigned()) {
        auto item = number->get<std::uint64_t>();
        if (item > upper) Fail(at, ValueText(value) + " is out of range " + RangeText(min, upper));
        out = static_cast<std::int64_t>(item);
    } else if (number->is_number_integer()) {
        auto item = number->get<std::int64_t>();
        if (item < min || item > max) Fail(at, ValueText(value) + " is out of range " + RangeText(min, upper));
        out = item;
    } else if (number->is_number_float()) {
        out = static_cast<std::int64_t>(IntegralOrFail(value, number->get<double>(), at, mode, min, upper));
    } else {
        // The original value is reported, so a string given to a member that is not lenient is
        // named as a string.
        FailType(at, "number", value);
    }
    return true;
}

bool ReadUnsigned(const Json& value, const PathNode& at, MemberMode mode, std::uint64_t max, std::uint64_t& out) {
    Json holder;
    const Json* number = &value;
    if (mode != MemberMode::Strict && value.is_null()) return false;
    if (mode == MemberMode::Lenient && value.is_string()) number = &NumberOrFail(value, at, holder);
    if (number->is_number_unsigned()) {
        auto item = number->get<std::uint64_t>();
        if (item > max) Fail(at, ValueText(value) + " is out of range " + RangeText(0, max));
        out = item;
    } else if (number->is_number_integer()) {
        // Only negative integers are stored signed.
        Fail(at, ValueText(value) + " is out of range " + RangeText(0, max));
    } else if (number->is_number_float()) {
        // Outside strict mode truncation comes before the range check, so -0.5 is read as 0 while
        // -1.0 is refused.
        out = static_cast<std::uint64_t>(IntegralOrFail(value, number->get<double>(), at, mode, 0, max));
    } else {
        FailType(at, "number", value);
    }
    return true;
}

bool ReadFloating(const Json& value, const PathNode& at, MemberMode mode, bool single, double& out) {
    Json holder;
    const Json* number = &value;
    if (mode != MemberMode::Strict && value.is_null()) return false;
    if (mode == MemberMode::Lenient && value.is_string()) number = &NumberOrFail(value, at, holder);
    // Integers are accepted in every mode, strict included; those beyond 2^53 may be rounded by
    // the conversion to double.
    if (!number->is_number()) FailType(at, "number", value);
    double item = number->get<double>();
    // Only magnitude is checked: 1e39 is refused for a float, while 0.1 is accepted and loses
    // precision when the caller narrows it.
    if (single && std::fabs(item) > static_cast<double>(std::numeric_limits<float>::max())) {
        Fail(at, ValueText(value) + " is out of range for a float");
    }
    out = item;
    return true;
}

// Lenient mode adds nothing here: the string "true" and the number 1 fail in every mode.
bool ReadBoolean(const Json& value, const PathNode& at, MemberMode mode, bool& out) {
    if (value.is_boolean()) {
        out = value.get<bool>();
        return true;
    }
    if (mode != MemberMode::Strict && value.is_null()) return false;
    FailType(at, "boolean", value);
}

void ReadText(const Json& value, const PathNode& at, MemberMode mode, std::string& out) {
    if (value.is_string()) {
        out = value.get_ref<const std::string&>();
    } else if (value.is_null()) {
        // Null empties the string in strict mode too. Each path that does not throw writes out, so
        // no result flag is needed.
        out.clear();
    } else if (mode == MemberMode::Lenient && (value.is_number() || value.is_boolean())) {
        // The text is produced from the parsed value and not copied from the source, so 2.50
        // becomes "2.5"; true becomes "true".
        out = ValueText(value);
    } else {
        FailType(at, "string", value);
    }
}

// Non-finite floats stay as they are and are written as null, as JSON has no such number.
Json FloatToJson(float value) { return Json(ShortestDouble(value)); }

}  // namespace engine::json::detail
