#pragma once
// Process-wide cache of templates loaded from the addressable asset system, by key ("SmartCharacter/...")
// and by asset reference. The first cache component created becomes the instance and survives every scene
// change; a later one destroys its own object. The first value stored under a key wins; nothing is evicted
// and no load is released.
//
//   AddressablesCache* cache = AddressablesCache::Instance();
//   std::shared_ptr<engine::TemplateAsset> hero = co_await cache->LoadTask("SmartCharacter/S0/S0_01");
//   if (hero) hero->Instantiate(at);        // a load that yielded nothing gives (and caches) nothing
//
// Overlapping loads of one uncached key are not merged: each starts its own load and gets its own result;
// the first to finish fills the cache. Callers that must not load twice ask Contains first.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/assets/AssetReference.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "framework/Core.hpp"

namespace zk {

class AddressablesCache : public Core {
public:
    using TemplatePtr = std::shared_ptr<engine::TemplateAsset>;

    // What the routine form of a load gives once it ends.
    struct LoadResult {
        TemplatePtr value;
        bool done = false;
    };

    // The single live cache; empty before the first one is created.
    static engine::Ref<AddressablesCache> instance;
    static AddressablesCache* Instance() { return instance.Get(); }

    std::unordered_map<std::string, TemplatePtr> cache;
    std::unordered_map<engine::AssetReference, TemplatePtr> cacheAssetReference;

    // A stored empty entry counts as present.
    [[nodiscard]] bool Contains(const std::string& key) const { return cache.count(key) != 0; }
    // Stores the pair unless the key is present (then the first value stays).
    void Add(const std::string& key, const TemplatePtr& value) { cache.try_emplace(key, value); }
    // The cached template, or nothing; never starts a load.
    [[nodiscard]] TemplatePtr LoadSync(const std::string& key) const;

    // The cached template at once; otherwise a load of the key, whose result is stored unless another load
    // stored one meanwhile, and handed to this caller in any case. A failed load faults the task and stores
    // nothing.
    engine::Task<TemplatePtr> LoadTask(const std::string& key);
    // The same over cacheAssetReference, loading the asset the reference names.
    engine::Task<TemplatePtr> LoadTaskReference(const engine::AssetReference& reference);
    // The routine form, for routines: `co_await cache->Load(key, result);` then result->value. The cached
    // template ends it at once; otherwise it checks the load in the step that starts it and once a frame after,
    // and stores its result unless the key is present. A failed load stores nothing and gives nothing.
    engine::Routine Load(const std::string& key, std::shared_ptr<LoadResult> result);

protected:
    // When the object is first active: the first cache becomes the instance and survives scene changes; a
    // later one destroys its own object.
    void Awake() override;
};

}  // namespace zk
