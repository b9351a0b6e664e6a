#pragma once
// The "MapPasser" scene's controller: counts the players who reached the passing scene, lets the master client
// draw the mode's map and load it for the whole room (the others follow the synced level), preloads every
// player's character template, reports who has loaded the map with remote calls, drives the four-segment
// loading bar (0-0.3 arrivals, 0.3-0.55 the level load, 0.55-0.75 characters entered, 0.75-1 players on the
// map) and unloads the passing scene once the room server reports all players ready (106).
// Main thread only.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/records/Character.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/assets/SceneInstance.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"
#include "match/NetworkEventHandler.hpp"

namespace engine {
class Scene;
}

namespace zk {

class SceneLoader;
class LoadingBarController;
class CharacterManager;

class NetworkMapPasserController : public Core {
public:
    static constexpr const char* kSceneName = "MapPasser";
    static constexpr const char* kPlayerLoadSceneRpc = "PlayerLoadScene";
    static constexpr const char* kPlayerLoadMapRpc = "OnPlayerLoadMapRPC";
    static constexpr float kBackButtonDelay = 10.0f;

    // Designer-set.
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::Ref<engine::rooms::NetworkView> m_NetworkView;
    engine::Ref<engine::Text> m_MapNameText;
    engine::Ref<LoadingBarController> m_Slider;
    engine::Ref<engine::Slider> m_LoaderSlider;  // optional
    engine::Ref<engine::GameObject> m_BackButton;

    std::vector<engine::Ref<CharacterManager>> m_CharactersLoaded;
    std::size_t m_NoBotsLength = 0;
    std::vector<std::string> m_PlayersThatLoadedScene;
    engine::SceneInstance m_SceneInstance;
    bool m_AllPlayersLoadedScenePasser = false;
    bool m_AllPlayersEntered = false;
    bool m_AllResourcesLoaded = false;
    float m_PercentageCharactersLoadScene = 0.0f;
    float m_PercentageCharactersEntered = 0.0f;
    float m_PercentageCharactersLoadMap = 0.0f;
    double m_Waiting = 0.0;
    bool m_BackButtonSetted = false;
    std::string m_LoadingText = "Loading...";
    std::string m_ThisIsTakingToLongText = "This is taking too long...";

    // Filled from the character-entered notice; cleared when a controller is destroyed.
    static inline std::map<std::string, CharacterPtr> m_CharacterInstantiated;
    static inline std::map<std::string, engine::Ref<engine::GameObject>> m_CharacterObjects;

    // Which map of `count` the master draws; empty: uniformly at random (tests set it).
    static inline std::function<std::size_t(std::size_t count)> s_MapDraw;

    // The passing scene has loaded: counts the local player and tells the others.
    void Load();
    // Remote call: another player reached the passing scene.
    void PlayerLoadScene(const std::string& userId);
    // Remote call: another player has loaded the map.
    void OnPlayerLoadMapRPC(const std::string& userId);
    // Code 106: unloads the passing scene once every character entered and every template is preloaded.
    void OnAllPlayersReady(const engine::rooms::RoomArray& data);
    // Bus "OnPlayerEntered".
    void OnPlayerEntered(engine::GameObject* object, CharacterPtr character);
    // Bus "OnOtherPlayerLeftRoom".
    void OnOtherPlayerLeftRoom(engine::rooms::Player player);
    // The back button: leaves the room and returns to "Main".
    void Back();

    [[nodiscard]] bool PreloadStarted() const { return m_PreloadStarted; }
    // The template key of a character: "BotCharacter/SX/SX<skin>_<asset>" or "SmartCharacter/<skin>/<skin>_<asset>".
    static std::string TemplateKey(const std::string& asset, const std::string& skin, bool isBot);

protected:
    // When its object is first active: localised texts, the start time, scene sync on, an empty map label;
    // the master makes the room invisible in the lobby.
    void Awake() override;
    // Each time it is enabled: scene-loaded notices, code 106, the two bus events, the room callbacks.
    void OnEnable() override;
    // When disabled or destroyed: undoes OnEnable.
    void OnDisable() override;
    // When destroyed: clears the two class-wide maps and the arrivals.
    void OnDestroy() override;
    // Every frame: the loading bar.
    void Update() override;
    // The application quits during the pass.
    void OnApplicationQuit() override;

private:
    void AddPlayerLoaded(const std::string& userId);
    void NoteEntered(const std::string& userId, CharacterPtr character, engine::GameObject* object);
    void StartPreloadOnce();
    void RecountHumans();
    void OnSceneLoaded(engine::Scene& scene);
    void OnPlayerLeftRoom(const engine::rooms::Player& player);
    void OnMasterClientSwitched(const engine::rooms::Player& player);
    void ShowMapName(const std::string& name) const;

    engine::Routine Preload();
    engine::Routine MapLoad(std::string map);
    engine::Routine PreloadTemplate(std::string key);
    engine::Routine Unload();

    bool m_PreloadStarted = false;
    bool m_Loaded = false;
    bool m_Unloading = false;
    std::vector<std::string> m_PendingArrivals;  // arrivals of players whose character is not registered yet
    std::vector<std::string> m_MapNames;         // the mode's maps and their display names, once drawn
    std::vector<std::string> m_MapDisplayNames;
    engine::EventToken m_SceneLoadedToken = 0;
    engine::EventToken m_EnteredToken = 0;
    engine::EventToken m_LeftToken = 0;
    engine::EventToken m_RoomLeftToken = 0;
    engine::EventToken m_MasterToken = 0;
    engine::rooms::RoomClient* m_Client = nullptr;  // the client of the room callbacks while enabled
};

}  // namespace zk
