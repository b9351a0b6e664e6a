#pragma once
// The engine fixture with the stateful local backend on loopback and the client's endpoint settings pointed
// at it, for the tests of the REST client and its repositories. The engine runs on the virtual clock, the
// sockets are real: waiting on I/O steps frames with a short real pause between them.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Task.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/state/GameState.hpp"
#include "support/EngineFixture.hpp"

namespace testsupport {

class BackendFixture : public EngineFixture {
protected:
    BackendFixture();
    void SetUp() override;
    void TearDown() override;

    // A new guest account in the backend's state whose session is now the client's cookie (APIRequest's
    // m_Cookie); returns its user id. Its session token is left in `session`.
    std::string SignInGuest();

    // The requests the backend received for the game's endpoints, in order (the diagnostic posts left out).
    std::vector<localbackend::Request> GameRequests() const;
    // The one game request received (a test failure when there are more or none), checked to be `method` on
    // `path` with the client's session cookie.
    localbackend::Request OnlyRequest(const std::string& method, const std::string& path) const;

    // Loads the first scene, "Boot", with the live item-name catalogue the records' conversions need.
    engine::Scene& LoadCatalogueScene();

    // Steps frames, pausing 1 ms of real time between them, until pred holds; false when the budget ran out.
    bool UntilIo(const std::function<bool()>& pred, int maxFrames = 5000);

    // Steps until the task completes, then gives its value or rethrows its failure (a test failure when it
    // never completes).
    template <typename T>
    T Await(engine::Task<T>& task) {
        EXPECT_TRUE(UntilIo([&task] { return task.IsCompleted(); })) << "the task never completed";
        if constexpr (std::is_void_v<T>) {
            task.Result();
        } else {
            return task.Result();
        }
    }
    template <typename T>
    T Await(engine::Task<T>&& task) {
        return Await(task);
    }

    localbackend::LocalBackend backend;
    std::shared_ptr<localbackend::GameState> state;
    std::string session;
};

}  // namespace testsupport
