#pragma once
// The Loading scene's sign-in to the room service: connects the game's room client to the stored region's
// server ("server", ZentrikEnvironment's room port) with custom authentication ("api_version" "2",
// "session_token" the stored session, "version" the room service version) and completes once connected.
//
// Drops are retried: at most 5 per scene load (m_RetryCount), 3 s apart, each reported as
// "retry_on_connected"; then the notice "Unknown error: M01" and "Auth". A server that cannot be reached at
// all (an exception while connecting) is replaced by the fallback room server for the rest of this run
// (the stored choice stays), and that attempt counts like the others. A drop by the client's own request
// (leaving another address) connects again at once.
//
// The connection is wss:// with the certificate checked wherever the address is not a literal loopback one
// (engine::rooms::RoomServiceUrl), so the session token never crosses a network in the clear.
#include <optional>
#include <string>

#include "backend/LoadingScreen.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/Controller.hpp"

namespace zk {

class MultiplayerAuthenticatorService : public Service {
public:
    static constexpr int kRetries = 5;
    static constexpr float kRetryDelaySeconds = 3.0f;
    static constexpr int kSendRate = 25;
    static constexpr int kSerializationRate = 40;
    // The game version the room service is told (the character kit's version text).
    static constexpr const char* kGameVersion = "2.4.3";
    static constexpr const char* kFailureTitle = "Unknown error: M01";
    static constexpr const char* kFailureMessage =
        "Comprueba tu conexión a internet y vuelve a intentar. Check your internet connection.";

    // Designer-set.
    engine::Ref<LoadingBarController> m_LoadingBarController;
    // The fallback room server (a deployment setting).
    std::string m_FallackRegion;

    float m_CurrentProgress = 0;
    int m_RetryCount = kRetries;

    // The sign-in; every call returns the task of the one completion of this component.
    engine::Task<void> Execute(float progress);

    // The address the sign-in connects to now: the stored "server", or this run's fallback for it; none
    // when no "server" is stored.
    [[nodiscard]] static std::optional<std::string> ServerAddress();
    // Forgets this run's fallback (tests).
    static void ResetRunFallback() { s_RunFallback.reset(); }

protected:
    // When the object is first active: the completion is made.
    void Awake() override;
    // Each time it becomes enabled: listens to the room client (and starts the client's pump).
    void OnEnable() override;
    // Each time it is disabled: stops listening.
    void OnDisable() override;

private:
    struct RunFallback {
        std::string failedServer;  // the stored "server" that could not be reached
        std::string address;       // used in its place for the rest of the run
    };
    static inline std::optional<RunFallback> s_RunFallback;

    void Connect();
    void OnConnectedToMaster();
    void OnDisconnected(engine::rooms::DisconnectCause cause);
    void OnCustomAuthenticationFailed(const std::string& message);
    static engine::Routine Retry(engine::Ref<MultiplayerAuthenticatorService> self,
                                 engine::rooms::DisconnectCause cause);

    std::optional<engine::TaskCompletionSource<void>> m_Completion;
    engine::EventToken m_ConnectedToken = 0;
    engine::EventToken m_DisconnectedToken = 0;
    engine::EventToken m_AuthFailedToken = 0;
};

}  // namespace zk
