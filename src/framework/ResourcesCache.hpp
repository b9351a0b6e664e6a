#pragma once
// Process-wide cache of the engine's built-in resources by name: templates, and the materials the match
// loaders preload. Same single-instance rule as the other caches (the first survives, a later one destroys
// its own object); the first value stored under a name wins and nothing is evicted.
//
//   ResourcesCache* resources = ResourcesCache::Instance();
//   auto medkit = resources->Load("Drops/Medkit");          // loaded at once on first use, cached
//   co_await resources->Preload("Drops/Shield");            // loaded over a frame, cached; always true
//
// A name without a resource is cached as nothing: later lookups give nothing again without another load.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/assets/Resources.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "framework/Core.hpp"

namespace zk {

// Load(name) met a built-in resource that is not a template.
class ResourceNotATemplate : public std::runtime_error {
public:
    explicit ResourceNotATemplate(const std::string& name)
        : std::runtime_error("[caches] the built-in resource '" + name + "' is not a template") {}
};

// LoadMaterial<M>(name) for a name cached with a material of another type.
class CachedMaterialOfAnotherType : public std::runtime_error {
public:
    explicit CachedMaterialOfAnotherType(const std::string& name)
        : std::runtime_error("[caches] the material cached under '" + name + "' is of another type") {}
};

class ResourcesCache : public Core {
public:
    using TemplatePtr = std::shared_ptr<engine::TemplateAsset>;

    // A cached material, of whatever type the renderer's materials are.
    struct CachedMaterial {
        std::type_index type;
        std::shared_ptr<void> value;
    };

    // The single live cache; empty before the first one is created.
    static engine::Ref<ResourcesCache> instance;
    static ResourcesCache* Instance() { return instance.Get(); }

    std::unordered_map<std::string, TemplatePtr> cache;
    std::unordered_map<std::string, CachedMaterial> cacheMaterials;

    [[nodiscard]] bool Contains(const std::string& name) const { return cache.count(name) != 0; }
    // Stores the pair unless the name is present.
    void Add(const std::string& name, const TemplatePtr& value) { cache.try_emplace(name, value); }
    template <typename M>
    void AddMaterial(const std::string& name, std::shared_ptr<M> material) {
        cacheMaterials.try_emplace(name, CachedMaterial{std::type_index(typeid(M)), std::move(material)});
    }

    // The cached template; else the resource loaded at once and cached, nothing when there is none. A
    // resource that is not a template throws ResourceNotATemplate and caches nothing.
    TemplatePtr Load(const std::string& name);
    // The same over cacheMaterials: a name without a material of type M (none, or another kind of resource)
    // is cached as nothing. A name cached with another material type throws CachedMaterialOfAnotherType.
    template <typename M>
    std::shared_ptr<M> LoadMaterial(const std::string& name) {
        auto found = cacheMaterials.find(name);
        if (found == cacheMaterials.end()) {
            std::shared_ptr<M> loaded = engine::Resources::Load<M>(name);
            found = cacheMaterials.try_emplace(name, CachedMaterial{std::type_index(typeid(M)), loaded}).first;
        }
        if (found->second.type != std::type_index(typeid(M))) throw CachedMaterialOfAnotherType(name);
        return std::static_pointer_cast<M>(found->second.value);
    }

    // Loads the resource asynchronously (done on a later frame) and caches it unless the name is present by
    // then; a missing resource, or one that is not a template, is cached as nothing. The task completes with
    // true once the load is done; it never completes with false and never faults.
    engine::Task<bool> Preload(const std::string& name);
    // An asynchronous built-in load, for the caller to watch; nothing is cached.
    template <typename T = engine::TemplateAsset>
    static std::shared_ptr<engine::ResourceRequest<T>> LoadAsync(const std::string& name) {
        return engine::Resources::LoadAsync<T>(name);
    }

protected:
    // When the object is first active: the first cache becomes the instance and survives scene changes; a
    // later one destroys its own object.
    void Awake() override;
};

}  // namespace zk
