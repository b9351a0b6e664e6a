// The route table's patterns, the JSON envelope and the URL encoding, without sockets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "localbackend/Envelope.hpp"
#include "localbackend/RouteTable.hpp"
#include "localbackend/UrlEncoding.hpp"

namespace backendtest {
namespace {

using localbackend::MatchPathPattern;
using localbackend::Request;
using localbackend::Response;
using localbackend::RouteTable;

// Each case gives a pattern, a path as it arrives (still percent-encoded), whether they match, and
// the parameters expected on a match.
TEST(LocalBackendRoutes, PatternsMatchLiteralsParametersAndATrailingWildcard) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
        std::map<std::string, std::string> params;
    };
    // A parameter takes exactly one segment that is not empty, so "/heroes/" and
    // "/heroes/12/skins" both fail. The wildcard takes the rest, even nothing, and is stored under
    // "*". Values come out decoded: "c%201" becomes "c 1", and "a/b%2Fc" becomes "a/b/c".
    const Case cases[] = {
        {"/auth/login", "/auth/login", true, {}},
        {"/auth/login", "/auth/login/", false, {}},
        {"/heroes/:id", "/heroes/12", true, {{"id", "12"}}},
        {"/heroes/:id", "/heroes/", false, {}},
        {"/heroes/:id", "/heroes/12/skins", false, {}},
        {"/clan/:clan/member/:user", "/clan/c%201/member/u2", true, {{"clan", "c 1"}, {"user", "u2"}}},
        {"/legacy/*", "/legacy/a/b%2Fc", true, {{"*", "a/b/c"}}},
        {"/legacy/*", "/legacy", true, {{"*", ""}}},
        {"/legacy/*", "/other/a", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.path);
        std::map<std::string, std::string> params;
        EXPECT_EQ(MatchPathPattern(c.pattern, c.path, &params), c.matches);
        // Parameters are compared for matching cases only; nothing is required of the map after a
        // failed match.
        if (c.matches) {
            EXPECT_EQ(params, c.params);
        }
    }
}

// The routes go in from the weakest to the strongest, so a table that simply took the first match
// would answer "any pattern" each time. The body of the answer names the route that won.
TEST(LocalBackendRoutes, TheTablePrefersLiteralsThenExactMethodsThenTheFirstAdded) {
    RouteTable table;
    auto answer = [](std::string text) { return Response{200, std::move(text)}; };
    table.Add("*", "/shop/:item", answer("any pattern"));
    table.Add("GET", "/shop/:item", answer("get pattern"));
    table.Add("GET", "/shop/:other", answer("later pattern"));
    table.Add("*", "/shop/box", answer("any literal"));
    // Added in lower case and found below as "GET", so the method's case does not matter. The same
    // holds for Remove().
    table.Add("get", "/shop/box", answer("get literal"));
    Request request;
    auto find = [&](const char* method, const char* path) -> std::string {
        auto match = table.Find(method, path);
        return match ? match->route.handler(request).body : "none";
    };
    EXPECT_EQ(find("GET", "/shop/box"), "get literal");
    EXPECT_EQ(find("POST", "/shop/box"), "any literal");
    EXPECT_EQ(find("GET", "/shop/sword"), "get pattern");
    EXPECT_EQ(find("POST", "/shop/sword"), "any pattern");
    EXPECT_EQ(find("GET", "/inventory"), "none");
    // Routes hidden by stronger ones count too: five were added and five are kept.
    EXPECT_EQ(table.Size(), 5u);
    EXPECT_TRUE(table.Remove("GET", "/shop/box"));
    EXPECT_FALSE(table.Remove("GET", "/shop/box"));
    // With the GET literal gone, the "*" literal wins over the GET pattern: a literal path
    // outranks an exact method.
    EXPECT_EQ(find("GET", "/shop/box"), "any literal");
    // The key is "item" and not "other", so the earlier of the two equal GET patterns supplied the
    // parameters.
    EXPECT_EQ(table.Find("GET", "/shop/sword")->params.at("item"), "sword");
}

// The first two envelopes are compared as text because the order of the members matters; parsing
// them would lose it.
TEST(LocalBackendRoutes, EnvelopesCarryTheFourMembersInOrder) {
    EXPECT_EQ(localbackend::Envelope(nlohmann::json{{"token", "t"}}),
              R"({"statusCode":200,"success":true,"message":"","data":{"token":"t"}})");
    EXPECT_EQ(localbackend::Envelope(nullptr, 201, true, "made \"it\""),
              R"({"statusCode":201,"success":true,"message":"made \"it\"","data":null})");
    // The short text goes to "message" and the detail to data.error, with data.stack present but
    // empty.
    nlohmann::json error = nlohmann::json::parse(localbackend::ErrorEnvelope(401, "Unauthorized", "session expired"));
    EXPECT_EQ(error["statusCode"], 401);
    EXPECT_EQ(error["success"], false);
    EXPECT_EQ(error["message"], "Unauthorized");
    EXPECT_EQ(error["data"]["error"], "session expired");
    EXPECT_EQ(error["data"]["stack"], "");
    Response response = localbackend::ErrorResponse(409, "Conflict", "name taken");
    EXPECT_EQ(response.status, 409);
    EXPECT_EQ(nlohmann::json::parse(response.body)["statusCode"], 409);
    // Bad UTF-8 from a handler does not throw out of a server thread.
    EXPECT_NO_THROW(localbackend::Envelope(nlohmann::json("\xff\xfe")));
}

// One input covers the odd cases: the later "a" replaces the earlier, the empty piece between "&&"
// is skipped, "c" without '=' gets an empty value, and the malformed "%zz" and "%4" stay as
// written. Names are decoded too, so "%41" becomes "A".
TEST(LocalBackendRoutes, FormsDecodePercentEscapesAndPlusAsSpace) {
    auto form = localbackend::ParseForm("a=1&b=x+y%21&&c&d=%zz&e=%4&a=2&%41=%e2%82%ac");
    std::map<std::string, std::string> expected{{"a", "2"},   {"b", "x y!"}, {"c", ""},
                                                {"d", "%zz"}, {"e", "%4"},   {"A", "\xe2\x82\xac"}};
    EXPECT_EQ(form, expected);
    // With false as the second argument '+' stays a plus, while "%20" is still decoded.
    EXPECT_EQ(localbackend::PercentDecode("a+b%20c", false), "a+b c");
    std::map<std::string, std::string> fields{{"email", "ann@example.com"}, {"pass", "p w&d=1"}};
    // A space is written as "%20" and not '+', and the '&' and '=' inside the value are escaped,
    // so parsing the result gives back the same fields.
    EXPECT_EQ(localbackend::EncodeForm(fields), "email=ann%40example.com&pass=p%20w%26d%3D1");
    EXPECT_EQ(localbackend::ParseForm(localbackend::EncodeForm(fields)), fields);
}

// The space after "abc" is trimmed from the cookie's value, and "sess" finds nothing because the
// whole name must match. Header() returns the raw line, and a repeated header keeps its values in
// the order they were added.
TEST(LocalBackendRoutes, CookiesAndHeadersAreFoundWithoutRegardToCase) {
    Request request;
    request.headers.Add("Cookie", "theme=dark;session=abc ; other=1");
    request.headers.Add("X-Thing", "one");
    request.headers.Add("x-thing", "two");
    EXPECT_EQ(request.Cookie("session"), "abc");
    EXPECT_EQ(request.Cookie("theme"), "dark");
    EXPECT_EQ(request.Cookie("sess"), "");
    EXPECT_EQ(request.Header("COOKIE"), "theme=dark;session=abc ; other=1");
    EXPECT_EQ(request.headers.GetAll("X-THING"), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(request.headers.Has("missing"));
}

}  // namespace
}  // namespace backendtest
