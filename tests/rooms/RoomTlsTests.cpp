// Encrypted room connections: any address but a loopback literal is reached over wss:// with the certificate
// and the host name checked; the room server serves TLS on a second listener.
#include <gtest/gtest.h>

#include "RoomTestSupport.hpp"
#include "engine/net/WebSocket.hpp"
#include "localbackend/TestCertificates.hpp"

using namespace roomtest;

TEST(RoomTls, OnlyLoopbackLiteralsStayPlain) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1", "ws://127.0.0.1:5055/rooms"},
        {"127.20.3.4", "ws://127.20.3.4:5055/rooms"},
        {"::1", "ws://[::1]:5055/rooms"},
        {"localhost", "wss://localhost:5055/rooms"},  // a name can resolve anywhere
        {"10.0.0.7", "wss://10.0.0.7:5055/rooms"},
        {"128.0.0.1", "wss://128.0.0.1:5055/rooms"},
        {"2001:db8::1", "wss://[2001:db8::1]:5055/rooms"},
        {"rooms.example.org", "wss://rooms.example.org:5055/rooms"},
    };
    for (const auto& [address, url] : cases) EXPECT_EQ(RoomServiceUrl(address, 5055), url) << address;
}

TEST(RoomTls, TheClientChecksTheServersCertificate) {
    const localbackend::TestCertificates& certificates = localbackend::TestCertificates::Shared();
    engine::WebSocketSettings trusted = engine::WebSocket::DefaultSettings();
    trusted.extraCaPem = certificates.CaPem();
    // The test CA is added to a copy of the current defaults. They must be in place before the
    // first client connects, as TestClient is given no settings of its own; otherwise even the
    // valid certificate would have no known issuer.
    engine::WebSocket::SetDefaultSettings(trusted);
    struct Case {
        const char* what;
        localbackend::ServerCertificate certificate;
        bool connects;
    };
    const Case cases[] = {
        {"valid for localhost", certificates.Server(), true},
        {"for another host", certificates.WrongHost(), false},
        {"self-signed", certificates.SelfSigned(), false},
        {"expired", certificates.Expired(), false},
    };
    for (const Case& k : cases) {
        RoomFixture::Options options;
        options.tls = k.certificate;
        RoomFixture f(std::move(options));
        ASSERT_NE(f.Server().TlsPort(), 0) << k.what;
        TestClient c;
        c.client.ConnectToMaster("localhost", f.Server().TlsPort(), "2.4.3", TestAuth("ann"));
        // Waiting for either outcome lets a refused certificate end the pump at once instead of
        // running into its 20 s limit.
        ASSERT_TRUE(f.Pump({&c}, [&] { return c.client.IsConnectedAndReady() || !c.disconnects.empty(); })) << k.what;
        EXPECT_EQ(c.client.IsConnectedAndReady(), k.connects) << k.what;
        if (!k.connects) {
            EXPECT_EQ(c.disconnects, std::vector<DisconnectCause>{DisconnectCause::ExceptionOnConnect}) << k.what;
            EXPECT_EQ(f.Server().ConnectionCount(), 0u) << k.what;
            continue;
        }
        // A whole room over it, and the plain listener beside it for a loopback address.
        c.client.CreateRoom("r", {});
        ASSERT_TRUE(f.Pump({&c}, [&] { return c.client.InRoom(); }));
        TestClient plain;
        ASSERT_TRUE(f.Join(plain, "bob", "r"));
        c.client.RaiseEvent(3, RoomValue{"over tls"});
        ASSERT_TRUE(f.Pump({&c, &plain}, [&] { return plain.EventCodes() == std::vector<int>{3}; }));
    }
}
