// The stateful backend's state database: a backend killed between two requests and started again on the same
// data folder keeps every account, session, wallet, inventory and claim; claims and purchases that race each
// other happen exactly as often as the state allows; a data file that is not a database is refused, not replaced.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "BeastClient.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/UrlEncoding.hpp"
#include "localbackend/routes/StatefulRoutes.hpp"
#include "localbackend/state/GameState.hpp"
#include "localbackend/state/MatchStore.hpp"
#include "support/ChildProcess.hpp"

namespace backendtest {
namespace {

namespace fs = std::filesystem;
using Form = std::vector<std::pair<std::string, std::string>>;

// A fresh folder under the system's temporary one, removed at the end.
class TempFolder {
public:
    // The folder name joins the running test's name and the process id, so two tests, or two runs
    // of the binary at once, work in separate folders. It needs a running test: outside one,
    // current_test_info() is null and is dereferenced here. A fixture member is fine, because the
    // test is already current when its fixture is built.
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Path = fs::temp_directory_path() /
                 (std::string("zk-state-") + info->name() + "-" + std::to_string(::getpid()));
        // Process ids come round again, so a folder of the same name may be left from an earlier
        // run. It goes first, or a test could start from that run's accounts.
        fs::remove_all(m_Path);
        fs::create_directories(m_Path);
    }
    ~TempFolder() {
        // The overload with an error code reports a failed removal there instead of throwing, and
        // an exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    // A copy would remove the folder while the original still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

// An empty session sends no cookie header at all, which is how the sign-ups are called. The form
// is written out for "POST" alone; given with another method it is dropped.
ClientRequest Call(const std::string& method, const std::string& path, const std::string& session,
                   const Form& form = {}) {
    ClientRequest request;
    request.method = method;
    request.target = path;
    if (!session.empty()) request.headers.emplace_back("cookie", "session=" + session);
    if (method == "POST") {
        request.headers.emplace_back("content-type", "application/x-www-form-urlencoded");
        for (const auto& [name, value] : form) {
            // Each pair but the first gets a '&' before it. Name and value are encoded separately,
            // so a '&' or '=' inside a value cannot be taken for a separator.
            if (!request.body.empty()) request.body += '&';
            request.body += localbackend::PercentEncode(name) + "=" + localbackend::PercentEncode(value);
        }
    }
    return request;
}

// The JSON body of a 200 answer (an empty object, and a test failure, otherwise).
nlohmann::json Json(const ClientResponse& response) {
    // This expectation does not stop the function: an answer with another status is recorded as a
    // failure, and its body is still returned if it parses. With exceptions switched off in
    // parse(), text that is not JSON gives a discarded value, which becomes the empty object.
    EXPECT_EQ(response.status, 200) << response.body;
    nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    return body.is_discarded() ? nlohmann::json::object() : body;
}

// The localbackend executable on a data folder, killed with SIGKILL (no clean shutdown).
class BackendProcess {
public:
    // Port 0 lets the system pick free ports, so runs do not collide on a fixed one. The port
    // really taken is read back from the child's own output: the line "port 40123" matches the
    // five-character prefix, and substr(5) leaves "40123".
    explicit BackendProcess(const fs::path& data)
        : m_Process(ZK_LOCALBACKEND_BINARY,
                    {"--mode", "stateful", "--port", "0", "--room-port", "0", "--data", data.string()}) {
        for (const std::string& line : m_Process.LinesUntilReady(std::chrono::seconds(10)))
            if (line.rfind("port ", 0) == 0) m_Port = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
    }

    std::uint16_t Port() const { return m_Port; }
    // SIGKILL cannot be caught, so no handler, destructor or final flush of the child runs. What
    // the next process finds is what had been written to the data folder while requests were being
    // answered.
    void Kill() { m_Process.Stop(SIGKILL); }

private:
    testsupport::ChildProcess m_Process;
    // Stays 0 when no "port " line came within the ten seconds, so the tests assert on it before
    // they connect.
    std::uint16_t m_Port = 0;
};

// Owning an item twice shows as two entries with the same id, so entries are counted. The path
// into the answer has to exist, because operator[] on a const json must not be asked for a missing
// key.
int CountItems(const nlohmann::json& inventory, int itemId) {
    int count = 0;
    for (const auto& item : inventory["data"]["inventory"]["items"]) count += item["id"] == itemId ? 1 : 0;
    return count;
}

// One account buys, opens and claims, the other does nothing, and the process is killed. The
// second process gets the session strings handed out by the first, so a 200 from it already shows
// that sessions are read from the data folder and not just from memory.
TEST(StatePersistence, AKilledBackendKeepsEveryAccountAndClaim) {
    TempFolder data;
    std::string session;
    std::string other;
    {
        BackendProcess first(data.Path());
        ASSERT_NE(first.Port(), 0);
        HttpClient client(first.Port());
        // at() throws if a member is missing, which fails the test here instead of carrying an
        // empty session through the requests below.
        session = Json(client.Send(Call("POST", "/auth/signup/guest", ""))).at("data").at("session");
        other = Json(client.Send(Call("POST", "/auth/signup/guest", ""))).at("data").at("session");
        ASSERT_FALSE(session.empty());
        // 100 starter gems buy a hero box; the starter box is opened; the daily sign-in quest is claimed.
        Json(client.Send(Call("POST", "/shop/purchase", session, {{"productId", "box-hero"}})));
        // The returned bodies are dropped; Json() serves to check that each of these calls
        // answered 200.
        Json(client.Send(Call("POST", "/box/open", session, {{"boxId", "52"}})));
        Json(client.Send(Call("POST", "/quests/claim", session, {{"questId", "daily-login"}})));
        // The first process must be gone before the second opens the same folder, or two backends
        // would share one database.
        first.Kill();
    }
    BackendProcess second(data.Path());
    ASSERT_NE(second.Port(), 0);
    HttpClient client(second.Port());
    const nlohmann::json profile = Json(client.Send(Call("GET", "/profile/full", session)));
    // 100 - 100 for the box + 100 from the starter box + 10 from the quest.
    EXPECT_EQ(profile["data"]["profile"]["wallet"]["balances"]["gems"].get<double>(), 110.0);
    const nlohmann::json inventory = Json(client.Send(Call("GET", "/inventory", session)));
    // The opened starter box has left the inventory, while item 7 is there twice: the starter one
    // and the one bought as "box-hero".
    EXPECT_EQ(CountItems(inventory, 52), 0);
    EXPECT_EQ(CountItems(inventory, 7), 2);
    const nlohmann::json heroes = Json(client.Send(Call("GET", "/heroes/all", session)));
    // The list is searched by name, so the order of the heroes in the answer does not matter.
    bool quill = false;
    for (const auto& hero : heroes["data"]["heroes"]) quill = quill || hero["name"] == "QUILL";
    EXPECT_TRUE(quill);
    // Both requests succeeded before the kill and are refused now: 409 because the claim was
    // stored, 404 because the box is no longer held.
    EXPECT_EQ(client.Send(Call("POST", "/quests/claim", session, {{"questId", "daily-login"}})).status, 409);
    EXPECT_EQ(client.Send(Call("POST", "/box/open", session, {{"boxId", "52"}})).status, 404);
    // The other account is untouched and still signed in.
    const nlohmann::json untouched = Json(client.Send(Call("GET", "/profile/full", other)));
    EXPECT_EQ(untouched["data"]["profile"]["wallet"]["balances"]["gems"].get<double>(), 100.0);
}

// Three owners of the data folder follow each other: a GameState in this process that stores the
// match, a backend that pays the winner, and a second backend that has to refuse the winner and
// still pay the loser.
TEST(StatePersistence, AKilledBackendKeepsEveryMatchResultAndPaysEachPrizeOnce) {
    TempFolder data;
    const std::string match = "restart-match";
    // Both sign-ins are declared outside the block because their session tokens are used against
    // the two backends started later.
    localbackend::SignInResult winner;
    localbackend::SignInResult loser;
    {
        // The room server's logic reports the match, then the process goes.
        localbackend::StatefulOptions options;
        options.dataFolder = data.Path().string();
        // The block ends before a backend starts, so this process lets go of its reference to the
        // state before another process opens the folder.
        auto state = std::make_shared<localbackend::GameState>(options);
        winner = state->SignUpGuest();
        loser = state->SignUpGuest();
        localbackend::rooms::match::MatchReport report;
        report.matchId = match;
        report.modeId = 7;
        // Position 0 is first place and 1 is second. With kills = 1 - position the winner has one
        // kill and the loser none.
        for (const auto& [user, position] : {std::pair{winner.tokens.userId, 0}, std::pair{loser.tokens.userId, 1}}) {
            localbackend::rooms::match::MatchReportLine line;
            line.userId = user;
            line.position = position;
            line.kills = 1 - position;
            line.characterAsset = "00";
            line.weaponAssets = {"17", "13", "07"};
            report.lines.push_back(line);
        }
        // The report goes straight into the store, with no HTTP and no running match. The backends
        // below can learn of it through the data folder alone.
        localbackend::MatchStore::Of(state)->MatchFinished(report);
    }
    {
        BackendProcess first(data.Path());
        ASSERT_NE(first.Port(), 0);
        HttpClient client(first.Port());
        const nlohmann::json won =
            Json(client.Send(Call("POST", "/match/claimv2", winner.tokens.session, {{"matchId", match}})));
        EXPECT_EQ(won["data"]["prizes"].size(), 2u);
        EXPECT_TRUE(won["data"]["winner"].get<bool>());
        first.Kill();
    }
    BackendProcess second(data.Path());
    ASSERT_NE(second.Port(), 0);
    HttpClient client(second.Port());
    // A different process paid this claim, so the refusal must come from the stored record. If it
    // paid again, the winner would hold item 7 three times below instead of twice.
    EXPECT_EQ(client.Send(Call("POST", "/match/claimv2", winner.tokens.session, {{"matchId", match}})).status, 400);
    const nlohmann::json lost =
        Json(client.Send(Call("POST", "/match/claimv2", loser.tokens.session, {{"matchId", match}})));
    EXPECT_EQ(lost["data"]["position"], 1);
    EXPECT_EQ(lost["data"]["prizes"].size(), 1u);
    // The starter box and the won one; the starter tickets and the prize's.
    EXPECT_EQ(CountItems(Json(client.Send(Call("GET", "/inventory", winner.tokens.session))), 7), 2);
    EXPECT_EQ(CountItems(Json(client.Send(Call("GET", "/inventory", loser.tokens.session))), 28), 2);
    // The loser asks and the winner is named, which shows that the answer comes from the stored
    // result and not from the caller's session.
    EXPECT_EQ(Json(client.Send(Call("GET", "/match/mvp/" + match, loser.tokens.session)))["data"]["userId"],
              winner.tokens.userId);
}

// The file carries the database's name but holds 4096 'x' characters. The inner block closes the
// stream, so all bytes are on disk before the state opens the file.
TEST(StatePersistence, AFileThatIsNotADatabaseIsRefusedAndKept) {
    TempFolder data;
    {
        std::ofstream junk(data.Path() / "state.db", std::ios::binary);
        junk << std::string(4096, 'x');
    }
    localbackend::StatefulOptions options;
    options.dataFolder = data.Path().string();
    // The constructor itself throws, so no half-open state is left. The size afterwards tells
    // whether the file was truncated or replaced by a new database.
    EXPECT_THROW(localbackend::GameState state(options), localbackend::DatabaseError);
    EXPECT_EQ(fs::file_size(data.Path() / "state.db"), 4096u);
}

// Several connections send the same claim or purchase at once.
class RacingRequests : public ::testing::Test {
protected:
    // The backend and the test share one GameState, so the tests send over HTTP and then read
    // balances and items directly. The mode is installed before Start(). A failed assertion here
    // makes gtest skip the test body, so m_User and m_Session are set whenever a test runs.
    void SetUp() override {
        localbackend::StatefulOptions options;
        options.dataFolder = m_Data.Path().string();
        m_State = std::make_shared<localbackend::GameState>(options);
        localbackend::InstallStatefulMode(m_Backend, m_State);
        m_Backend.Start();
        localbackend::SignInResult signedIn = m_State->SignUpGuest();
        ASSERT_TRUE(signedIn);
        m_User = signedIn.tokens.userId;
        m_Session = signedIn.tokens.session;
    }

    // The statuses of `count` copies of the request, sent together on their own connections.
    std::map<int, int> Race(const ClientRequest& request, int count = 8) {
        std::vector<std::unique_ptr<HttpClient>> clients;
        for (int i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<HttpClient>(m_Backend.Port()));
            // Connect() returns an error, so false means connected. Connecting here keeps the
            // handshakes out of the race, where they would spread the sends apart.
            EXPECT_FALSE(clients.back()->Connect());
        }
        // Sized in advance so that each thread writes its own element. No lock is needed, and the
        // main thread reads the values after join().
        std::vector<int> statuses(static_cast<std::size_t>(count));
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        threads.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&, i] {
                // Each thread counts itself in, and the last to arrive releases the rest: with
                // eight threads the wait ends when `ready` reaches 8. Yielding lets the others
                // arrive even on a machine with fewer cores.
                ++ready;
                while (ready.load() < count) std::this_thread::yield();
                statuses[static_cast<std::size_t>(i)] = clients[static_cast<std::size_t>(i)]->Send(request).status;
            });
        }
        for (std::thread& thread : threads) thread.join();
        std::map<int, int> byStatus;
        for (int status : statuses) ++byStatus[status];
        return byStatus;
    }

    // The result is dereferenced without a check, which holds because SetUp() has made this
    // account and no test here deletes it.
    double Gems() const { return m_State->Profile(m_User)->profile.wallet.balances.gems; }
    int Held(int itemId) const {
        int count = 0;
        // Kept in a local first: the result of Inventory() is a temporary that a range-for
        // straight over its items could outlive.
        const auto items = m_State->Inventory(m_User)->items;
        for (const auto& item : items) count += item.id == itemId ? 1 : 0;
        return count;
    }

    // Members are destroyed in reverse order, so the folder, declared first, is removed after the
    // backend and the state that use it are gone.
    TempFolder m_Data;
    localbackend::LocalBackend m_Backend;
    std::shared_ptr<localbackend::GameState> m_State;
    std::string m_User;
    std::string m_Session;
};

// 300 gems at 100 a box pay for three of the eight purchases; the other five get 400. If the
// balance were checked and reduced in separate steps, two requests could spend the same gems, and
// the sales, the balance or the number of boxes would no longer agree.
TEST_F(RacingRequests, PurchasesStopWhenTheBalanceIsSpent) {
    ASSERT_TRUE(m_State->EditProfile(m_User, [](zk::ProfileHttpResponseData& d) { d.profile.wallet.balances.gems = 300; }));
    const int boxes = Held(7);
    std::map<int, int> statuses = Race(Call("POST", "/shop/purchase", m_Session, {{"productId", "box-hero"}}));
    EXPECT_EQ(statuses[200], 3);
    EXPECT_EQ(statuses[400], 5);
    EXPECT_DOUBLE_EQ(Gems(), 0);
    EXPECT_EQ(Held(7), boxes + 3);
}

// Three things that can be used once are each raced by eight requests: one succeeds and seven are
// refused. The gem totals check the payment as well as the statuses, since a double payment could
// hide behind correct answers.
TEST_F(RacingRequests, AClaimAnOpeningAndAnAdvertSignatureHappenOnce) {
    const double gems = Gems();
    std::map<int, int> quest = Race(Call("POST", "/quests/claim", m_Session, {{"questId", "daily-login"}}));
    EXPECT_EQ(quest[200], 1);
    EXPECT_EQ(quest[409], 7);
    EXPECT_DOUBLE_EQ(Gems(), gems + 10);

    std::map<int, int> box = Race(Call("POST", "/box/open", m_Session, {{"boxId", "52"}}));
    EXPECT_EQ(box[200], 1);
    EXPECT_EQ(box[404], 7);
    // Counted from the start of the test: 10 from the quest and 100 from the box, each paid once.
    EXPECT_DOUBLE_EQ(Gems(), gems + 110);

    // The signature is issued directly by the state. All eight requests carry the same hash and
    // signature, so they compete for one use of it.
    auto signature = m_State->IssueAdSignature(m_User);
    ASSERT_TRUE(signature);
    std::map<int, int> advert = Race(Call("POST", "/profile/roulette-ad-verify", m_Session,
                                          {{"hash", signature->hash}, {"signature", signature->signature}}));
    EXPECT_EQ(advert[200], 1);
    EXPECT_EQ(advert[409], 7);
}

}  // namespace
}  // namespace backendtest
