/*
 * Ties each test's engine to a stateful local backend and points the REST client's process-wide
 * settings at it, undoing them in TearDown. SignInGuest sets the session cookie that OnlyRequest
 * later expects on the recorded request. UntilIo moves the engine forward while the real sockets
 * do their work, and the header's Await is built on it.
 */
#include "support/BackendFixture.hpp"

#include <chrono>
#include <thread>

#include "backend/APIRequest.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/net/HttpSettings.hpp"
#include "heroes/ItemNames.hpp"

namespace testsupport {

namespace {
localbackend::BackendOptions Stateful() {
    localbackend::BackendOptions options;
    options.mode = localbackend::BackendMode::Stateful;
    return options;
}
}  // namespace

BackendFixture::BackendFixture() : backend(Stateful()) {}

void BackendFixture::SetUp() {
    EngineFixture::SetUp();
    engine::HttpSettings::Reset();
    backend.Start();
    state = backend.State();
    zk::ZentrikEnvironment::Use({backend.BaseUrl(), backend.WebSocketUrl(), "", ""});
}

void BackendFixture::TearDown() {
    EngineFixture::TearDown();
    engine::HttpSettings::Reset();
    // The REST client's class-wide listeners and cookie: a test's callbacks (which capture its locals) must
    // not outlive it.
    zk::APIRequest::Dispose();
    zk::APIRequest::OnInvalidSession.Clear();
    zk::APIRequest::m_Cookie.clear();
}

std::string BackendFixture::SignInGuest() {
    // Signs up directly on the state, not over HTTP, so the sign-in adds nothing to the requests
    // OnlyRequest counts.
    localbackend::SignInResult signedIn = state->SignUpGuest();
    EXPECT_TRUE(signedIn);
    session = signedIn.tokens.session;
    zk::APIRequest::m_Cookie = "session=" + session;
    return signedIn.tokens.userId;
}

std::vector<localbackend::Request> BackendFixture::GameRequests() const {
    std::vector<localbackend::Request> out;
    for (const localbackend::Request& request : backend.Requests())
        if (request.path != "/register-event") out.push_back(request);
    return out;
}

localbackend::Request BackendFixture::OnlyRequest(const std::string& method, const std::string& path) const {
    std::vector<localbackend::Request> sent = GameRequests();
    // These checks don't stop the test: with several requests the first is still checked and
    // returned, with none an empty Request is.
    EXPECT_EQ(sent.size(), 1u);
    if (sent.empty()) return {};
    EXPECT_EQ(sent.front().method, method);
    EXPECT_EQ(sent.front().path, path);
    EXPECT_EQ(sent.front().Cookie("session"), session);
    return sent.front();
}

engine::Scene& BackendFixture::LoadCatalogueScene() {
    return LoadScene("Boot", [](engine::Scene& boot) {
        boot.CreateGameObject("ItemNames").AddComponent<zk::Zentrik::ItemNames>();
    });
}

// The condition is tested before each frame, so one that already holds costs no step. With the
// pauses, the default 5000 frames last at least 5 seconds of real time.
bool BackendFixture::UntilIo(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Engine().Step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more look, since the last step may have made the condition true.
    return pred();
}

}  // namespace testsupport
