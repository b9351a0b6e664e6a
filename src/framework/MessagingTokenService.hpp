#pragma once
// The push-messaging token: read from the analytics service when the component is created and posted to the
// backend with the stored UI language, through the scene's MessageTokenSaver use case.
#include <optional>
#include <string>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "profile/ProfileRepository.hpp"

namespace zk {

// Use case: posts the token and the language ("/profile/messaging-token").
class MessageTokenSaver : public Service {
public:
    // Designer-set.
    engine::Ref<ProfileRepository> m_ProfileRepository;

    // The repository's SaveMessagingToken; a saver without a repository fails (std::logic_error).
    engine::Task<void> Execute(std::optional<std::string> m_Token, std::optional<std::string> m_Language);
};

class MessagingTokenService : public Service {
public:
    // Designer-set.
    engine::Ref<DependencyInjector> m_DependencyInjector;

protected:
    // When the object is first active: starts the token's road (a task nobody awaits). A failure of any step
    // ends it as an exception line in the engine log (so it reaches the backend as a diagnostic event);
    // nothing is retried.
    void Awake() override;

private:
    static engine::FireAndForget SendToken(engine::Ref<MessagingTokenService> self);
};

// The messaging service's notices (token received, message received) are connected to nothing.
class PushController : public Core {
public:
    void OnTokenReceived(const std::string& /*token*/) {}
    void OnMessageReceived(const std::string& /*message*/) {}

protected:
    // Before the first update: nothing.
    void Start() override {}
};

}  // namespace zk
