/*
 * Signs the player out in a fixed order: the remembered sign-in goes first, then both connections,
 * and the scene change comes last, so that "Auth" opens after the old session has been dropped.
 */
#include "backend/LogoutService.hpp"

#include "backend/SessionStore.hpp"
#include "backend/WSClient.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

void LogoutService::Execute() {
    ForgetSignIn();
    engine::rooms::RoomClient& rooms = engine::rooms::RoomClient::Default();
    if (rooms.IsConnected()) rooms.Disconnect();
    WSClient::Close();
    if (SceneLoader* loader = m_SceneLoader.Get())
        loader->Load(kSignInScene);
    else
        engine::Log::Error("[session] LogoutService.m_SceneLoader is not set: \"Auth\" cannot be loaded");
}

void LogoutService::Quit() { engine::Application::Quit(); }

}  // namespace zk
