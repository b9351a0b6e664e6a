#include "framework/ResourcesCache.hpp"

#include <utility>

#include "framework/SingleInstance.hpp"

namespace zk {

engine::Ref<ResourcesCache> ResourcesCache::instance;

namespace {

using TemplateRequest = engine::ResourceRequest<engine::TemplateAsset>;

// The request's asset once it is done. Only the request's notice holds the completer, so a request that never
// completes (the engine went away) releases whoever awaits this.
engine::Task<ResourcesCache::TemplatePtr> AssetOf(const std::shared_ptr<TemplateRequest>& request) {
    engine::TaskCompletionSource<ResourcesCache::TemplatePtr> source;
    if (request->IsDone()) {
        source.SetResult(request->Asset());
        return source.Task();
    }
    engine::Task<ResourcesCache::TemplatePtr> asset = source.Task();
    request->Completed.Add([source](engine::AsyncOperation& op) mutable {
        source.TrySetResult(static_cast<TemplateRequest&>(op).Asset());
    });
    return asset;
}

engine::Task<bool> PreloadInto(engine::Ref<ResourcesCache> self, std::string name) {
    engine::Task<ResourcesCache::TemplatePtr> load = AssetOf(ResourcesCache::LoadAsync<engine::TemplateAsset>(name));
    ResourcesCache::TemplatePtr asset = co_await std::move(load);
    if (ResourcesCache* cache = self.Get()) cache->Add(name, asset);
    co_return true;
}

}  // namespace

void ResourcesCache::Awake() { KeepFirstInstance(instance, *this); }

ResourcesCache::TemplatePtr ResourcesCache::Load(const std::string& name) {
    if (auto found = cache.find(name); found != cache.end()) return found->second;
    TemplatePtr loaded = engine::Resources::Load<engine::TemplateAsset>(name);
    // A registered name that gave nothing holds another kind of resource.
    if (!loaded && engine::Resources::Contains(name)) throw ResourceNotATemplate(name);
    cache.emplace(name, loaded);
    return loaded;
}

engine::Task<bool> ResourcesCache::Preload(const std::string& name) {
    return PreloadInto(engine::Ref<ResourcesCache>(*this), name);
}

}  // namespace zk
