#pragma once
// Forwards the engine's error, assert and exception log lines to the backend as diagnostic events, and
// follows new players (no stored profile, or one marked new) with events of their own: each scene load,
// quitting the game, and its own destruction. Process-wide: it survives scene changes; the first scene
// carries one (no single-instance check).
#include <string>

#include "engine/Event.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "framework/Core.hpp"

namespace zk {

class ServerErrorRegister : public Core {
public:
    // Event ids.
    static constexpr const char* kErrorEvent = "error_log_callback";
    static constexpr const char* kAssertEvent = "assert_log_callback";
    static constexpr const char* kExceptionEvent = "exception_log_callback";
    static constexpr const char* kSceneLoadedEvent = "scene_loaded_for_new_user";
    static constexpr const char* kQuitEvent = "user_new_or_null_closes_application";
    static constexpr const char* kDestroyEvent = "user_new_or_null_closes_application_destroy_version";

    // No stored "profile", or a stored one marked new.
    [[nodiscard]] static bool IsNewPlayer();
    // "Scene:" + scene + ". Condition: " + text + ". StackTrace: " + trace + " ".
    [[nodiscard]] static std::string LogDescription(const std::string& scene, const std::string& condition,
                                                    const std::string& stackTrace);

protected:
    // When the object is first active: moves it to the persistent scene.
    void Awake() override;
    // Each time it becomes enabled: listens to the engine log and to scene loads.
    void OnEnable() override;
    // When disabled, and before OnDestroy: stops listening to both.
    void OnDisable() override;
    // When the application quits: a new player's quit is reported.
    void OnApplicationQuit() override;
    // When destroyed: a new player's end of the forwarder is reported.
    void OnDestroy() override;

private:
    void OnLogMessage(const std::string& condition, const std::string& stackTrace, engine::LogType type);
    void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
    static std::string ActiveSceneName();

    engine::EventToken m_LogToken = 0;
    engine::EventToken m_SceneToken = 0;
};

// Reports a new player closing the game while the first step is still loading (the scene it sits in is
// scene content). Holds no state.
class SCFPSCounter : public Core {
public:
    static constexpr const char* kQuitEvent = "application_close_while_completing_first_step";
    static constexpr const char* kQuitDescription = "The user closes on GameCompoennts while loading scene.";

protected:
    // When the application quits: sends the event with the stored profile's user id when that profile
    // is marked new; nothing without a stored profile.
    void OnApplicationQuit() override;
};

}  // namespace zk
