/*
 * Runs the sign-in from the room client's events instead of one linear call. Execute hands out the
 * task of a completion and starts Connect; the callbacks subscribed in OnEnable then settle that
 * completion or lead back to Connect, at once after a requested disconnect and through the Retry
 * routine after other drops. The component therefore has to be enabled for an outcome to arrive.
 * The stored server, the fallback of this run and the retry count decide where the next attempt
 * goes and whether there is one.
 */
#include "backend/MultiplayerAuthenticatorService.hpp"

#include <exception>
#include <utility>

#include "backend/AutomaticSignIn.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/RegionChoice.hpp"
#include "backend/RoomServicePump.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "framework/Core.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/ServerEventDispatcher.hpp"

namespace zk {

using engine::rooms::DisconnectCause;
using engine::rooms::RoomClient;

namespace {

constexpr const char* kSignInScene = "Auth";

// Connect compares this text with the address the room client reports, so the "host:port" form has
// to match on both sides.
std::string Endpoint(const std::string& address) {
    return address + ":" + std::to_string(ZentrikEnvironment::roomServicePort());
}

}  // namespace

std::optional<std::string> MultiplayerAuthenticatorService::ServerAddress() {
    if (!Core::HasValue(PreferenceKeys::Server)) return std::nullopt;
    std::string stored = Core::GetStoredValue<std::string>(PreferenceKeys::Server);
    // The fallback is tied to the server that failed. With A failed and F as fallback, a stored A
    // yields F, while a stored B yields B, so choosing another region takes effect at once.
    if (s_RunFallback && s_RunFallback->failedServer == stored) return s_RunFallback->address;
    return stored;
}

void MultiplayerAuthenticatorService::Awake() { m_Completion.emplace(); }

void MultiplayerAuthenticatorService::OnEnable() {
    RoomServicePump::Ensure();
    RoomClient& rooms = RoomClient::Default();
    m_ConnectedToken = rooms.OnConnectedToMaster.Add(this, &MultiplayerAuthenticatorService::OnConnectedToMaster);
    m_DisconnectedToken = rooms.OnDisconnected.Add(this, &MultiplayerAuthenticatorService::OnDisconnected);
    m_AuthFailedToken =
        rooms.OnCustomAuthenticationFailed.Add(this, &MultiplayerAuthenticatorService::OnCustomAuthenticationFailed);
}

void MultiplayerAuthenticatorService::OnDisable() {
    RoomClient& rooms = RoomClient::Default();
    rooms.OnConnectedToMaster.Remove(m_ConnectedToken);
    rooms.OnDisconnected.Remove(m_DisconnectedToken);
    rooms.OnCustomAuthenticationFailed.Remove(m_AuthFailedToken);
    m_ConnectedToken = m_DisconnectedToken = m_AuthFailedToken = 0;
}

engine::Task<void> MultiplayerAuthenticatorService::Execute(float progress) {
    // An existing completion is kept, so repeated calls share one outcome.
    if (!m_Completion) m_Completion.emplace();
    m_CurrentProgress = progress;
    Connect();
    return m_Completion->Task();
}

void MultiplayerAuthenticatorService::Connect() {
    RoomClient& rooms = RoomClient::Default();
    const std::optional<std::string> address = ServerAddress();
    if (rooms.IsConnected()) {
        if (address && rooms.ServerAddress() == Endpoint(*address)) {
            // The client is already connected and ready, so no new connected event is to be
            // expected. The handler is called directly to settle the task.
            if (rooms.IsConnectedAndReady()) OnConnectedToMaster();
            return;  // still connecting there: its outcome settles the sign-in
        }
        // Another address: the drop by this request connects again.
        rooms.Disconnect();
        return;
    }
    if (!address) {
        // Without a stored server no connection is attempted, so the failure is put into the task
        // here, where the awaiting code receives it.
        m_Completion->TrySetException(std::make_exception_ptr(RegionNotSelected()));
        return;
    }
    engine::rooms::AuthValues auth;
    auth.AddAuthParameter("api_version", "2");
    auth.AddAuthParameter("session_token", Core::GetStoredValue<std::string>(PreferenceKeys::Session));
    auth.AddAuthParameter("version", ZentrikEnvironment::roomServiceVersion());
    if (LoadingBarController* bar = m_LoadingBarController.Get()) bar->OnProgress("Connecting...", m_CurrentProgress);
    if (!rooms.ConnectToMaster(*address, ZentrikEnvironment::roomServicePort(), kGameVersion, std::move(auth)))
        engine::Log::Warning("[loading] the room client refused to connect to " + Endpoint(*address));
}

void MultiplayerAuthenticatorService::OnConnectedToMaster() {
    RoomClient& rooms = RoomClient::Default();
    engine::Log::Info("[loading] Custom authentication response: user " + rooms.UserId() + ", region " +
                      rooms.Region());
    // Both rates are set before the completion is settled, so code resuming from the task finds
    // them in place.
    rooms.SetSendRate(kSendRate);
    rooms.SetSerializationRate(kSerializationRate);
    // The Try form matters because this handler can run again after a later reconnect, when the
    // outcome is already set.
    if (m_Completion) m_Completion->TrySetResult();
}

// Records the message and settles nothing; whether another attempt follows is decided in
// OnDisconnected.
void MultiplayerAuthenticatorService::OnCustomAuthenticationFailed(const std::string& message) {
    engine::Log::Warning("[loading] Debug message: " + message);
}

void MultiplayerAuthenticatorService::OnDisconnected(DisconnectCause cause) {
    engine::Log::Warning(std::string("[loading] the room service dropped the connection: ") +
                         engine::rooms::DisconnectCauseName(cause));
    if (cause == DisconnectCause::DisconnectByClientLogic) {
        Connect();
        return;
    }
    // Other causes keep the current address, and so does an empty fallback: the retry then goes to
    // the same server.
    if (cause == DisconnectCause::ExceptionOnConnect && !m_FallackRegion.empty()) {
        // The region's server cannot be reached: the fallback stands in for it in this run only.
        std::string stored = Core::GetStoredValue<std::string>(PreferenceKeys::Server);
        // Warns once per failed server. If the fallback itself cannot be reached, the stored
        // server is still the recorded one, so the same text is not logged again.
        if (!s_RunFallback || s_RunFallback->failedServer != stored)
            engine::Log::Warning("[loading] " + stored + " cannot be reached; " + m_FallackRegion +
                                 " stands in for it until the game restarts");
        s_RunFallback = RunFallback{std::move(stored), m_FallackRegion};
    }
    StartRoutine(Retry(engine::Ref<MultiplayerAuthenticatorService>(this), cause));
}

// Handles one drop and ends; the next drop starts a new run. Starting from 5, the reports read
// "Retry 5" down to "Retry 1", and the sixth drop finds 0 and gives up. The component is held by
// reference and tested after each wait in the retry branch, since the scene may have gone
// meanwhile.
engine::Routine MultiplayerAuthenticatorService::Retry(engine::Ref<MultiplayerAuthenticatorService> self,
                                                       DisconnectCause cause) {
    const std::string userId = Core::GetStoredValue<std::string>(PreferenceKeys::UserId);
    const std::string causeName = engine::rooms::DisconnectCauseName(cause);
    if (self->m_RetryCount > 0) {
        co_await engine::WaitSeconds{kRetryDelaySeconds};
        if (!self) co_return;
        const int before = self->m_RetryCount;
        engine::Routine post = ServerEventDispatcher::Dispatch(
            "retry_on_connected", "Retry " + std::to_string(before) + " out on connected with " + causeName, userId);
        co_await std::move(post);
        if (!self) co_return;
        // Lowered after the report and before Connect, so a further drop sees the new count.
        --self->m_RetryCount;
        self->Connect();
        co_return;
    }
    engine::Routine post =
        ServerEventDispatcher::Dispatch("retry_on_connected", "Retry out on connected with " + causeName, userId);
    // The report is awaited before the scene is left. No test of self follows, because the
    // remaining lines use statics and services and not the component.
    co_await std::move(post);
    NotificationBridge::Instance().Send(kFailureTitle, kFailureMessage);
    // Signing in again by itself would only come back here: the player asks for the next attempt.
    AutomaticSignIn::Hold();
    engine::Scenes().LoadScene(kSignInScene);
}

}  // namespace zk
