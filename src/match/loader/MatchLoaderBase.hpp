#pragma once
// What the three match loader forms share: the loading bar, the waiting map's additive load and its
// progress, the template and material preloads, the camera sensitivities, the characters recorded until the
// reveal, the reveal itself and the unload of the loader scene. Base is Core, or TeamCallbacks for the
// forms that hear the team pushes. Main thread only.
//
// The reveal on a client that is not the master client and has no expected count (no queue entry and no
// team match id): the loader follows the room server's announcements. Every character record the server
// sends with PlayerReceived (117) before the character exists is noted; once the local player's own
// character has entered and every noted character has entered too, the reveal starts. A character noted
// later (a late player, the bots) shows when it enters, after the loader has gone.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backend/LoadingScreen.hpp"
#include "backend/WebsocketCallbacks.hpp"
#include "characters/records/Character.hpp"
#include "engine/AsyncOperation.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/assets/AsyncOperationHandle.hpp"
#include "engine/assets/SceneInstance.hpp"
#include "engine/media/AudioListener.hpp"
#include "engine/render/Material.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/Core.hpp"
#include "framework/SceneLoader.hpp"
#include "match/MatchEntities.hpp"

namespace zk {

// The characters a loader has recorded since it started (process-wide, one set per loader form).
struct InstantiatedCharacters {
    std::map<std::string, CharacterPtr> m_CharacterInstantiated;
    std::map<std::string, engine::Ref<engine::GameObject>> m_ObjectInstantiated;
    // The values of m_ObjectInstantiated, rebuilt after every change; the reveal walks it.
    std::vector<engine::Ref<engine::GameObject>> m_ObjectsInstantiatedList;

    // Records the character unless its user id is known; false when it was.
    bool Record(const std::string& userId, const CharacterPtr& record, engine::GameObject* object);
    void Forget(const std::string& userId);
    void Clear();
    [[nodiscard]] std::size_t Count() const { return m_CharacterInstantiated.size(); }
    [[nodiscard]] bool Contains(const std::string& userId) const { return m_CharacterInstantiated.count(userId) != 0; }

private:
    void Rebuild();
};

template <typename Base>
class MatchLoaderBase : public Base {
public:
    static constexpr const char* kLoaderScene = "NetworkLoader";
    static constexpr const char* kWaitingMap = "MatchMaking";
    static constexpr const char* kBlankWaitingMap = "BlankMatchMaking";
    static constexpr const char* kLobbyScene = "Main";
    static constexpr const char* kLoadingText = "Loading";
    static constexpr const char* kWaitingForPlayersText = "Waiting for players...";
    static constexpr const char* kTeamMatchingText = "Team matching...(This may take a few seconds)";
    static constexpr const char* kMapFailedTitle = "Error";
    static constexpr const char* kMapFailedMessage = "The map could not be loaded";

    // Designer-set.
    engine::Ref<LoadingBarController> m_Slider;
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::Ref<engine::AudioListener> m_LoadingAudioListener;

    // Run-time.
    engine::SceneInstance m_SceneInstance;
    engine::AsyncOperationHandle<engine::SceneInstance> m_CurrentSceneAsyncOperation;
    std::shared_ptr<engine::AsyncOperation> m_CurrentAsyncOperation;
    bool m_AllResourcesLoaded = false;
    MatchQueuePtr m_MatchQueue;
    // The waiting map's load failed: the loader stops there.
    bool m_MapLoadFailed = false;

    // x + (y - x) * progress.
    static float MapPercent(float progress, float x, float y) { return x + (y - x) * progress; }
    // The key a character template is loaded and instantiated under.
    static std::string CharacterKey(const std::string& asset, const std::string& skin, bool isBot);
    // The local character's asset code and skin label from the stored army; "" asset when there is none.
    // formatted: the skin's "S" label (else the series text as stored).
    static std::pair<std::string, std::string> LocalCharacter(bool formatted);
    // The local player's user id (the room client's, else the stored one).
    static std::string LocalUserId();
    // A private room goes before the queue: the room found by its code (RoomController::PrivateRoomId) is
    // joined by name and forgotten, and a private room to open (RoomController::IsPrivate) is created, never
    // looked for by a random join. True when the room was entered so.
    static bool EnterPrivateRoom();
    // The room client as every loader wants it: driven by the frame loop, no automatic scene sync, a 2 s
    // disconnect time-out.
    static engine::rooms::RoomClient& PrepareRoomClient();

protected:
    // Each time it is enabled: listens to the room server's character announcements.
    void OnEnable() override;
    // Each time it is disabled: stops listening.
    void OnDisable() override;

    // The waiting map's progress on the bar, each frame (Update of the forms).
    void ShowMapProgress(const std::string& text);
    void Progress(const std::string& text, float value);
    void Progress(const std::string& text);

    // Additive load without activation, then the activation; the waiting map becomes the active scene. A
    // failed load leaves the active scene as it is, sets m_MapLoadFailed and calls OnMapLoadFailed.
    static engine::Routine LoadMap(engine::Ref<MatchLoaderBase> self, std::string map, bool keepForProgress);
    static engine::Routine UnloadMap(std::string map);
    // ok->value: false when the asset system reported an error (the preload stops there).
    struct Outcome {
        bool ok = true;
    };
    static engine::Routine LoadAssetAddressable(std::string asset, std::string skin, bool isBot, bool skipZero,
                                                std::shared_ptr<Outcome> outcome);
    static engine::Routine LoadAssetResources(std::string asset, std::string skin, bool isBot);
    static engine::Routine LoadMaterial(std::string materialName);
    static engine::Routine LoadSensitivityValues();
    // Makes each object active, one per frame.
    static engine::Routine RevealObjects(std::vector<engine::Ref<engine::GameObject>> objects);

    // The waiting map could not be loaded; by default the player is told and taken back to the lobby.
    virtual void OnMapLoadFailed();
    // Starts the reveal routine of the form; called at most once per loader through RequestReveal.
    virtual void StartUnload() = 0;
    void RequestReveal() {
        if (m_Unloading) return;
        m_Unloading = true;
        StartUnload();
    }
    // "OnJoinedRoom": the bar at 0.25 and the room's messages paused until the waiting map's networked game
    // resumes them; true when this client is to preload now. A client that created the room has begun on
    // "OnCreatedRoom" (raised just before); the first to join a room the backend opened is its master client
    // without having created it, and preloads here like any other joiner.
    bool JoinedRoom();
    // True the first time: the preload runs once, whichever of the two room notices comes first.
    bool PreloadOnce() { return !std::exchange(m_PreloadStarted, true); }
    // The part of "OnPlayerEntered" every form shares: a notice without a record is left out, and on the
    // master client the reveal starts with its own character. True when the notice is dealt with.
    bool EnteredOnMaster(const CharacterPtr& record);

    // The bus registrations of the form, withdrawn when it is disabled.
    std::vector<engine::EventToken> m_Tokens;
    bool m_Unloading = false;
    bool m_PreloadStarted = false;

    // The follow rule (see the top of this file): the local character has entered and every character the
    // room server announced is among the recorded ones.
    [[nodiscard]] bool AnnouncedAllEntered(const InstantiatedCharacters& records) const;
    // Forgets the announcement of a player who left.
    void ForgetAnnounced(const std::string& userId) { m_AnnouncedCharacters.erase(userId); }
    [[nodiscard]] const std::set<std::string>& AnnouncedCharacters() const { return m_AnnouncedCharacters; }

private:
    void OnRoomEvent(std::uint8_t code, const engine::rooms::RoomValue& data, int sender);

    std::set<std::string> m_AnnouncedCharacters;
    engine::EventToken m_RoomEventToken = 0;
};

extern template class MatchLoaderBase<Core>;
extern template class MatchLoaderBase<TeamCallbacks>;

}  // namespace zk
