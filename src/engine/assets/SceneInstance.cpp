/*
 * Answers questions about one addressable scene load through a record that copies of an instance
 * share. The scene itself is looked up by handle in the running engine on each call rather than
 * kept as a pointer, so an unloaded scene yields nullptr.
 */
#include "engine/assets/SceneInstance.hpp"

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"

namespace engine {

const std::string& SceneInstance::Key() const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::string empty;
    return m_Record ? m_Record->key : empty;
}

Scene* SceneInstance::GetScene() const {
    if (!m_Record || m_Record->sceneHandle == 0) return nullptr;
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    for (Scene* scene : engine->Scenes().LoadedScenes())
        if (scene->Handle() == m_Record->sceneHandle) return scene;
    return nullptr;
}

bool SceneInstance::IsActivated() const { return m_Record && m_Record->activated; }

std::shared_ptr<AsyncOperation> SceneInstance::ActivateAsync() const {
    if (!m_Record || !m_Record->operation) {
        const std::string error = "cannot activate an empty scene instance";
        Log::Error("[assets] " + error);
        auto failed = std::make_shared<AsyncOperation>();
        failed->Fail(error);
        return failed;
    }
    m_Record->operation->SetAllowSceneActivation(true);
    return m_Record->operation;
}

std::shared_ptr<AsyncOperation> SceneInstance::Operation() const { return m_Record ? m_Record->operation : nullptr; }

}  // namespace engine
