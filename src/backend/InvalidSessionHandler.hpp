#pragma once
// Reacts when the backend refuses the session of a signed-in request: APIRequest::OnInvalidSession (status
// 401 of an awaitable GET or POST outside "/auth/", so a refused sign-in never reaches it). It tells the
// player, renews the session once with the stored refresh token and loads "Loading" again, or, when that
// fails, forgets the stored login and loads "Auth".
//
// One instance per process (the first one made; a later one destroys its own object). It acts from its
// creation until "Loading" loads, and again from each load of "Main" until the next load of "Loading", on
// the first 401 of such a window only: the Loading scene sorts its own 401s. Main thread only.
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"

namespace zk {

class InvalidSessionHandler : public Service {
public:
    static constexpr const char* kLoadingScene = "Loading";
    static constexpr const char* kLobbyScene = "Main";
    static constexpr const char* kSignInScene = "Auth";

    static inline engine::Ref<InvalidSessionHandler> instance;

    // A 401 is being handled: the following ones are ignored.
    bool m_Handling = false;
    // 401s are acted upon at all.
    bool m_CanHandle = true;

protected:
    // When the object is first active: the first handler becomes the instance and survives scene changes,
    // a later one destroys its own object; the instance listens to the 401s and to the scene loads.
    void Awake() override;
    // When destroyed: stops listening.
    void OnDestroy() override;

private:
    void OnInvalidSession();
    void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
    static engine::FireAndForget Renew(engine::Ref<InvalidSessionHandler> self);

    engine::EventToken m_SessionToken = 0;
    engine::EventToken m_LoadedToken = 0;
};

}  // namespace zk
