// Feeds arbitrary bytes to the REST client's streaming reader and to the JSON layer's document reader: both
// must read the same record or both refuse the text (with a JsonReadError). A crash, another exception, a
// leak, undefined behaviour or a disagreement is a finding.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/WireReader.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonRecord.hpp"

namespace fuzzstream {

struct Part {
    std::int32_t n = 3;
    std::optional<std::string> s;
};
ZK_JSON_RECORD(Part, n, s);

struct Whole {
    std::int32_t i = 0;
    std::uint16_t small = 0;
    bool flag = true;
    float f = 0.0f;
    std::string text;
    std::shared_ptr<Part> shared;
    std::optional<Part> maybe;
    Part part;
    std::vector<Part> parts;
    std::vector<bool> flags;
    std::vector<std::vector<std::int64_t>> grid;
    std::map<std::string, Part> named;
    nlohmann::json raw;
    std::int32_t loose = 0;
    std::vector<Whole> nested;  // recursive, bounded by the parser's depth limit
};

constexpr auto DescribeJson(engine::json::Of<Whole>) {
    using engine::json::Member;
    return engine::json::Members(
        Member("i", &Whole::i), Member("small", &Whole::small), Member("flag", &Whole::flag), Member("f", &Whole::f),
        Member("text", &Whole::text), Member("shared", &Whole::shared), Member("maybe", &Whole::maybe),
        Member("part", &Whole::part), Member("parts", &Whole::parts), Member("flags", &Whole::flags),
        Member("grid", &Whole::grid), Member("named", &Whole::named), Member("raw", &Whole::raw),
        Member("loose", &Whole::loose, engine::json::Lenient), Member("nested", &Whole::nested));
}

}  // namespace fuzzstream

namespace {

template <typename T>
void Compare(std::string_view text) {
    std::optional<std::string> document;
    std::optional<std::string> streamed;
    try {
        document = engine::json::WriteRecordText(engine::json::ReadRecord<T>(text));
    } catch (const engine::json::JsonReadError&) {
    }
    try {
        streamed = engine::json::WriteRecordText(zk::WireReader::Read<T>(text));
    } catch (const engine::json::JsonReadError&) {
    }
    if (document != streamed) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Compare<fuzzstream::Whole>(text);
    Compare<std::vector<fuzzstream::Part>>(text);
    Compare<std::optional<fuzzstream::Part>>(text);
    return 0;
}
