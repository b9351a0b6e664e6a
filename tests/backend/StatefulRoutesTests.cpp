// The stateful backend's inventory and profile endpoints refuse bad input with an error envelope and the
// fitting status, and change nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/net/WebRequest.hpp"
#include "support/BackendFixture.hpp"

namespace {

// Sends a table of bad requests to the local backend, one test for a row, and checks each answer
// against the status the row expects. The parameterized test signs in a guest, copies its
// inventory, sends the row's request with the guest's session cookie, and then reads the backend's
// state directly to see that nothing was changed. A second fixture uses the same direct access to
// check what a new account owns and that deleting the account takes its inventory away.
struct RefusalCase {
    const char* name;
    const char* method;
    const char* target;
    const char* body;  // form-encoded
    int status;
};

class StatefulRefusals : public testsupport::BackendFixture, public testing::WithParamInterface<RefusalCase> {};

TEST_P(StatefulRefusals, AnswerWithTheErrorEnvelope) {
    const RefusalCase& c = GetParam();
    const std::string user = SignInGuest();
    const auto before = *state->Inventory(user);
    auto request = engine::WebRequest::Create(c.method, backend.BaseUrl() + c.target);
    request->SetUploadBody(c.body, "application/x-www-form-urlencoded");
    request->SetRequestHeader("cookie", "session=" + session);
    auto op = request->SendWebRequest();
    ASSERT_TRUE(UntilIo([&] { return op->IsDone(); }));
    EXPECT_EQ(request->ResponseCode(), c.status) << request->Text();
    // The third argument turns exceptions off, so an answer that is not JSON becomes a discarded
    // value, fails is_object() and is printed as received.
    nlohmann::json body = nlohmann::json::parse(request->Text(), nullptr, false);
    ASSERT_TRUE(body.is_object()) << request->Text();
    EXPECT_EQ(body.value("statusCode", 0), c.status);
    EXPECT_FALSE(body["data"].value("error", std::string()).empty());
    EXPECT_EQ(state->Inventory(user)->items.size(), before.items.size());
    EXPECT_EQ(state->Profile(user)->profile.nickname.find('\x01'), std::string::npos);
}

// A value that is missing or malformed gets 400, and a well-formed one that names nothing gets
// 404: "index=first" is no number, while "index=77" is one that the guest's four starter items do
// not reach.
const RefusalCase kRefusals[] = {
    {"ConsumeWithoutIndex", "POST", "/inventory/consume", "", 400},
    {"ConsumeTextIndex", "POST", "/inventory/consume", "index=first", 400},
    {"ConsumeUnknownIndex", "POST", "/inventory/consume", "index=77", 404},
    {"NicknameWithControlCharacter", "PUT", "/profile/nickname/a%01b", "empty", 400},
    {"BlankNickname", "PUT", "/profile/nickname/%20%20", "empty", 400},
    {"UnknownAvatar", "PUT", "/profile/avatars/99", "empty", 404},
    {"NegativeAvatarPage", "GET", "/profile/avatars/-1", "", 400},
    {"RewardProgramNotABool", "POST", "/profile/reward-program", "enabled=yes", 400},
    {"MessagingTokenWithoutLanguage", "POST", "/profile/messaging-token", "token=t", 400},
    {"ForgotPasswordWithoutEmail", "POST", "/profile/forgot-password", "", 400},
    {"UnknownPlayer", "GET", "/profile/player/nobody", "", 404},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(LocalBackend, StatefulRefusals, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

class StatefulInventory : public testsupport::BackendFixture {};

TEST_F(StatefulInventory, ANewAccountOwnsTheStarterItemsWithDistinctIndexes) {
    const std::string user = SignInGuest();
    const auto inventory = *state->Inventory(user);
    ASSERT_EQ(inventory.items.size(), 4u);
    // Each item's index must equal its position, 0 to 3, which also proves the indexes distinct.
    for (std::size_t i = 0; i < inventory.items.size(); ++i)
        EXPECT_EQ(inventory.items.at(i).index, static_cast<int>(i));
    EXPECT_EQ(inventory.items.back().attributes.type, std::optional<std::string>("00"));
    state->DeleteAccount(user);
    EXPECT_FALSE(state->Inventory(user));
}

}  // namespace
