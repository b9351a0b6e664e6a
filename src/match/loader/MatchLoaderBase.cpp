/*
 * Supplies the steps from which the loader forms build their sequence: entering a room, loading
 * the waiting map, filling the template and material caches, and deciding when the characters may
 * be shown. The long steps are static routines that hold a checked reference to the loader, or
 * none, because the loader can be destroyed while they wait for a frame. Room events heard between
 * OnEnable and OnDisable fill a set of announced user ids, which AnnouncedAllEntered compares with
 * the recorded characters. The forms call RequestReveal when their condition is met.
 */
#include "match/loader/MatchLoaderBase.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "backend/PreferenceKeys.hpp"
#include "backend/RoomServicePump.hpp"
#include "characters/SensitivityValuesManager.hpp"
#include "engine/Engine.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/assets/Resources.hpp"
#include "engine/rooms/LevelSync.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/ResourcesCache.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/Hero.hpp"
#include "heroes/HeroesArmy.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/flow/RoomController.hpp"

namespace zk {

// ---- InstantiatedCharacters ----

bool InstantiatedCharacters::Record(const std::string& userId, const CharacterPtr& record, engine::GameObject* object) {
    // The first record for a user id wins: a second notice changes neither map, and the caller
    // learns it from the false. Both maps are written together so they hold the same keys.
    if (Contains(userId)) return false;
    m_CharacterInstantiated.emplace(userId, record);
    m_ObjectInstantiated.emplace(userId, engine::Ref<engine::GameObject>(object));
    Rebuild();
    return true;
}

// An unknown id is harmless, since erasing a missing key does nothing.
void InstantiatedCharacters::Forget(const std::string& userId) {
    m_CharacterInstantiated.erase(userId);
    m_ObjectInstantiated.erase(userId);
    Rebuild();
}

void InstantiatedCharacters::Clear() {
    m_CharacterInstantiated.clear();
    m_ObjectInstantiated.clear();
    m_ObjectsInstantiatedList.clear();
}

void InstantiatedCharacters::Rebuild() {
    // The list follows the map's order, so the objects are sorted by user id and not by time of
    // entry.
    std::vector<engine::Ref<engine::GameObject>> list;
    list.reserve(m_ObjectInstantiated.size());
    for (const auto& [userId, object] : m_ObjectInstantiated) list.push_back(object);
    m_ObjectsInstantiatedList = std::move(list);
}

// ---- MatchLoaderBase ----

template <typename Base>
std::string MatchLoaderBase<Base>::CharacterKey(const std::string& asset, const std::string& skin, bool isBot) {
    // Asset "07" with skin "S2" gives "BotCharacter/SX/SXS2_07" for a bot and
    // "SmartCharacter/S2/S2_07" for a player. The bot folder is fixed, while the player folder
    // follows the skin.
    if (isBot) return "BotCharacter/SX/SX" + skin + "_" + asset;
    return "SmartCharacter/" + skin + "/" + skin + "_" + asset;
}

template <typename Base>
std::pair<std::string, std::string> MatchLoaderBase<Base>::LocalCharacter(bool formatted) {
    auto army = SharedData<Zentrik::HeroesArmy>::Instance().GetStored(SharedDataKeys::Army);
    if (!army || !army->Character()) {
        engine::Log::Error("[loader] no selected army is stored: the local character's template is not preloaded");
        // The empty asset code makes both template preloads return without loading, so the loader
        // carries on without the local template.
        return {"", "SX"};
    }
    const Zentrik::HeroPtr& hero = army->Character();
    std::string skin = "SX";
    // A hero without a skin keeps "SX". In the unformatted case a skin that has no series yields
    // an empty label instead.
    if (hero->HasSkin() && hero->Skin()) {
        if (formatted)
            skin = hero->Skin()->FormattedSerie();
        else
            skin = hero->Skin()->Serie().value_or("");
    }
    return {hero->Asset(), skin};
}

template <typename Base>
std::string MatchLoaderBase<Base>::LocalUserId() {
    const std::string& id = RoomController::Client().UserId();
    // Before the room client knows its id, the stored one stands in. The result is compared with
    // the ids in character records, so both sources have to name the same player.
    if (!id.empty()) return id;
    return Core::GetStoredValue<std::string>(PreferenceKeys::UserId);
}

template <typename Base>
engine::rooms::RoomClient& MatchLoaderBase<Base>::PrepareRoomClient() {
    RoomServicePump::Ensure();
    engine::rooms::RoomClient& client = RoomController::Client();
    // The loaders bring in their maps themselves through LoadMap, so the room client must not
    // change scenes on its own.
    client.Levels().SetAutomaticallySyncScene(false);
    client.SetDisconnectTimeout(std::chrono::milliseconds(2000));
    return client;
}

template <typename Base>
bool MatchLoaderBase<Base>::EnterPrivateRoom() {
    // Tested before the private flag: when both are set, the named room is joined and no new one
    // is created.
    if (!RoomController::PrivateRoomId.empty()) {
        // Used once: a later match of this run is not sent back to this room.
        const std::string roomId = std::exchange(RoomController::PrivateRoomId, std::string());
        engine::Log::Info("[loader] joining the private room " + roomId);
        RoomController::EnterRoom(roomId);
        return true;
    }
    if (RoomController::IsPrivate) {
        // A random join could land in someone else's private room: a private room is always created.
        RoomController::CreateRoom(*GameDataManager::RoomSettings());
        return true;
    }
    // False leaves the choice of room to the caller.
    return false;
}

template <typename Base>
void MatchLoaderBase<Base>::OnEnable() {
    // The token is kept because OnDisable needs it to remove exactly this listener.
    m_RoomEventToken = RoomController::Client().OnEvent.Add(this, &MatchLoaderBase::OnRoomEvent);
}

template <typename Base>
void MatchLoaderBase<Base>::OnDisable() {
    // The forms fill m_Tokens when enabled. Clearing the list after the withdrawal keeps a second
    // disable from unregistering the same tokens again.
    for (engine::EventToken token : m_Tokens) engine::EventBus::Unregister(token);
    m_Tokens.clear();
    RoomController::Client().OnEvent.Remove(m_RoomEventToken);
    m_RoomEventToken = 0;
}

template <typename Base>
bool MatchLoaderBase<Base>::JoinedRoom() {
    Progress(kLoadingText, 0.25f);
    engine::rooms::RoomClient& client = RoomController::Client();
    client.SetMessageQueueRunning(false);
    // The bar and the message pause apply even when the preload has already begun; only the answer
    // to the caller differs.
    return PreloadOnce();
}

template <typename Base>
bool MatchLoaderBase<Base>::EnteredOnMaster(const CharacterPtr& record) {
    // Answering true for a missing record lets the forms use the record without a further check
    // once they get false.
    if (!record) {
        engine::Log::Error("[loader] a character entered without its record; left out");
        return true;
    }
    if (!RoomController::Client().IsMasterClient()) return false;
    // On the master client the other players' characters count as dealt with too, so the form
    // returns before hiding or recording them. Just the local one triggers the reveal.
    if (record->UserId() == LocalUserId()) RequestReveal();
    return true;
}

template <typename Base>
void MatchLoaderBase<Base>::OnRoomEvent(std::uint8_t code, const engine::rooms::RoomValue& data, int sender) {
    if (code != ServerToClientCodes::PlayerReceived) return;
    // Only the room server's logic announces characters.
    if (sender != 0) return;
    const auto* payload = data.Get<engine::rooms::RoomArray>();
    if (!payload) {
        engine::Log::Error("[loader] a character announcement without a record is left out");
        return;
    }
    std::optional<InstantiationRecord> record = PlayerReceived::Read(*payload);
    // An empty id must not reach the set, because AnnouncedAllEntered would then hold the reveal
    // until a character was recorded under that empty id.
    if (!record || record->m_UserId.empty()) {
        engine::Log::Error("[loader] a character announcement that does not read is left out");
        return;
    }
    // The set absorbs repeated announcements of the same player.
    m_AnnouncedCharacters.insert(record->m_UserId);
}

template <typename Base>
bool MatchLoaderBase<Base>::AnnouncedAllEntered(const InstantiatedCharacters& records) const {
    // The local check comes first because all_of is true for an empty set: with nothing announced
    // yet, the reveal would otherwise not wait for the player's own character. With A and B
    // announced and the local player and A recorded, the answer stays false until B enters.
    // Recorded characters that were never announced do not matter.
    if (!records.Contains(LocalUserId())) return false;
    return std::all_of(m_AnnouncedCharacters.begin(), m_AnnouncedCharacters.end(),
                       [&records](const std::string& userId) { return records.Contains(userId); });
}

template <typename Base>
void MatchLoaderBase<Base>::Progress(const std::string& text, float value) {
    if (LoadingBarController* bar = m_Slider.Get()) bar->OnProgress(text, value);
}

template <typename Base>
void MatchLoaderBase<Base>::Progress(const std::string& text) {
    if (LoadingBarController* bar = m_Slider.Get()) bar->OnProgress(text);
}

template <typename Base>
void MatchLoaderBase<Base>::ShowMapProgress(const std::string& text) {
    // Loading fills the bar from 25 to 27.5 percent and activation from 27.5 to 30, so halfway
    // through each the bar gets 0.2625 and 0.2875. The handles are set only when LoadMap was told
    // to keep them. Once both are done nothing is written, which leaves later progress values
    // standing.
    if (m_CurrentSceneAsyncOperation.IsValid() && !m_CurrentSceneAsyncOperation.IsDone()) {
        Progress(text, MapPercent(m_CurrentSceneAsyncOperation.PercentComplete(), 25.0f, 27.5f) / 100.0f);
        return;
    }
    if (m_CurrentAsyncOperation && !m_CurrentAsyncOperation->IsDone())
        Progress(text, MapPercent(m_CurrentAsyncOperation->Progress(), 27.5f, 30.0f) / 100.0f);
}

template <typename Base>
void MatchLoaderBase<Base>::OnMapLoadFailed() {
    NotificationBridge::Instance().Send(kMapFailedTitle, kMapFailedMessage);
    RoomController::ExitRoom();
    // LoadMap also ends here when there is no scene loader, so the lobby must be reachable through
    // the engine's scene manager as well.
    if (SceneLoader* loader = m_SceneLoader.Get())
        loader->LoadAddressable(kLobbyScene);
    else
        engine::Scenes().LoadScene(kLobbyScene);
}

template <typename Base>
engine::Routine MatchLoaderBase<Base>::LoadMap(engine::Ref<MatchLoaderBase> self, std::string map,
                                               bool keepForProgress) {
    // The reference is tested here and again after every wait, since the loader may be gone when
    // the routine resumes.
    if (!self) co_return;
    SceneLoader* loader = self->m_SceneLoader.Get();
    if (!loader) {
        engine::Log::Error("[loader] no scene loader: the waiting map '" + map + "' cannot load");
        // Set before the callback, so a routine waiting on this one finds the flag when it resumes
        // and stops its preload.
        self->m_MapLoadFailed = true;
        self->OnMapLoadFailed();
        co_return;
    }
    engine::AsyncOperationHandle<engine::SceneInstance> handle =
        loader->LoadAddressableNoTransition(map, engine::LoadSceneMode::Additive, false);
    if (keepForProgress) self->m_CurrentSceneAsyncOperation = handle;
    while (!handle.IsDone()) {
        co_await engine::NextFrame{};
        if (!self) co_return;
    }
    if (handle.Status() != engine::AsyncOperationStatus::Succeeded) {
        if (engine::AudioListener* listener = self->m_LoadingAudioListener.Get()) listener->SetEnabled(false);
        // The active scene stays the loader's: nothing was loaded to make active.
        engine::Log::Error("[loader] the waiting map '" + map + "' did not load: " + handle.Error());
        self->m_MapLoadFailed = true;
        self->OnMapLoadFailed();
        co_return;
    }
    // Read only after the status check, because a failed handle has no scene to activate.
    self->m_SceneInstance = handle.Result();
    std::shared_ptr<engine::AsyncOperation> activation = self->m_SceneInstance.ActivateAsync();
    if (keepForProgress) self->m_CurrentAsyncOperation = activation;
    // A missing activation counts as finished, and so does one that reports full progress without
    // being marked done.
    while (activation && !activation->IsDone() && activation->Progress() < 1.0f) {
        co_await engine::NextFrame{};
        if (!self) co_return;
    }
    // The loading listener stays on through the load and the activation, and goes off just before
    // the map becomes the active scene.
    if (engine::AudioListener* listener = self->m_LoadingAudioListener.Get()) listener->SetEnabled(false);
    if (engine::Scene* scene = self->m_SceneInstance.GetScene()) engine::Scenes().SetActiveScene(*scene);
}

template <typename Base>
engine::Routine MatchLoaderBase<Base>::UnloadMap(std::string map) {
    // A scene that is not loaded needs no unload, so calling this for it is harmless. The name is
    // held by value because the routine outlives the caller's argument.
    if (!engine::Scenes().GetSceneByName(map)) co_return;
    std::shared_ptr<engine::AsyncOperation> op = engine::Scenes().UnloadSceneAsync(map);
    while (op && !op->IsDone() && op->Progress() < 1.0f) co_await engine::NextFrame{};
}

template <typename Base>
engine::Routine MatchLoaderBase<Base>::LoadAssetAddressable(std::string asset, std::string skin, bool isBot,
                                                            bool skipZero, std::shared_ptr<Outcome> outcome) {
    // The asset "00" is passed over only for callers that ask for it; others load it like any
    // other code.
    if (skipZero && asset == "00") co_return;
    if (asset.empty()) co_return;
    const std::string key = CharacterKey(asset, skin, isBot);
    AddressablesCache* cache = AddressablesCache::Instance();
    if (!cache) {
        engine::Log::Error("[loader] no addressables cache: the template '" + key + "' is not preloaded");
        co_return;
    }
    // A cached template still costs one end of frame, so the caller always yields here before it
    // goes on.
    if (cache->Contains(key)) {
        co_await engine::EndOfFrame{};
        co_return;
    }
    engine::Task<AddressablesCache::TemplatePtr> load = cache->LoadTask(key);
    while (!load.IsCompleted()) co_await engine::NextFrame{};
    if (load.IsFaulted()) {
        // Asking a faulted task for its result throws the stored exception, which is the way to
        // its message.
        try {
            load.Result();
        } catch (const std::exception& e) {
            engine::Log::Error("[loader] the template '" + key + "' did not load: " + e.what());
        }
        // A routine returns no value, so the failure travels through the shared outcome, which may
        // be null. A missing cache, an empty asset or an empty result leaves ok true, and the
        // preload continues.
        if (outcome) outcome->ok = false;
        co_return;
    }
    const AddressablesCache::TemplatePtr& loaded = load.Result();
    if (loaded) {
        // Switched off before it enters the cache, so whoever takes the template from there finds
        // it inactive.
        loaded->SetActive(false);
        // The cache is looked up again because the earlier pointer may no longer be valid after
        // the frames spent waiting.
        if (AddressablesCache* now = AddressablesCache::Instance()) now->Add(key, loaded);
    }
    co_await engine::EndOfFrame{};
    co_await engine::EndOfFrame{};
}

template <typename Base>
engine::Routine MatchLoaderBase<Base>::LoadAssetResources(std::string asset, std::string skin, bool isBot) {
    if (asset.empty()) co_return;
    const std::string key = CharacterKey(asset, skin, isBot);
    ResourcesCache* cache = ResourcesCache::Instance();
    if (!cache) {
        engine::Log::Error("[loader] no resources cache: the template '" + key + "' is not preloaded");
        co_return;
    }
    if (cache->Contains(key)) {
        co_await engine::EndOfFrame{};
        co_return;
    }
    // Unlike the addressable form, this one has no outcome to report: a request that yields no
    // asset just leaves the key out of the cache.
    auto request = ResourcesCache::LoadAsync<engine::TemplateAsset>(key);
    while (request && !request->IsDone()) co_await engine::NextFrame{};
    if (request && request->Asset()) {
        request->Asset()->SetActive(false);
        if (ResourcesCache* now = ResourcesCache::Instance()) now->Add(key, request->Asset());
    }
    co_await engine::EndOfFrame{};
    co_await engine::EndOfFrame{};
}

template <typename Base>
engine::Routine MatchLoaderBase<Base>::LoadMaterial(std::string materialName) {
    auto request = ResourcesCache::LoadAsync<engine::Material>(materialName);
    while (request && !request->IsDone()) co_await engine::NextFrame{};
    // The name is handed over even when nothing was loaded, with a null material, whereas the
    // template preloads add only what they got.
    if (ResourcesCache* cache = ResourcesCache::Instance())
        cache->AddMaterial<engine::Material>(materialName, request ? request->Asset() : nullptr);
}

template <typename Base>
engine::Routine MatchLoaderBase<Base>::LoadSensitivityValues() {
    // Missing or unreadable keys take their defaults (written back), so the match never turns by NaN.
    SensitivityValuesManager::LoadValues(SensitivityValuesManager::WriteDefaultsAndRead());
    co_await engine::EndOfFrame{};
}

template <typename Base>
engine::Routine MatchLoaderBase<Base>::RevealObjects(std::vector<engine::Ref<engine::GameObject>> objects) {
    // The list is the routine's own copy, so recording or forgetting characters during the reveal
    // cannot disturb the loop. An object that is gone is skipped but still takes its frame: ten
    // entries take ten frame ends.
    for (const engine::Ref<engine::GameObject>& object : objects) {
        if (engine::GameObject* o = object.Get()) o->SetActive(true);
        co_await engine::EndOfFrame{};
    }
}

// The member definitions live in this source file, so each base needs an instantiation here and
// its extern line in the header. A form on another base would not link without them.
template class MatchLoaderBase<Core>;
template class MatchLoaderBase<TeamCallbacks>;

}  // namespace zk
