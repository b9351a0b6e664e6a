/*
 * Turns a refused session into one renewal attempt and a scene change. Awake() subscribes the
 * surviving instance to the 401 event and to scene loads; those loads open and close the window
 * through m_CanHandle and m_Handling, and within it OnInvalidSession() starts Renew(). If the
 * handler still exists after the await, Renew() leads to "Loading" on success and to "Auth" on
 * failure.
 */
#include "backend/InvalidSessionHandler.hpp"

#include <exception>
#include <memory>

#include "backend/APIRequest.hpp"
#include "backend/AuthenticationRepository.hpp"
#include "backend/HttpException.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/SessionStore.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SingleInstance.hpp"

namespace zk {

void InvalidSessionHandler::Awake() {
    // A duplicate leaves before subscribing, so its tokens stay 0 and its OnDestroy() removes
    // nothing.
    if (!KeepFirstInstance(instance, *this)) return;
    m_SessionToken = APIRequest::OnInvalidSession.Add(this, &InvalidSessionHandler::OnInvalidSession);
    m_LoadedToken = engine::Scenes().SceneLoaded.Add(this, &InvalidSessionHandler::OnSceneLoaded);
}

void InvalidSessionHandler::OnDestroy() {
    if (m_SessionToken != 0) APIRequest::OnInvalidSession.Remove(m_SessionToken);
    if (m_LoadedToken != 0) engine::Scenes().SceneLoaded.Remove(m_LoadedToken);
    m_SessionToken = m_LoadedToken = 0;
}

void InvalidSessionHandler::OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode) {
    if (scene.Name() == kLoadingScene) {
        m_Handling = false;
        m_CanHandle = false;
    } else if (scene.Name() == kLobbyScene) {
        m_Handling = false;
        m_CanHandle = true;
    }
}

void InvalidSessionHandler::OnInvalidSession() {
    if (!m_CanHandle || m_Handling) return;
    NotificationBridge::Instance().SendTranslate("session_expired_notification_title",
                                                 "session_expired_notification_body");
    // Set before the renewal starts, so further 401s arriving during the await are dropped.
    // Renew() does not clear it; the next load of "Loading" or "Main" does.
    m_Handling = true;
    Renew(engine::Ref<InvalidSessionHandler>(this));
}

engine::FireAndForget InvalidSessionHandler::Renew(engine::Ref<InvalidSessionHandler> self) {
    DependencyInjector* injector = DependencyInjector::FindFirstActive();
    // Without an injector there is no refresher to ask; the stored login is kept, unlike after a
    // failed renewal.
    if (!injector) {
        engine::Log::Warning("[session] no injector to renew the session with: \"Loading\" meets it");
        engine::Scenes().LoadScene(kLoadingScene);
        co_return;
    }
    bool renewed = false;
    try {
        SessionRefresher& refresher = injector->Require<SessionRefresher>();
        engine::Task<std::shared_ptr<Session>> pending =
            refresher.Execute(Core::GetStoredValue<std::string>(PreferenceKeys::RefreshToken));
        std::shared_ptr<Session> session = co_await pending;
        // Thrown so that an answer without a session takes the same path as a failed request.
        if (!session) throw MalformedAnswer("[session] the renewal answer carried no session");
        KeepSession(*session);
        renewed = true;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[session] the session could not be renewed: ") + e.what());
    }
    if (!self) co_return;
    if (renewed) {
        engine::Scenes().LoadScene(kLoadingScene);
        co_return;
    }
    // Deleted before "Auth" loads, because the automatic sign-in there starts from the remember
    // flags and would try the same refresh token again.
    DeleteStoredValues({PreferenceKeys::RememberGoogle, PreferenceKeys::Remember, PreferenceKeys::Session,
                        PreferenceKeys::RefreshToken});
    engine::Scenes().LoadScene(kSignInScene);
}

}  // namespace zk
