// The ping of an address: a TCP connect measured on a worker thread, answered on the main thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/device/Ping.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace std::chrono_literals;

// A TCP socket on 127.0.0.1 with a port the system chose.
class LocalSocket {
public:
    explicit LocalSocket(int backlog = 16) {
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (m_Fd < 0 || ::bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_Fd, backlog) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t length = sizeof address;
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
    }
    ~LocalSocket() { Close(); }
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    [[nodiscard]] int Port() const { return m_Port; }
    [[nodiscard]] std::string Address() const { return "127.0.0.1:" + std::to_string(m_Port); }
    // Blocks until a connection arrives, then closes it.
    void AcceptOne() const {
        int client = ::accept(m_Fd, nullptr, nullptr);
        if (client >= 0) ::close(client);
    }
    void Close() {
        if (m_Fd >= 0) ::close(m_Fd);
        m_Fd = -1;
    }

private:
    int m_Fd = -1;
    int m_Port = 0;
};

// A client connect to the port, left as it is (filling a listener's queue).
int ConnectNonBlocking(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

class DevicePingTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_Port = engine::Ping::DefaultPort();
        m_Timeout = engine::Ping::Timeout();
    }
    void TearDown() override {
        engine::Ping::SetDefaultPort(m_Port);
        engine::Ping::SetTimeout(m_Timeout);
        EngineFixture::TearDown();
    }

    // Steps frames until the ping is done; the worker runs on real time, so this waits on the real clock
    // (bounded), never on the virtual one.
    bool StepUntilDone(const engine::Ping& ping, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ping.IsDone()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frames(1);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

private:
    int m_Port = 443;
    double m_Timeout = 5;
};

TEST_F(DevicePingTest, AnOpenPortAnswersWithItsConnectTimeOnTheMainThreadOnly) {
    LocalSocket listener;
    engine::Ping ping(listener.Address());
    EXPECT_EQ(ping.Address(), listener.Address());
    listener.AcceptOne();  // the worker's connect has arrived...
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(ping.IsDone());  // ...but the answer waits for a frame
    EXPECT_EQ(ping.Time(), -1);
    ASSERT_TRUE(StepUntilDone(ping));
    EXPECT_GE(ping.Time(), 0);
    EXPECT_LT(ping.Time(), 5000);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DevicePingTest, AClosedPortIsDoneWithMinusOne) {
    int port = 0;
    {
        LocalSocket closed;
        port = closed.Port();
    }
    engine::Ping ping("127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(StepUntilDone(ping));
    EXPECT_EQ(ping.Time(), -1);
    EXPECT_TRUE(Errors().empty());  // an address that does not answer is not an error
}

TEST_F(DevicePingTest, AnAddressWithoutPortUsesTheDefaultPortSetting) {
    LocalSocket listener;
    engine::Ping::SetDefaultPort(listener.Port());
    engine::Ping ping("127.0.0.1");
    ASSERT_TRUE(StepUntilDone(ping));
    EXPECT_GE(ping.Time(), 0);
}

TEST_F(DevicePingTest, AHostNameIsResolvedAndEachOfItsAddressesTried) {
    // "localhost" may give ::1 first, where nothing listens; 127.0.0.1 then answers.
    LocalSocket listener;
    engine::Ping ping("localhost:" + std::to_string(listener.Port()));
    ASSERT_TRUE(StepUntilDone(ping));
    EXPECT_GE(ping.Time(), 0);
}

TEST_F(DevicePingTest, ABracketedAddressMayNameAPort) {
    LocalSocket listener;
    engine::Ping ping("[127.0.0.1]:" + std::to_string(listener.Port()));
    ASSERT_TRUE(StepUntilDone(ping));
    EXPECT_GE(ping.Time(), 0);
}

TEST_F(DevicePingTest, BadAddressesAreDoneWithMinusOneAndAnErrorLine) {
    const std::vector<std::string> addresses = {
        "",     ":443",   "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:4x3",
        "[::1", "[::1]x", "a b",        "host/path",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE("address '" + address + "'");
        engine::Ping ping(address);
        EXPECT_FALSE(ping.IsDone());
        ASSERT_TRUE(StepUntilDone(ping));
        EXPECT_EQ(ping.Time(), -1);
        EXPECT_TRUE(Logged("[device] ping: bad address '" + address + "'"));
    }
}

TEST_F(DevicePingTest, AConnectThatHangsTimesOutWithMinusOne) {
    // A listener whose queue is full drops new connection requests, so the connect hangs.
    LocalSocket listener(0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) fillers.push_back(ConnectNonBlocking(listener.Port()));
    std::this_thread::sleep_for(50ms);
    engine::Ping::SetTimeout(0.2);
    engine::Ping ping(listener.Address());
    ASSERT_TRUE(StepUntilDone(ping));
    EXPECT_EQ(ping.Time(), -1);
    for (int fd : fillers) ::close(fd);
}

TEST_F(DevicePingTest, APingDestroyedWhileConnectingDropsItsAnswer) {
    LocalSocket listener(0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) fillers.push_back(ConnectNonBlocking(listener.Port()));
    std::this_thread::sleep_for(50ms);
    {
        auto ping = std::make_optional<engine::Ping>(listener.Address());
        Frames(2);
        EXPECT_FALSE(ping->IsDone());
        ping.reset();  // cancels the connect and waits for the worker: no answer may arrive after this
    }
    Frames(3);
    EXPECT_TRUE(Errors().empty());
    for (int fd : fillers) ::close(fd);
}

TEST_F(DevicePingTest, AMovedPingKeepsItsAnswer) {
    LocalSocket listener;
    engine::Ping first(listener.Address());
    engine::Ping moved(std::move(first));
    engine::Ping assigned("127.0.0.1:1");
    assigned = std::move(moved);  // the ping it held is cancelled
    ASSERT_TRUE(StepUntilDone(assigned));
    EXPECT_GE(assigned.Time(), 0);
    EXPECT_EQ(assigned.Address(), listener.Address());
}

TEST_F(DevicePingTest, SettingsOutOfRangeAreRefusedWithAnErrorLine) {
    engine::Ping::SetDefaultPort(8443);
    engine::Ping::SetDefaultPort(0);
    engine::Ping::SetDefaultPort(70000);
    EXPECT_EQ(engine::Ping::DefaultPort(), 8443);
    engine::Ping::SetTimeout(2.5);
    engine::Ping::SetTimeout(0);
    engine::Ping::SetTimeout(-1);
    EXPECT_EQ(engine::Ping::Timeout(), 2.5);
    EXPECT_EQ(Errors().size(), 4u);
}

TEST(DevicePingWithoutEngine, IsDoneAtOnceWithMinusOneAndAnErrorLine) {
    std::vector<std::string> lines;
    auto token = engine::Log::OnMessage.Add(
        [&](const std::string& text, const std::string&, engine::LogType) { lines.push_back(text); });
    engine::Ping ping("127.0.0.1:443");
    engine::Log::OnMessage.Remove(token);
    EXPECT_TRUE(ping.IsDone());
    EXPECT_EQ(ping.Time(), -1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[device] ping of '127.0.0.1:443': no engine is running");
}

}  // namespace
