#pragma once
// The addressable asset system: content registers a catalogue (AssetCatalogue.hpp); game code initialises it,
// loads assets by key or reference, loads addressable scenes through the scene manager, and asks for and
// downloads the remote content of labels. Process-wide; main thread only. Every operation is a handle
// (AsyncOperationHandle.hpp) that completes in the frame loop's continuation phase; failures are failed
// handles with an error line in the log ("[assets] ..."), never exceptions out of these calls.
//
//   co_await engine::Addressables::InitializeAsync().Task();
//   auto crate = co_await engine::Addressables::LoadAssetAsync<engine::TemplateAsset>("Props/Crate").Task();
//   engine::InstantiateOptions at;
//   at.position = {0, 1, 0};
//   crate->Instantiate(at);
//   auto map = engine::Addressables::LoadSceneAsync("Map01", engine::LoadSceneMode::Additive, false);
//   ... map.Result().ActivateAsync();
//   std::int64_t bytes = co_await engine::Addressables::GetDownloadSizeAsync("maps").Task();
//   auto download = engine::Addressables::DownloadDependenciesAsync("maps");   // GetDownloadStatus() per frame
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/SceneManager.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/assets/AssetExceptions.hpp"
#include "engine/assets/AssetReference.hpp"
#include "engine/assets/AssetScript.hpp"
#include "engine/assets/AsyncOperationHandle.hpp"
#include "engine/assets/SceneInstance.hpp"
#include "engine/assets/Sprite.hpp"
#include "engine/assets/TemplateAsset.hpp"

namespace engine {

namespace detail {
using AssetDelivery = std::function<void(std::shared_ptr<void>)>;
void StartAssetLoad(const std::string& key, bool byReference, const std::type_info& type,
                    std::shared_ptr<OperationStateBase> state, AssetDelivery deliver);
}  // namespace detail

class Addressables {
public:
    Addressables() = delete;

    // Content: the catalogue. Replacing it puts every sized entry back to "not downloaded".
    static void SetCatalogue(AssetCatalogue catalogue);
    [[nodiscard]] static const AssetCatalogue& Catalogue();
    // Scripted delays, speed and failures (tests; the desktop run keeps the defaults).
    static AssetScript& Script();
    // Forgets the catalogue, the script, the download state and the initialisation; operations in flight
    // are abandoned (they never complete).
    static void Reset();

    // Initialisation. Already initialised: a handle that is already done; while one runs, a handle of that
    // run; after a failure, a new attempt. Loads asked for before it start it themselves; after a failed
    // initialisation they fail until an initialisation succeeds.
    static AsyncOperationHandle<bool> InitializeAsync();
    [[nodiscard]] static bool IsInitialized();

    // An asset of type T (TemplateAsset, Sprite, SpriteAtlas, or a value type content registered) under the
    // key; "atlas[sprite]" names a sprite in an atlas. Every load gives its own object. An unknown key, or
    // one of another type, fails the handle with an InvalidKeyException.
    template <typename T>
    static AsyncOperationHandle<std::shared_ptr<T>> LoadAssetAsync(const std::string& key) {
        auto state = std::make_shared<detail::OperationState<std::shared_ptr<T>>>("LoadAssetAsync('" + key + "')");
        auto* typed = state.get();  // the load's job owns the state while it runs
        detail::StartAssetLoad(key, false, typeid(T), state, [typed](std::shared_ptr<void> asset) {
            typed->Succeed(std::static_pointer_cast<T>(std::move(asset)));
        });
        return AsyncOperationHandle<std::shared_ptr<T>>(std::move(state));
    }
    // The asset a reference names (its guid, else a key; its sub-object for a sprite in an atlas). A reference
    // whose runtime key is not valid fails the handle.
    template <typename T>
    static AsyncOperationHandle<std::shared_ptr<T>> LoadAssetAsync(const AssetReference& reference) {
        const std::string key = reference.RuntimeKey();
        auto state = std::make_shared<detail::OperationState<std::shared_ptr<T>>>(
            "LoadAssetAsync(reference '" + key + "')");
        auto* typed = state.get();
        detail::StartAssetLoad(key, true, typeid(T), state, [typed](std::shared_ptr<void> asset) {
            typed->Succeed(std::static_pointer_cast<T>(std::move(asset)));
        });
        return AsyncOperationHandle<std::shared_ptr<T>>(std::move(state));
    }

    // An addressable scene, through SceneManager::LoadSceneAsync(key, builder, mode). activateOnLoad true: the
    // handle completes once the scene is active. false: it completes once the scene is ready (the scene
    // manager's load held at 0.9, holding later scene operations behind it); Result().ActivateAsync() then
    // activates it. The handle's PercentComplete follows the scene manager's progress.
    static AsyncOperationHandle<SceneInstance> LoadSceneAsync(const std::string& key,
                                                               LoadSceneMode mode = LoadSceneMode::Single,
                                                               bool activateOnLoad = true, int priority = 100);
    static AsyncOperationHandle<SceneInstance> LoadSceneAsync(const AssetReference& reference,
                                                               LoadSceneMode mode = LoadSceneMode::Single,
                                                               bool activateOnLoad = true, int priority = 100);
    // Unloads an activated addressable scene; an instance that is not (or no longer) loaded fails the handle.
    static AsyncOperationHandle<SceneInstance> UnloadSceneAsync(const SceneInstance& scene);
    static AsyncOperationHandle<SceneInstance> UnloadSceneAsync(const AsyncOperationHandle<SceneInstance>& handle) {
        return UnloadSceneAsync(handle.Result());
    }

    // The bytes still to download for the label's keys (or one key's). Unknown label: InvalidKeyException.
    static AsyncOperationHandle<std::int64_t> GetDownloadSizeAsync(const std::string& label);
    // Downloads what the label's keys still need; GetDownloadStatus() counts the bytes frame by frame. With
    // nothing to download it completes at its first step. A failure is a RemoteProviderException (carrying
    // its web request result and retry verdict) or another AssetException. autoReleaseHandle: the handle
    // stops being valid once it completed (its outcome stays readable, and the Task form keeps it).
    static AsyncOperationHandle<bool> DownloadDependenciesAsync(const std::string& label,
                                                                bool autoReleaseHandle = false);

    // The handle stops being valid (its outcome stays readable). Nothing is unloaded.
    template <typename T>
    static void Release(const AsyncOperationHandle<T>& handle) {
        if (handle.State()) handle.State()->Release();
    }

    // Device state: whether the key's content is here (keys of size 0 always are); marking a label or key.
    [[nodiscard]] static bool IsDownloaded(const std::string& key);
    static void SetDownloaded(const std::string& labelOrKey, bool downloaded);

    // Asset loads asked for since start-up (or the last Reset), by key and by reference.
    [[nodiscard]] static std::uint64_t LoadsStarted();
    // Operations still in flight (asset system and built-in resources).
    [[nodiscard]] static std::size_t OperationsInFlight();
};

}  // namespace engine
