// The engine's WebSocket client against the local backend over real loopback sockets: open, send and echo,
// frames pushed from another thread and held until drained, wss with the test authority and the broken
// certificates, refused and silent servers, closes from either side, oversized and truncated frames, time-outs,
// and destruction while connecting or open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/net/WebSocket.hpp"
#include "localbackend/ClosedPort.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/TestCertificates.hpp"
#include "support/EngineFixture.hpp"

namespace nettest {
namespace {

using namespace std::chrono_literals;
using engine::WebSocket;
namespace WebSocketCloseCode = engine::WebSocketCloseCode;
using engine::WebSocketMessage;
using engine::WebSocketSettings;
using engine::WebSocketState;
using localbackend::ConnectionId;
using localbackend::LocalBackend;
using localbackend::TestCertificates;
using localbackend::WebSocketFault;

// Everything a client told the main thread, in order: "open", "text:..." / "binary:...", "error:...", "close:N".
struct Recorder {
    // Subscribes one handler per event, each holding this, so a Recorder must not be copied or
    // moved and must outlive the last drain of its client. The tests declare it after the client,
    // which means it is destroyed first; that works because destroying a client calls no handler.
    explicit Recorder(WebSocket& ws) {
        ws.OnOpen += [this] { Note("open"); };
        ws.OnMessage += [this](const WebSocketMessage& m) { Note((m.binary ? "binary:" : "text:") + m.data); };
        ws.OnError += [this](const std::string& e) {
            error = e;
            Note("error:" + e);
        };
        ws.OnClose += [this](int code) {
            closeCode = code;
            Note("close:" + std::to_string(code));
        };
    }
    // Each handler ends here, so one thread check covers all four events. The flag is sticky: a
    // single call from another thread leaves it set.
    void Note(std::string what) {
        if (std::this_thread::get_id() != mainThread) offMainThread = true;
        notices.push_back(std::move(what));
    }
    // Keeps the text and binary notices with their prefixes and drops open, error and close, so a
    // test can count answers without caring what surrounds them. rfind with position 0 tests for a
    // prefix and does not search the rest.
    [[nodiscard]] std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& n : notices)
            if (n.rfind("text:", 0) == 0 || n.rfind("binary:", 0) == 0) out.push_back(n);
        return out;
    }

    // Set on the thread that constructs the Recorder, before the constructor body subscribes;
    // build it on the thread that will drain the client.
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> notices;
    std::optional<std::string> error;
    // Empty until a close notice arrives, which keeps "not closed yet" apart from any code.
    std::optional<int> closeCode;
    bool offMainThread = false;
};

// Runs a real engine beside a local server. The client's state and its handlers move on only when
// its queue is drained, so the helpers come in two kinds: Pump drains before each check,
// StepWithoutDraining lets notices pile up.
class WebSocketTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        // The engine comes first, then the server, so a test body starts with both running.
        EngineFixture::SetUp();
        m_Backend.Start();
    }

    // Frames with a short real sleep between them until pred holds; each frame drains the client first.
    bool Pump(WebSocket& ws, const std::function<bool()>& pred, int maxFrames = 5000) {
        // 5000 frames with at least 1 ms of sleep each give a condition five seconds or more of
        // real time, however short the simulated frames are.
        for (int i = 0; i < maxFrames; ++i) {
            // Draining before the check lets pred see what this drain changed, such as a new state
            // or a noted message.
            ws.DispatchMessageQueue();
            if (pred()) return true;
            Engine().Step(kFrame);
            std::this_thread::sleep_for(1ms);
        }
        // One last look, for a condition that came true during the final step or sleep.
        return pred();
    }
    // The same without draining: the game during a match.
    bool StepWithoutDraining(const std::function<bool()>& pred, int maxFrames = 5000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Engine().Step(kFrame);
            std::this_thread::sleep_for(1ms);
        }
        return pred();
    }
    // Call it after Connect(): a client that has not connected yet is already Closed, and the wait
    // would succeed at once.
    bool PumpUntilClosed(WebSocket& ws) {
        return Pump(ws, [&] { return ws.State() == WebSocketState::Closed; });
    }
    void ConnectAndOpen(WebSocket& ws) {
        ws.Connect();
        // Waits for the state to leave Connecting rather than to reach Open, so a failed attempt
        // ends the wait at once and the next line reports it.
        ASSERT_TRUE(Pump(ws, [&] { return ws.State() != WebSocketState::Connecting; }));
        ASSERT_EQ(ws.State(), WebSocketState::Open);
    }

    // Destroyed after the clients, which are locals of the test bodies, so the server is still
    // there while they shut down.
    LocalBackend m_Backend;
};

// ---- Open, send, receive

TEST_F(WebSocketTest, OpensSendsAndReceivesTheAutoAnswersInOrder) {
    // Set before the client connects, so that even the message queued during the handshake gets an
    // answer.
    m_Backend.SetWebSocketAutoAnswer(
        [](const std::string& frame) { return std::optional<std::string>("re:" + frame); });
    WebSocketSettings settings;
    settings.headers = {{"X-Session", "tok-1"}};
    WebSocket ws(m_Backend.WebSocketUrl("/socket?user=ann"), settings);
    Recorder rec(ws);
    EXPECT_EQ(ws.State(), WebSocketState::Closed);

    ws.Connect();
    EXPECT_EQ(ws.State(), WebSocketState::Connecting);
    EXPECT_TRUE(ws.SendText("early"));  // waits for the handshake
    ASSERT_TRUE(Pump(ws, [&] { return ws.State() == WebSocketState::Open; }));
    EXPECT_TRUE(ws.SendText("hello"));
    // The length is passed explicitly because the data starts with a zero byte; built from the
    // literal alone, the string would be empty.
    EXPECT_TRUE(ws.SendBinary(std::string("\x00\x01\xff", 3)));
    // Three answers, because the message queued before the handshake is answered too.
    ASSERT_TRUE(Pump(ws, [&] { return rec.Messages().size() == 3; }));

    // The open notice comes before the answer to "early", though that text was queued while still
    // connecting, and the binary frame is answered as binary.
    EXPECT_EQ(rec.notices, (std::vector<std::string>{"open", "text:re:early", "text:re:hello",
                                                     "binary:re:" + std::string("\x00\x01\xff", 3)}));
    EXPECT_FALSE(rec.offMainThread);
    EXPECT_EQ(ws.State(), WebSocketState::Open);
    EXPECT_TRUE(Errors().empty());

    std::vector<localbackend::WebSocketFrame> frames = m_Backend.WebSocketFrames();
    // Must hold before the indexing below, hence ASSERT.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].data, "early");
    EXPECT_EQ(frames[1].data, "hello");
    EXPECT_TRUE(frames[2].binary);
    // The frame carries its connection's id, which leads to the request that opened the socket,
    // with its path, query and headers.
    std::optional<localbackend::WebSocketConnectionInfo> info = m_Backend.WebSocketConnection(frames[0].connection);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->path, "/socket");
    EXPECT_EQ(info->request.queryParams.at("user"), "ann");
    // Sent as X-Session and looked up in lower case: header names do not depend on case.
    EXPECT_EQ(info->request.headers.Get("x-session"), "tok-1");
    EXPECT_FALSE(info->secure);
}

TEST_F(WebSocketTest, FramesPushedFromAnotherThreadWaitForTheDrainAndArriveInOrder) {
    WebSocket ws(m_Backend.WebSocketUrl("/push"));
    Recorder rec(ws);
    ws.Connect();
    // Waits for the server's first WebSocket. This says nothing about the client's own state,
    // which stays as it was until a drain.
    std::optional<ConnectionId> id = m_Backend.WaitForWebSocket(1);
    ASSERT_TRUE(id);
    // Open on the server, but the client has said nothing yet: its open notice waits like any frame.
    ASSERT_TRUE(StepWithoutDraining([&] { return ws.QueuedCount() >= 1; }));
    // The handshake is done and the open notice is queued, but State() changes at the drain,
    // together with the handlers.
    EXPECT_EQ(ws.State(), WebSocketState::Connecting);

    constexpr int kFrames = 2000;
    std::thread pusher([&] {
        for (int i = 0; i < kFrames; ++i) m_Backend.SendText(*id, "frame-" + std::to_string(i));
    });
    // Once the pusher has joined, all the frames have been handed to the server, and the wait
    // below is for their arrival at the client.
    pusher.join();
    // The open notice counts as well: 1 + 2000 = 2001 entries. Nothing has been drained, so the
    // recorder must still be empty.
    ASSERT_TRUE(StepWithoutDraining([&] { return ws.QueuedCount() == 1 + kFrames; }));
    EXPECT_TRUE(rec.notices.empty());
    EXPECT_EQ(ws.State(), WebSocketState::Connecting);

    // The return value is the number of notices handled, and one call empties the whole queue.
    EXPECT_EQ(ws.DispatchMessageQueue(), static_cast<std::size_t>(1 + kFrames));
    EXPECT_EQ(ws.QueuedCount(), 0u);
    EXPECT_EQ(ws.State(), WebSocketState::Open);
    ASSERT_EQ(rec.notices.size(), static_cast<std::size_t>(1 + kFrames));
    EXPECT_EQ(rec.notices.front(), "open");
    // Index 0 holds the open notice, so frame i sits at 1 + i. ASSERT stops at the first mismatch
    // instead of printing up to 2000 of them.
    for (int i = 0; i < kFrames; ++i) ASSERT_EQ(rec.notices[1 + i], "text:frame-" + std::to_string(i));
    EXPECT_FALSE(rec.offMainThread);
}

TEST_F(WebSocketTest, AnExceptionInAMessageHandlerEndsThatDrainsMessagesOnly) {
    WebSocket ws(m_Backend.WebSocketUrl("/push"));
    Recorder rec(ws);
    // Subscribed after the recorder, so "bad" is noted before this handler throws; that is why it
    // appears in the expected list.
    ws.OnMessage += [](const WebSocketMessage& m) {
        if (m.data == "bad") throw std::runtime_error("not a JSON object");
    };
    ConnectAndOpen(ws);
    std::optional<ConnectionId> id = m_Backend.WaitForWebSocket(1);
    ASSERT_TRUE(id);
    for (const char* text : {"one", "bad", "three"}) m_Backend.SendText(*id, text);
    m_Backend.CloseWebSocket(*id, 4000, "bye");
    // Three messages and the close notice make four. They must all be queued before the drain, or
    // "three" could come in a later one and be delivered.
    ASSERT_TRUE(StepWithoutDraining([&] { return ws.QueuedCount() == 4; }));

    ws.DispatchMessageQueue();
    // "three" came in the same drain after the failure: dropped. The close notice still runs.
    EXPECT_EQ(rec.notices, (std::vector<std::string>{"open", "text:one", "text:bad", "close:4000"}));
    EXPECT_TRUE(Logged("[websocket] exception in the message handler"));
    EXPECT_TRUE(Logged("not a JSON object"));
    EXPECT_EQ(ws.State(), WebSocketState::Closed);
}

// ---- TLS

class WebSocketTlsTest : public WebSocketTest {
protected:
    // Replaces the plain server with one that serves the given certificate. It can be called
    // again: emplace destroys the previous secure server first, so a loop over certificates must
    // be done with its client by then.
    void StartHttps(const localbackend::ServerCertificate& certificate) {
        m_Backend.Stop();
        localbackend::BackendOptions options;
        options.https = certificate;
        m_Secure.emplace(options);
        m_Secure->Start();
    }
    // Empty until StartHttps runs, because the options must be known when the server is
    // constructed.
    std::optional<LocalBackend> m_Secure;
};

TEST_F(WebSocketTlsTest, WssWithTheTestAuthoritySucceedsByAddressAndByName) {
    StartHttps(TestCertificates::Shared().Server());
    m_Secure->SetWebSocketAutoAnswer([](const std::string& f) { return std::optional<std::string>("re:" + f); });
    // The process id in the name keeps test processes that run in parallel off each other's file.
    std::filesystem::path caFile =
        std::filesystem::temp_directory_path() / ("zk-ws-ca-" + std::to_string(::getpid()) + ".pem");
    TestCertificates::Shared().WriteCaFile(caFile);

    struct Case {
        std::string url;
        bool caAsFile;
    };
    // By address (certificate IP check, no SNI) with the PEM text in the default settings, as the game's
    // channel makes its client; by name (SNI and DNS check) with the file in the client's own settings.
    WebSocketSettings defaults;
    defaults.extraCaPem = TestCertificates::Shared().CaPem();
    // The defaults are shared by the whole process and apply to a client made from a URL alone;
    // they are put back at the end of the test.
    WebSocket::SetDefaultSettings(defaults);
    for (const Case& c : {Case{m_Secure->SecureWebSocketUrl("/tls"), false},
                          Case{"wss://localhost:" + std::to_string(m_Secure->HttpsPort()) + "/tls", true}}) {
        SCOPED_TRACE(c.url);
        // Held by pointer because the two cases use different constructors, while the checks that
        // follow are the same.
        std::unique_ptr<WebSocket> made;
        if (c.caAsFile) {
            WebSocketSettings settings;
            settings.extraCaFile = caFile.string();
            made = std::make_unique<WebSocket>(c.url, settings);
        } else {
            made = std::make_unique<WebSocket>(c.url);
        }
        WebSocket& ws = *made;
        Recorder rec(ws);
        ConnectAndOpen(ws);
        ws.SendText("secret");
        ASSERT_TRUE(Pump(ws, [&] { return !rec.Messages().empty(); }));
        EXPECT_EQ(rec.Messages().front(), "text:re:secret");
        // Close() without arguments sends the normal closure code, which comes back through
        // OnClose with no error notice.
        ws.Close();
        ASSERT_TRUE(PumpUntilClosed(ws));
        EXPECT_EQ(rec.closeCode, WebSocketCloseCode::Normal);
        EXPECT_FALSE(rec.error);
    }
    std::filesystem::remove(caFile);
    // Without this reset, later clients in the process would go on trusting the test authority.
    WebSocket::SetDefaultSettings({});
    for (const auto& info : m_Secure->WebSocketConnections()) EXPECT_TRUE(info.secure);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(WebSocketTlsTest, UntrustedExpiredAndWrongHostCertificatesGiveAnErrorNotice) {
    const TestCertificates& certs = TestCertificates::Shared();
    struct Case {
        const char* name;
        const localbackend::ServerCertificate* certificate;
        bool addAuthority;
        const char* reason;   // OpenSSL's verification reason, in the message
        bool byName = false;  // wss://localhost (SNI and the DNS name check) rather than the address
    };
    // The first four cases add the test authority, so a missing authority cannot explain their
    // failures. The last serves a valid certificate without it, which leaves trust as the one
    // thing wrong. The wrong-host certificate appears twice because an address and a DNS name are
    // checked in different ways and give different reasons.
    const Case cases[] = {
        {"self-signed", &certs.SelfSigned(), true, "self-signed certificate"},
        {"expired", &certs.Expired(), true, "certificate has expired"},
        {"wrong host, by address", &certs.WrongHost(), true, "IP address mismatch"},
        {"wrong host, by name", &certs.WrongHost(), true, "hostname mismatch", true},
        {"valid but no extra authority", &certs.Server(), false, "unable to get local issuer certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartHttps(*c.certificate);
        WebSocketSettings settings;
        if (c.addAuthority) settings.extraCaPem = certs.CaPem();
        std::string url = c.byName ? "wss://localhost:" + std::to_string(m_Secure->HttpsPort()) + "/"
                                   : m_Secure->SecureWebSocketUrl("/");
        // Made anew for each case and destroyed at the end of the iteration, before the next
        // StartHttps takes its server down.
        WebSocket ws(url, settings);
        Recorder rec(ws);
        ws.Connect();
        ASSERT_TRUE(PumpUntilClosed(ws));
        ASSERT_TRUE(rec.error);
        EXPECT_NE(rec.error->find("TLS handshake"), std::string::npos) << *rec.error;
        EXPECT_NE(rec.error->find(c.reason), std::string::npos) << *rec.error;
        // Exactly the error and then the close: no open notice may slip in, since the handshake
        // failed.
        ASSERT_EQ(rec.notices.size(), 2u);
        // 1006 is the protocol's code for a connection that ended without a close frame; it is
        // reported locally and not sent.
        EXPECT_EQ(rec.notices[1], "close:1006");
        EXPECT_TRUE(Logged("[websocket] the TLS handshake with"));
        EXPECT_EQ(m_Secure->OpenWebSocketCount(), 0u);
    }
}

// ---- Failures, closes, faults

TEST_F(WebSocketTest, AClosedPortABadUrlARefusedUpgradeOrABadAuthorityGiveAnErrorThenAnAbnormalClose) {
    // Provides a port on which nothing listens, so that connecting is refused at once instead of
    // timing out.
    localbackend::ClosedPort closed;
    // Limits upgrades to /ws, which is what makes the request for /elsewhere come back as HTTP
    // 404.
    m_Backend.AcceptWebSocketsOn({"/ws"});
    struct Case {
        std::string url;
        const char* message;
        std::string extraCaFile;
    };
    // The last case also points at the closed port, yet it expects the authority error: the extra
    // file must be loaded before the client connects, or "Connection refused" would come first.
    const Case cases[] = {
        {"ws://127.0.0.1:" + std::to_string(closed.Port()) + "/", "Connection refused", ""},
        {"http://127.0.0.1/", "bad WebSocket URL", ""},
        {"ws://127.0.0.1:99999/", "the port must be a number", ""},
        {m_Backend.WebSocketUrl("/elsewhere"), "refused the WebSocket upgrade with HTTP 404", ""},
        {"wss://127.0.0.1:" + std::to_string(closed.Port()) + "/", "could not load the extra certificate authority",
         "/nonexistent/ca.pem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        WebSocketSettings settings;
        settings.extraCaFile = c.extraCaFile;
        WebSocket ws(c.url, settings);
        Recorder rec(ws);
        ws.Connect();
        // Even a URL that cannot be parsed leaves the client Connecting after Connect(). The
        // failure is queued like any other notice, so callers have one place to handle errors.
        EXPECT_EQ(ws.State(), WebSocketState::Connecting);
        EXPECT_TRUE(rec.notices.empty());  // even a bad URL is told at the drain
        ASSERT_TRUE(PumpUntilClosed(ws));
        ASSERT_EQ(rec.notices.size(), 2u);
        EXPECT_EQ(rec.notices[0].rfind("error:", 0), 0u);
        EXPECT_NE(rec.notices[0].find(c.message), std::string::npos) << rec.notices[0];
        EXPECT_EQ(rec.notices[1], "close:1006");
        // The log line is the text given to OnError behind a "[websocket] " prefix.
        EXPECT_TRUE(Logged(std::string("[websocket] ") + *rec.error));
        // A closed client refuses to send by returning false; it does not queue the text for a
        // later connection.
        EXPECT_FALSE(ws.SendText("dropped"));
    }
}

TEST_F(WebSocketTest, ClosesFromEitherSideGiveOnCloseWithTheCode) {
    // The server closes: its code reaches OnClose, and nothing is an error.
    WebSocket byServer(m_Backend.WebSocketUrl("/a"));
    Recorder serverRec(byServer);
    ConnectAndOpen(byServer);
    std::optional<ConnectionId> serverSide = m_Backend.WaitForWebSocket(1);
    ASSERT_TRUE(serverSide);
    ASSERT_TRUE(m_Backend.CloseWebSocket(*serverSide, 4001, "kicked"));
    ASSERT_TRUE(PumpUntilClosed(byServer));
    EXPECT_EQ(serverRec.notices, (std::vector<std::string>{"open", "close:4001"}));
    EXPECT_FALSE(byServer.SendText("too late"));

    // The client closes: frames queued before Close() still go out, then the close frame with its code.
    WebSocket byClient(m_Backend.WebSocketUrl("/b"));
    Recorder clientRec(byClient);
    ConnectAndOpen(byClient);
    // The argument counts connections since the server started, closed ones included, so the
    // second one is byClient.
    std::optional<ConnectionId> clientSide = m_Backend.WaitForWebSocket(2);
    ASSERT_TRUE(clientSide);
    byClient.SendText("last words");
    byClient.Close(4100, "leaving");
    // Close() takes effect on the state at once, unlike the end of the connection, which waits for
    // a drain. From here on new texts are refused, while those already queued still go out.
    EXPECT_EQ(byClient.State(), WebSocketState::Closing);
    EXPECT_FALSE(byClient.SendText("after close"));
    ASSERT_TRUE(PumpUntilClosed(byClient));
    EXPECT_EQ(clientRec.notices, (std::vector<std::string>{"open", "close:4100"}));  // the server echoes the code
    // The server records the close on its own side, perhaps later than the client's notice, so
    // wait for it before reading the code and the reason.
    ASSERT_TRUE(m_Backend.WaitForWebSocketClose(*clientSide));
    EXPECT_EQ(m_Backend.WebSocketConnection(*clientSide)->closeCode, 4100);
    EXPECT_EQ(m_Backend.WebSocketConnection(*clientSide)->closeReason, "leaving");
    std::vector<localbackend::WebSocketFrame> frames = m_Backend.WebSocketFrames(*clientSide);
    // One frame: "last words" went out before the close, and the refused "after close" did not
    // reach the server.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, "last words");

    // The same client connects again once closed.
    ConnectAndOpen(byClient);
    // One open socket, because both earlier connections are closed. The server's count may lag
    // behind the client, hence the wait.
    EXPECT_TRUE(m_Backend.WaitUntil([&] { return m_Backend.OpenWebSocketCount() == 1; }));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(WebSocketTest, OversizedAndTruncatedFramesFailTheConnectionAndALaterOneWorks) {
    m_Backend.SetWebSocketAutoAnswer([](const std::string& f) { return std::optional<std::string>("re:" + f); });
    struct Case {
        WebSocketFault fault;
        std::size_t maxMessageBytes;
        const char* message;
    };
    // The limit is quoted in the message, so the two oversized cases also show that the client's
    // own setting is applied: 16 * 1024 * 1024 = 16777216, and then 1024.
    const Case cases[] = {
        {WebSocketFault::OversizedFrame, 16 * 1024 * 1024, "larger than the limit of 16777216 bytes"},
        {WebSocketFault::OversizedFrame, 1024, "larger than the limit of 1024 bytes"},
        {WebSocketFault::TruncatedFrame, 16 * 1024 * 1024, "lost without a close frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(localbackend::WebSocketFaultName(c.fault));
        // The fault is tied to this path, which lets /fine on the same server work normally below.
        m_Backend.ScriptWebSocketFault("/broken", c.fault);
        WebSocketSettings settings;
        settings.maxMessageBytes = c.maxMessageBytes;
        settings.handshakeTimeout = 2s;  // bounds the closing handshake after the failure
        WebSocket ws(m_Backend.WebSocketUrl("/broken"), settings);
        Recorder rec(ws);
        ws.Connect();
        ASSERT_TRUE(PumpUntilClosed(ws));
        ASSERT_TRUE(rec.error);
        EXPECT_NE(rec.error->find(c.message), std::string::npos) << *rec.error;
        // No part of the broken frame may reach the message handler.
        EXPECT_TRUE(rec.Messages().empty());
        EXPECT_EQ(rec.notices.back(), "close:1006");

        // The same client again, on a healthy path.
        WebSocket later(m_Backend.WebSocketUrl("/fine"), settings);
        Recorder laterRec(later);
        ConnectAndOpen(later);
        later.SendText("still here");
        ASSERT_TRUE(Pump(later, [&] { return !laterRec.Messages().empty(); }));
        EXPECT_EQ(laterRec.Messages().front(), "text:re:still here");
    }
}

TEST_F(WebSocketTest, ASilentServerEndsInTheIdleTimeOut) {
    // The upgrade is still answered, so the client opens normally and the silence starts after
    // that.
    m_Backend.ScriptWebSocketFault("/quiet", WebSocketFault::Silent);
    WebSocketSettings settings;
    settings.idleTimeout = 300ms;  // a ping at 150 ms goes unanswered
    settings.handshakeTimeout = 300ms;
    WebSocket ws(m_Backend.WebSocketUrl("/quiet"), settings);
    Recorder rec(ws);
    ConnectAndOpen(ws);
    ASSERT_TRUE(PumpUntilClosed(ws));
    ASSERT_TRUE(rec.error);
    // The error must name both the silence and the limit that ended it, which sets it apart from a
    // lost connection.
    EXPECT_NE(rec.error->find("nothing received from"), std::string::npos) << *rec.error;
    EXPECT_NE(rec.error->find("idle time-out"), std::string::npos) << *rec.error;
    EXPECT_EQ(rec.notices.back(), "close:1006");
}

TEST_F(WebSocketTest, AQuietButLiveServerIsKeptOpenByThePings) {
    WebSocketSettings settings;
    settings.idleTimeout = 200ms;  // pings every 100 ms; the server's pongs count as received data
    WebSocket ws(m_Backend.WebSocketUrl("/"), settings);
    Recorder rec(ws);
    ConnectAndOpen(ws);
    // 700 ms is three and a half idle periods of 200 ms, so a connection whose pongs were not
    // counted would have ended well before this.
    auto until = std::chrono::steady_clock::now() + 700ms;
    // Stops at the deadline or as soon as the client leaves Open. The result is ignored because
    // both endings satisfy pred; the state check below tells them apart.
    Pump(ws, [&] { return std::chrono::steady_clock::now() >= until || ws.State() != WebSocketState::Open; });
    EXPECT_EQ(ws.State(), WebSocketState::Open);
    // Pings and pongs stay inside the client: the handlers see nothing but the open notice.
    EXPECT_EQ(rec.notices, (std::vector<std::string>{"open"}));
}

TEST_F(WebSocketTest, AServerThatNeverHandshakesHitsTheHandshakeTimeOut) {
    // Plain: TCP is accepted and the upgrade is never answered. Secure: the TLS handshake never starts.
    m_Backend.Stop();
    // A server with a certificate offers a plain and a secure port, so one held server covers both
    // kinds of handshake.
    localbackend::BackendOptions options;
    options.https = TestCertificates::Shared().Server();
    LocalBackend backend(options);
    backend.SetFault(localbackend::Fault::HoldConnection);
    backend.Start();
    struct Case {
        std::string url;
        const char* message;
    };
    // The two messages name the stage that stalled: over ws the TCP connection leads to an
    // unanswered upgrade, over wss the wait is already in the TLS handshake.
    const Case cases[] = {
        {backend.WebSocketUrl("/"), "the WebSocket handshake with"},
        {backend.SecureWebSocketUrl("/"), "the TLS handshake with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        WebSocketSettings settings;
        settings.handshakeTimeout = 200ms;
        // The authority is trusted here, so the secure case can fail on time but not on trust.
        settings.extraCaPem = TestCertificates::Shared().CaPem();
        WebSocket ws(c.url, settings);
        Recorder rec(ws);
        ws.Connect();
        ASSERT_TRUE(PumpUntilClosed(ws));
        ASSERT_TRUE(rec.error);
        EXPECT_NE(rec.error->find(c.message), std::string::npos) << *rec.error;
        EXPECT_NE(rec.error->find("timed out after 200 ms"), std::string::npos) << *rec.error;
    }
}

// ---- Shutdown

TEST_F(WebSocketTest, CloseWhileConnectingAbandonsTheAttemptWithoutAnError) {
    // With the connection held, the handshake cannot finish before Close() is called, so the test
    // does not depend on timing.
    m_Backend.SetFault(localbackend::Fault::HoldConnection);
    WebSocket ws(m_Backend.WebSocketUrl("/"));
    Recorder rec(ws);
    ws.Connect();
    ws.Close();
    EXPECT_EQ(ws.State(), WebSocketState::Closing);
    ASSERT_TRUE(PumpUntilClosed(ws));
    // A close the caller asked for is not an error: one abnormal close, no open and no error
    // notice.
    EXPECT_EQ(rec.notices, (std::vector<std::string>{"close:1006"}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(WebSocketTest, DestroyingTheClientWhileConnectingOrOpenJoinsAndCallsNothing) {
    // Connecting: the server holds the TCP connection without a word. Open: frames are waiting undrained.
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "connecting");
        // The fault is changed at the start of each round, so the second round gets a server that
        // answers again.
        m_Backend.SetFault(open ? localbackend::Fault::None : localbackend::Fault::HoldConnection);
        // The server remembers past connections, so the one made in this round is number before +
        // 1.
        std::size_t before = m_Backend.WebSocketConnections().size();
        bool called = false;
        {
            auto ws = std::make_unique<WebSocket>(m_Backend.WebSocketUrl("/"));
            // The handlers refer to a local flag, and any call, during destruction or after it,
            // sets it.
            ws->OnOpen += [&] { called = true; };
            ws->OnMessage += [&](const WebSocketMessage&) { called = true; };
            ws->OnClose += [&](int) { called = true; };
            ws->Connect();
            if (open) {
                std::optional<ConnectionId> id = m_Backend.WaitForWebSocket(before + 1);
                ASSERT_TRUE(id);
                m_Backend.SendText(*id, "never seen");
                // The open notice and the message are both waiting, so the client is destroyed
                // with a full queue that must be dropped.
                ASSERT_TRUE(StepWithoutDraining([&] { return ws->QueuedCount() == 2; }));
            } else {
                std::this_thread::sleep_for(20ms);  // let the TCP connect happen
            }
            // Must return even while the connection attempt is pending; it may not wait for the
            // server, which stays silent in the first round.
            ws.reset();
        }
        // A few frames give a stray notice the chance to show itself before the flag is checked.
        Frames(3);
        EXPECT_FALSE(called);
        if (open) {
            std::optional<ConnectionId> id = m_Backend.WaitForWebSocket(before + 1);
            ASSERT_TRUE(id);
            EXPECT_TRUE(m_Backend.WaitForWebSocketClose(*id));  // dropped: 1006 on the server
        }
    }
}

TEST_F(WebSocketTest, AHandlerMayDestroyItsClientMidDrain) {
    auto ws = std::make_unique<WebSocket>(m_Backend.WebSocketUrl("/"));
    std::vector<std::string> seen;
    // Destroys the client from inside its own drain. The handler touches nothing after the reset,
    // and the drain must then stop without using the client again.
    ws->OnMessage += [&](const WebSocketMessage& m) {
        seen.push_back(m.data);
        if (m.data == "stop") ws.reset();
    };
    ConnectAndOpen(*ws);
    std::optional<ConnectionId> id = m_Backend.WaitForWebSocket(1);
    ASSERT_TRUE(id);
    for (const char* text : {"a", "stop", "b"}) m_Backend.SendText(*id, text);
    // Three, not four: ConnectAndOpen has already drained the open notice. All three must be
    // queued so that "b" is still waiting when the client goes.
    ASSERT_TRUE(StepWithoutDraining([&] { return ws->QueuedCount() == 3; }));
    ws->DispatchMessageQueue();
    EXPECT_FALSE(ws);
    // "b" was in the same drain behind "stop" and is dropped along with the client.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "stop"}));
}

// A component owning its client, as the game's channel does.
class SocketHolder : public engine::Behaviour {
public:
    // Owned by the component, so tearing down the engine destroys the client too, which is what
    // the shutdown test relies on.
    std::unique_ptr<WebSocket> m_Socket;
    int m_Notices = 0;

protected:
    // Every frame: the game drains its client once per frame.
    void Update() override {
        if (m_Socket) m_Socket->DispatchMessageQueue();
    }
};

// Uses no fixture because it creates and destroys its own engine; the server lives outside the
// loop and outlasts both engines.
TEST(WebSocketEngineShutdown, DestroyingTheEngineWhileConnectingOrOpenJoinsTheThread) {
    LocalBackend backend;
    backend.Start();
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "connecting");
        backend.SetFault(open ? localbackend::Fault::None : localbackend::Fault::HoldConnection);
        std::size_t before = backend.WebSocketConnections().size();
        auto eng = std::make_unique<engine::Engine>();
        eng->Scenes().RegisterScene("Net", [&](engine::Scene& scene) {
            auto& holder = scene.CreateGameObject("Socket").AddComponent<SocketHolder>();
            holder.m_Socket = std::make_unique<WebSocket>(backend.WebSocketUrl("/"));
            // The handler keeps a reference to the component that owns the socket. It runs from
            // that component's Update, so the component still exists when it is called.
            holder.m_Socket->OnOpen += [&holder] { ++holder.m_Notices; };
            holder.m_Socket->Connect();
        });
        eng->Scenes().LoadScene("Net");
        // One step is enough to have the scene running with its client; the rest of the round
        // happens without another frame.
        eng->Step(1.0f / 60);
        if (open) {
            std::optional<ConnectionId> id = backend.WaitForWebSocket(before + 1);
            ASSERT_TRUE(id);
            // No step follows, so the text is not drained before the engine goes.
            backend.SendText(*id, "undrained");
        }
        // Destroys the scene, the component and then the client; the reset must return even though
        // the handshake may still be pending.
        eng.reset();
        if (open) {
            // The same connection number gives the same id again; its close on the server shows
            // that the socket really ended with the engine.
            EXPECT_TRUE(backend.WaitForWebSocketClose(*backend.WaitForWebSocket(before + 1)));
        }
    }
}

// ---- URLs

TEST(WebSocketUrlTest, ParsesTheSchemesHostsPortsAndTargets) {
    struct Case {
        const char* text;
        bool ok;
        bool secure;
        const char* host;
        int port;
        const char* target;
        const char* hostHeader;
    };
    // The accepted URLs pin the rules down: the scheme ignores case, the fragment is cut, percent
    // escapes stay as written, and a missing path becomes "/", so "?x=1" turns into "/?x=1". The
    // Host header drops the default port (wss with 443 gives "host") and keeps others. An IPv6
    // host loses its brackets, and the header puts them back. The refused ones cover a foreign or
    // missing scheme, an empty host, ports outside 1 to 65535 or not numeric, user info, an open
    // bracket and a space.
    const Case cases[] = {
        {"ws://example.com", true, false, "example.com", 80, "/", "example.com"},
        {"WSS://example.com/rooms/7?token=a%20b#top", true, true, "example.com", 443, "/rooms/7?token=a%20b",
         "example.com"},
        {"ws://127.0.0.1:8080?x=1", true, false, "127.0.0.1", 8080, "/?x=1", "127.0.0.1:8080"},
        {"wss://[::1]:9443/ws", true, true, "::1", 9443, "/ws", "[::1]:9443"},
        {"wss://host:443/", true, true, "host", 443, "/", "host"},
        {"http://example.com/", false, false, "", 0, "", ""},
        {"example.com", false, false, "", 0, "", ""},
        {"ws://:80/", false, false, "", 0, "", ""},
        {"ws://host:0/", false, false, "", 0, "", ""},
        {"ws://host:65536/", false, false, "", 0, "", ""},
        {"ws://host:/", false, false, "", 0, "", ""},
        {"ws://host:8x/", false, false, "", 0, "", ""},
        {"ws://user@host/", false, false, "", 0, "", ""},
        {"ws://[::1/", false, false, "", 0, "", ""},
        {"ws://host/a b", false, false, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::WebSocketUrl url;
        std::string error;
        ASSERT_EQ(engine::WebSocketUrl::Parse(c.text, url, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("bad WebSocket URL"), std::string::npos);
            // After a refusal the remaining fields of the case are fillers, so they are not
            // compared.
            continue;
        }
        EXPECT_EQ(url.secure, c.secure);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.target, c.target);
        EXPECT_EQ(url.HostHeader(), c.hostHeader);
    }
}

// ---- Hostile servers

// A server that breaks the protocol and then holds the connection open: the client fails at once with the
// real cause, over ws:// and wss:// alike, without waiting for the peer to close.
TEST_F(WebSocketTlsTest, AFrameHeaderPastTheLimitOrATextFrameThatIsNotUtf8FailsAtOnceWithItsCause) {
    StartHttps(TestCertificates::Shared().Server());
    // A second server for the ws cases, since StartHttps has stopped the fixture's plain one.
    LocalBackend plain;
    plain.Start();
    struct Case {
        WebSocketFault fault;
        bool secure;
        const char* message;
    };
    // Each fault runs over both transports, because the message has to be the same with and
    // without TLS in between.
    const Case cases[] = {
        {WebSocketFault::OversizedFrame, false, "larger than the limit of 1024 bytes"},
        {WebSocketFault::OversizedFrame, true, "larger than the limit of 1024 bytes"},
        {WebSocketFault::InvalidUtf8Frame, false, "a text frame that is not UTF-8"},
        {WebSocketFault::InvalidUtf8Frame, true, "a text frame that is not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(localbackend::WebSocketFaultName(c.fault)) + (c.secure ? " wss" : " ws"));
        LocalBackend& server = c.secure ? *m_Secure : plain;
        server.ScriptWebSocketFault("/broken", c.fault);
        WebSocketSettings settings;  // the default handshake time-out of 10 s
        settings.maxMessageBytes = 1024;
        settings.extraCaPem = TestCertificates::Shared().CaPem();
        WebSocket ws(c.secure ? server.SecureWebSocketUrl("/broken") : server.WebSocketUrl("/broken"), settings);
        Recorder rec(ws);
        auto start = std::chrono::steady_clock::now();
        ws.Connect();
        ASSERT_TRUE(PumpUntilClosed(ws));
        // Two seconds is far below the 10 s handshake time-out, so a client that waited for the
        // peer's part of the close would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        ASSERT_TRUE(rec.error);
        EXPECT_NE(rec.error->find(c.message), std::string::npos) << *rec.error;
        EXPECT_EQ(rec.notices.back(), "close:1006");
    }
}

TEST_F(WebSocketTest, AnInboxNobodyDrainsIsClosedWith1009AtItsCapAndWhatCameBeforeIsDelivered) {
    WebSocketSettings settings;
    // 64 * 1024 = 65536 bytes, while the loop below sends 200 * 1000 = 200000, so the cap is
    // certain to be passed.
    settings.maxInboxBytes = 64 * 1024;
    WebSocket ws(m_Backend.WebSocketUrl("/push"), settings);
    Recorder rec(ws);
    ConnectAndOpen(ws);
    std::optional<ConnectionId> id = m_Backend.WaitForWebSocket(1);
    ASSERT_TRUE(id);
    const std::string frame(1000, 'm');
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(m_Backend.SendText(*id, frame));
    // A match in progress: frames run, nobody drains.
    ASSERT_TRUE(StepWithoutDraining([&] {
        auto info = m_Backend.WebSocketConnection(*id);
        // Checks the server's view, because the client's own state does not move without a drain.
        return info && !info->open;
    }));
    // The client sends its own code to the server as the reason for the close; its local handlers
    // get 1006 instead, as checked at the end.
    EXPECT_EQ(m_Backend.WebSocketConnection(*id)->closeCode, WebSocketCloseCode::TooBig);
    ASSERT_TRUE(PumpUntilClosed(ws));
    std::size_t delivered = rec.Messages().size();
    EXPECT_GT(delivered, 40u);
    // 65 messages of 1000 bytes come to 65000 and fit under 65536, a 66th would not. The lower
    // bound is looser and leaves the exact count open.
    EXPECT_LT(delivered, 66u);
    ASSERT_TRUE(rec.error);
    EXPECT_NE(rec.error->find("more than 65536 bytes from " + ws.Url() + " waited for a drain"), std::string::npos)
        << *rec.error;
    EXPECT_EQ(rec.notices.back(), "close:1006");
}

TEST_F(WebSocketTest, LargeAndSmallMessagesArriveWholeAndInOrder) {
    WebSocket ws(m_Backend.WebSocketUrl("/push"));
    std::vector<std::string> got;
    ws.OnMessage += [&](const WebSocketMessage& m) { got.push_back(m.data); };
    ConnectAndOpen(ws);
    std::optional<ConnectionId> id = m_Backend.WaitForWebSocket(1);
    ASSERT_TRUE(id);
    // The large texts exceed 65535 bytes, the most a 16-bit frame length can express, and the
    // small ones between them would expose lost or leftover bytes.
    const std::vector<std::string> sent = {"small", std::string(200000, 'L'), "after", std::string(70000, 'M')};
    for (const std::string& text : sent) ASSERT_TRUE(m_Backend.SendText(*id, text));
    // All the messages are waiting before the drain starts, so order and content are checked on a
    // queue that holds both sizes at once.
    ASSERT_TRUE(StepWithoutDraining([&] { return ws.QueuedCount() >= sent.size(); }));
    ASSERT_TRUE(Pump(ws, [&] { return got.size() == sent.size(); }));
    EXPECT_EQ(got, sent);
}

}  // namespace
}  // namespace nettest
