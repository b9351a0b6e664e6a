#pragma once
// The match controller of the waiting map and of every map scene: reacts to the match's scene changes
// (the loader and passing scenes unloading, its own scene loading), reports the client ready (152) and
// operative (157), reveals the HUD, and handles StartMatch (103), MatchEnding (119), MatchEnded (107) and
// CloseRoom (116): the end countdown, the result feedback and the post-game scene "MVP".
// Raises "OnGameInitialized"() and "OnEndingMatch"(bool) on the global bus. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/render/Camera.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace zk {

class SceneLoader;
class MatchEndingCountdown;
class Profile;

class NetworkGame : public Core {
public:
    static constexpr const char* kPostGameScene = "MVP";
    static constexpr const char* kMainScene = "Main";
    static constexpr float kFeedbackDelay = 1.0f;
    static constexpr float kPostGameDelay = 6.0f;

    // Designer-set.
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::Ref<engine::GameObject> m_ShowMap;
    bool m_Positional = false;
    bool m_MatchMaking = false;
    engine::Ref<engine::Camera> m_MainCamera;
    engine::Ref<engine::Canvas> m_InputCanvas;
    engine::Ref<engine::Canvas> m_WeaponsInputCanvas;
    engine::Ref<engine::CanvasGroup> m_InputCanvasGroup;
    engine::Ref<engine::CanvasGroup> m_WeaponsInputCanvasGroup;
    engine::Ref<engine::CanvasGroup> m_MainCanvasGroup;
    engine::Ref<engine::Canvas> m_MainCanvas;
    std::vector<engine::Ref<engine::Canvas>> m_DisabledCanvases;
    std::vector<engine::Ref<engine::CanvasGroup>> m_DisabledCanvasesGroup;
    engine::Ref<MatchEndingCountdown> m_MatchEndingCountdown;

    std::shared_ptr<Profile> m_Profile;
    bool m_IsNetworkLoaded = false;

    // Reveals the match and reports this client operative.
    virtual void Initialize();
    // Loads "MVP".
    void LoadPostGame();
    // A new player in the practice room (the stored profile is read when not yet).
    bool IsNew();

    // Room events.
    void OnStartMatch(const engine::rooms::RoomArray& data);
    void OnMatchEnding(const engine::rooms::RoomArray& data);
    void OnMatchEnded(const engine::rooms::RoomArray& data);
    void OnCloseRoom(const engine::rooms::RoomArray& data);

protected:
    // When its object is first active: the lobby-return bus events and the four room events.
    void Awake() override;
    // Before its first update: reads the stored profile.
    void Start() override;
    // Each time it is enabled: the scene-loaded and scene-unloaded notices.
    void OnEnable() override;
    // When disabled: stops listening to the scene notices.
    void OnDisable() override;
    // When destroyed: undoes Awake.
    void OnDestroy() override;
    // The application quits: leaves the room service.
    void OnApplicationQuit() override;

    void SendOperative();

private:
    void OnSceneLoaded(engine::Scene& scene);
    void OnSceneUnloaded(engine::Scene& scene);
    // "OnJoinRoomFailed", "OnReconnectError": back to "Main".
    void BackToLobby();
    void OnLeftedRoom();

    static engine::Routine WaitForPlayersThenPass(engine::Ref<NetworkGame> self, engine::Ref<SceneLoader> loader,
                                                  bool networkLoaded);
    static engine::Routine ShowResult(std::int32_t position, bool positional);

    engine::EventToken m_JoinFailedToken = 0;
    engine::EventToken m_ReconnectErrorToken = 0;
    engine::EventToken m_LeftToken = 0;
    engine::EventToken m_SceneLoadedToken = 0;
    engine::EventToken m_SceneUnloadedToken = 0;
};

// The airborne start's controller: reveals without alpha changes, the in-match flag or "OnGameInitialized".
class NetworkAirGame : public NetworkGame {
public:
    // Designer-set: the character kit's camera controller, disabled at the reveal.
    engine::Ref<engine::kit::CameraController> m_CameraController;

    void Initialize() override;
};

}  // namespace zk
