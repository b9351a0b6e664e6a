/*
 * Turns engine log lines and the milestones of a new player into diagnostic posts sent through
 * ServerEventDispatcher. The log and scene-load subscriptions last from OnEnable to OnDisable, and
 * a zero token means not subscribed. Errors, asserts and exceptions are forwarded for any player,
 * while scene loads, quitting and destruction depend on IsNewPlayer. The profile is read from
 * SharedData at each event, so a profile stored later changes the answer from then on.
 */
#include "framework/ServerErrorRegister.hpp"

#include <memory>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"

namespace zk {

bool ServerErrorRegister::IsNewPlayer() {
    std::shared_ptr<Profile> profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    // A missing profile counts as new, so what happens before one is stored is reported too;
    // SCFPSCounter below needs a stored profile instead.
    return !profile || profile->IsNew();
}

std::string ServerErrorRegister::LogDescription(const std::string& scene, const std::string& condition,
                                                const std::string& stackTrace) {
    return "Scene:" + scene + ". Condition: " + condition + ". StackTrace: " + stackTrace + " ";
}

std::string ServerErrorRegister::ActiveSceneName() {
    engine::Engine* engine = engine::Engine::TryCurrent();
    engine::Scene* scene = engine ? engine->Scenes().GetActiveScene() : nullptr;
    // Without a scene the name is empty, and a description then starts "Scene:. Condition: ".
    return scene ? scene->Name() : std::string();
}

void ServerErrorRegister::Awake() { engine::DontDestroyOnLoad(GetGameObject()); }

void ServerErrorRegister::OnEnable() {
    // The zero check keeps a repeated call from subscribing twice, which would post each error
    // twice.
    if (m_LogToken == 0) m_LogToken = engine::Log::OnMessage.Add(this, &ServerErrorRegister::OnLogMessage);
    engine::Engine* engine = engine::Engine::TryCurrent();
    // With no current engine the token stays 0, so the next OnEnable tries again.
    if (engine && m_SceneToken == 0)
        m_SceneToken = engine->Scenes().SceneLoaded.Add(this, &ServerErrorRegister::OnSceneLoaded);
}

void ServerErrorRegister::OnDisable() {
    if (m_LogToken != 0) engine::Log::OnMessage.Remove(m_LogToken);
    m_LogToken = 0;
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (engine && m_SceneToken != 0) engine->Scenes().SceneLoaded.Remove(m_SceneToken);
    m_SceneToken = 0;
}

void ServerErrorRegister::OnLogMessage(const std::string& condition, const std::string& stackTrace,
                                       engine::LogType type) {
    const char* event = nullptr;
    switch (type) {
        case engine::LogType::Error:
            event = kErrorEvent;
            break;
        case engine::LogType::Assert:
            event = kAssertEvent;
            break;
        case engine::LogType::Exception:
            event = kExceptionEvent;
            break;
        case engine::LogType::Warning:
        case engine::LogType::Log:
            // Leaves before the stack capture below, so ordinary lines cost no trace and no post.
            return;
    }
    // What a diagnostic post logs while it starts is not reported again.
    if (ServerEventDispatcher::IsPosting()) return;
    // A trace captured here shows the path into this handler, which includes the code that logged
    // only if it is still on the call stack.
    const std::string trace = stackTrace.empty() ? engine::Log::CaptureStackTrace() : stackTrace;
    // On the forwarder itself, not the routine holder of the active scene: a line logged while no scene is
    // active (a hook failing during a scene change) is forwarded too.
    ServerEventDispatcher::SendOn(*this, event, LogDescription(ActiveSceneName(), condition, trace));
}

void ServerErrorRegister::OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode /*mode*/) {
    if (IsNewPlayer()) ServerEventDispatcher::Send(kSceneLoadedEvent, "Scene:" + scene.Name() + ".");
}

void ServerErrorRegister::OnApplicationQuit() {
    if (IsNewPlayer()) ServerEventDispatcher::Send(kQuitEvent, "Scene:" + ActiveSceneName());
}

void ServerErrorRegister::OnDestroy() {
    // OnDisable has already run, so the log line written below does not come back through
    // OnLogMessage.
    if (!IsNewPlayer()) return;
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine || !engine->Scenes().GetActiveScene()) {
        // The engine is going down with the game: nothing could carry the post any more.
        engine::Log::Info(std::string("[diagnostics] '") + kDestroyEvent + "' is not sent: no scene is left");
        return;
    }
    ServerEventDispatcher::Send(kDestroyEvent, "Scene:" + ActiveSceneName());
}

void SCFPSCounter::OnApplicationQuit() {
    std::shared_ptr<Profile> profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    // The id is passed explicitly; the dispatcher falls back to the stored one only if it is
    // empty.
    if (profile && profile->IsNew()) ServerEventDispatcher::Send(kQuitEvent, kQuitDescription, profile->UserId());
}

}  // namespace zk
