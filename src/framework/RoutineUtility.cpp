#include "framework/RoutineUtility.hpp"

#include <utility>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"

namespace zk {

engine::Ref<RoutineUtility> RoutineUtility::s_Instance;
bool RoutineUtility::s_Initialized = false;

RoutineUtility* RoutineUtility::Instance() {
    // A holder that is gone, being destroyed or switched off cannot run routines: make a new one.
    RoutineUtility* holder = s_Instance.Get();
    if (s_Initialized && holder && !holder->IsDestroying() && holder->IsActiveAndEnabled()) return holder;

    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) {
        engine::Log::Error("[routines] no engine is running; no holder for the routine");
        return nullptr;
    }
    // The scene objects made now belong to: the one being loaded while its objects wake, else the active one.
    engine::Scene* scene = engine->Scenes().SceneForNewObjects();
    if (!scene || !scene->IsLoaded()) {
        engine::Log::Error("[routines] no scene is active or waking; no holder for the routine");
        return nullptr;
    }
    s_Instance.Reset();
    s_Initialized = false;
    engine::GameObject& object = scene->CreateGameObject(kHolderName);
    auto& created = object.AddComponent<RoutineUtility>();
    // OnEnable has made it the holder already when its scene is live; record it in any case.
    s_Instance = &created;
    s_Initialized = true;
    return &created;
}

engine::RoutineId RoutineUtility::ExecuteRoutine(engine::Routine routine) {
    if (!routine.Valid()) {
        engine::Log::Error("[routines] ExecuteRoutine was given no routine");
        return 0;
    }
    RoutineUtility* holder = Instance();
    if (!holder) return 0;
    return holder->StartRoutine(std::move(routine));
}

void RoutineUtility::OnEnable() {
    if (!s_Instance) {
        s_Instance = this;
        s_Initialized = true;
    }
    WithdrawUnloadRegistration();
}

void RoutineUtility::OnDisable() {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine || m_UnloadToken != 0) return;
    // The holder is usually destroyed before the notice comes: the callback holds a weak handle and the
    // holder's id (ids are never reused), not the holder.
    auto token = std::make_shared<engine::EventToken>(0);
    engine::Ref<RoutineUtility> self(this);
    std::uint64_t id = InstanceId();
    *token =
        engine->Scenes().SceneUnloaded.Add([self, id, token](engine::Scene&) { OnSceneUnloaded(self, id, *token); });
    m_UnloadToken = *token;
}

void RoutineUtility::WithdrawUnloadRegistration() {
    if (m_UnloadToken == 0) return;
    if (engine::Engine* engine = engine::Engine::TryCurrent()) engine->Scenes().SceneUnloaded.Remove(m_UnloadToken);
    m_UnloadToken = 0;
}

void RoutineUtility::OnSceneUnloaded(const engine::Ref<RoutineUtility>& holder, std::uint64_t holderId,
                                     engine::EventToken token) {
    // Only the holder that registered is forgotten: a newer holder made meanwhile stays the holder.
    RoutineUtility* current = s_Instance.Get();
    if (!current || current->InstanceId() == holderId) {
        s_Instance.Reset();
        s_Initialized = false;
    }
    if (RoutineUtility* registered = holder.Get()) registered->m_UnloadToken = 0;
    if (engine::Engine* engine = engine::Engine::TryCurrent()) engine->Scenes().SceneUnloaded.Remove(token);
}

}  // namespace zk
