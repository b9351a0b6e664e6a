// The localbackend executable starts its room server beside the backend and says where.
#include <gtest/gtest.h>
#include <signal.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RoomTestSupport.hpp"
#include "support/ChildProcess.hpp"

using namespace roomtest;

namespace {

namespace fs = std::filesystem;

// The built executable: named by the build, else beside this test's build folder.
fs::path BackendBinary() {
#ifdef ZK_LOCALBACKEND_BINARY
    return ZK_LOCALBACKEND_BINARY;
#else
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path().parent_path() / "tools" / "localbackend" / "localbackend";
#endif
}

// The executable, run with a pipe on its standard output; stopped with SIGTERM.
class BackendProcess {
public:
    explicit BackendProcess(const std::vector<std::string>& args) : m_Process(BackendBinary().string(), args) {}
    ~BackendProcess() { Stop(); }
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    // The lines printed up to and including "ready" (5 s at most).
    std::vector<std::string> LinesUntilReady() { return m_Process.LinesUntilReady(std::chrono::seconds(5)); }
    // The exit status after SIGTERM; -1 when it did not exit normally.
    int Stop() { return m_Process.Stop(SIGTERM); }

private:
    testsupport::ChildProcess m_Process;
};

// A POST to the backend with the session cookie (when given); the answer's body.
std::string Post(std::uint16_t port, const char* path, const std::string& session = "") {
    namespace beast = boost::beast;
    namespace http = beast::http;
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> request{http::verb::post, path, 11};
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::content_type, "application/x-www-form-urlencoded");
    if (!session.empty()) request.set(http::field::cookie, "session=" + session);
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    return response.body();
}

// A guest's session token from the backend's sign-up route.
std::string GuestSession(std::uint16_t port) {
    return nlohmann::json::parse(Post(port, "/auth/signup/guest")).at("data").at("session").get<std::string>();
}

// Services the client until the condition holds (5 s at most).
bool Serve(TestClient& c, const std::function<bool()>& condition) {
    return PumpUntil([&] { c.client.Service(); }, condition);
}

}  // namespace

TEST(RoomLocalBackendApp, PrintsTheRoomPortAndLetsLiveSessionsIn) {
    if (!fs::exists(BackendBinary())) GTEST_SKIP() << "no localbackend executable at " << BackendBinary();
    BackendProcess process({"--port", "0", "--room-port", "0"});
    std::vector<std::string> lines = process.LinesUntilReady();
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0].rfind("port ", 0), 0u);
    ASSERT_EQ(lines[1].rfind("room-port ", 0), 0u);
    EXPECT_EQ(lines[2], "ready");
    auto port = static_cast<std::uint16_t>(std::stoi(lines[0].substr(5)));
    auto roomPort = static_cast<std::uint16_t>(std::stoi(lines[1].substr(10)));
    EXPECT_NE(roomPort, 0);

    // The room server asks the stateful backend: a guest's live session gets in, a made-up one does not.
    std::string session = GuestSession(port);
    for (const std::string& token : {session, std::string("made-up")}) {
        TestClient c;
        AuthValues auth;
        auth.AddAuthParameter("session_token", token);
        c.client.ConnectToMaster("127.0.0.1", roomPort, "2.4.3", auth);
        Serve(c, [&] { return c.client.IsConnectedAndReady() || !c.disconnects.empty(); });
        EXPECT_EQ(c.client.IsConnectedAndReady(), token == session) << token;
    }
    EXPECT_EQ(process.Stop(), 0);
}

TEST(RoomLocalBackendApp, ASignOutEndsTheRoomConnectionAndTlsIsOffered) {
    if (!fs::exists(BackendBinary())) GTEST_SKIP() << "no localbackend executable at " << BackendBinary();
    BackendProcess process({"--port", "0", "--room-port", "0", "--room-tls-port", "0"});
    std::vector<std::string> lines = process.LinesUntilReady();
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(lines[2].rfind("room-tls-port ", 0), 0u);
    EXPECT_NE(std::stoi(lines[2].substr(14)), 0);
    auto port = static_cast<std::uint16_t>(std::stoi(lines[0].substr(5)));
    auto roomPort = static_cast<std::uint16_t>(std::stoi(lines[1].substr(10)));

    std::string session = GuestSession(port);
    TestClient c;
    AuthValues auth;
    auth.AddAuthParameter("session_token", session);
    c.client.ConnectToMaster("127.0.0.1", roomPort, "2.4.3", auth);
    ASSERT_TRUE(Serve(c, [&] { return c.client.IsConnectedAndReady(); }));
    c.client.CreateRoom("r", {});
    ASSERT_TRUE(Serve(c, [&] { return c.client.InRoom(); }));
    Post(port, "/auth/signout", session);
    ASSERT_TRUE(Serve(c, [&] { return !c.disconnects.empty(); }));
    EXPECT_EQ(c.disconnects, std::vector<DisconnectCause>{DisconnectCause::DisconnectByServerLogic});
    EXPECT_EQ(process.Stop(), 0);
}
