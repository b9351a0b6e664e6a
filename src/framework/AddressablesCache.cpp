/*
 * Serves cached templates and starts a load when a key is missing, with one map for string keys
 * and one for asset references. The task forms share two helpers that receive the map as a member
 * pointer; the routine form has its own polling loop and fills the string map through Add. Each
 * load keeps a Ref to the cache and checks it after waiting, so a caller still gets its template
 * when the cache has been destroyed meanwhile.
 */
#include "framework/AddressablesCache.hpp"

#include <utility>

#include "engine/assets/Addressables.hpp"
#include "framework/SingleInstance.hpp"

namespace zk {

engine::Ref<AddressablesCache> AddressablesCache::instance;

namespace {

using TemplatePtr = AddressablesCache::TemplatePtr;

template <typename Key>
using TemplateMap = std::unordered_map<Key, TemplatePtr>;

// One load of the key; its result goes into the cache's map unless the key is there by then.
template <typename Key>
engine::Task<TemplatePtr> LoadInto(engine::Ref<AddressablesCache> self, TemplateMap<Key> AddressablesCache::*map,
                                   Key key) {
    engine::Task<TemplatePtr> load = engine::Addressables::LoadAssetAsync<engine::TemplateAsset>(key).Task();
    TemplatePtr loaded = co_await std::move(load);
    // A faulted load throws at the await above, so nothing is stored then. If another load stored
    // the key first, its value stays in the map, yet this caller still receives its own.
    if (AddressablesCache* cache = self.Get()) (cache->*map).try_emplace(std::move(key), loaded);
    co_return loaded;
}

template <typename Key>
engine::Task<TemplatePtr> CachedOrLoad(AddressablesCache& self, TemplateMap<Key> AddressablesCache::*map,
                                       const Key& key) {
    const TemplateMap<Key>& entries = self.*map;
    // Tests presence, not the value: a key stored with an empty template completes at once and
    // starts no load.
    if (auto found = entries.find(key); found != entries.end())
        return engine::Task<TemplatePtr>::FromResult(found->second);
    return LoadInto<Key>(engine::Ref<AddressablesCache>(self), map, key);
}

// Takes its arguments by value because it runs on after Load has returned and the caller's key may
// be gone.
engine::Routine LoadRoutine(engine::Ref<AddressablesCache> self, std::string key,
                            std::shared_ptr<AddressablesCache::LoadResult> result) {
    auto handle = engine::Addressables::LoadAssetAsync<engine::TemplateAsset>(key);
    while (!handle.IsDone()) co_await engine::NextFrame{};
    if (handle.Status() == engine::AsyncOperationStatus::Succeeded) {
        result->value = handle.Result();
        if (AddressablesCache* cache = self.Get()) cache->Add(key, result->value);
    }
    // Set after a failure too, so a caller waiting on done does not wait forever.
    result->done = true;
}

}  // namespace

void AddressablesCache::Awake() { KeepFirstInstance(instance, *this); }

TemplatePtr AddressablesCache::LoadSync(const std::string& key) const {
    auto found = cache.find(key);
    return found == cache.end() ? nullptr : found->second;
}

engine::Task<TemplatePtr> AddressablesCache::LoadTask(const std::string& key) {
    return CachedOrLoad(*this, &AddressablesCache::cache, key);
}

engine::Task<TemplatePtr> AddressablesCache::LoadTaskReference(const engine::AssetReference& reference) {
    return CachedOrLoad(*this, &AddressablesCache::cacheAssetReference, reference);
}

engine::Routine AddressablesCache::Load(const std::string& key, std::shared_ptr<LoadResult> result) {
    // A caller that only wants to fill the cache may pass no result.
    if (!result) result = std::make_shared<LoadResult>();
    if (auto found = cache.find(key); found != cache.end()) {
        result->value = found->second;
        result->done = true;
        return {};
    }
    return LoadRoutine(engine::Ref<AddressablesCache>(*this), key, std::move(result));
}

}  // namespace zk
