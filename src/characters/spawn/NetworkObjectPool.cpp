/*
 * Creates and destroys the room network's objects from template keys. While enabled, the component
 * is the network's template pool. The synchronous path loads through ResourcesCache and the
 * asynchronous one through AddressablesCache; both first refuse unknown ultimate keys and then
 * meet in CopyOf, which makes the inactive copy. Failures are logged and give an empty reference,
 * so callers must check the result.
 */
#include "characters/spawn/NetworkObjectPool.hpp"

#include <algorithm>
#include <utility>

#include "characters/ultimates/Ultimates.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/ResourcesCache.hpp"

namespace zk {

using engine::GameObject;
using engine::Ref;

namespace {
constexpr const char* kArea = "[spawn] ";

// A creation another client names: an ultimate's key is taken only when it is one of the ultimates' templates.
bool Refused(const std::string& key) {
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. Keys without the prefix are not refused here.
    if (key.rfind("Ultimates/", 0) != 0 || zk::IsUltimateTemplate(key)) return false;
    engine::Log::Error(std::string(kArea) + "'" + key + "' is not a template the ultimates make; not created");
    return true;
}
}  // namespace

engine::rooms::RoomClient& NetworkObjectPool::Client() const {
    // OnEnable and OnDisable both resolve the client here, so changing m_Client in between would
    // make OnDisable look at a different network from the one that was given this pool.
    return m_Client ? *m_Client : engine::rooms::RoomClient::Default();
}

void NetworkObjectPool::OnEnable() { Client().Network().SetTemplatePool(this); }

void NetworkObjectPool::OnDisable() {
    engine::rooms::NetworkObjects& network = Client().Network();
    // Another pool may have been set since this one was enabled; only its own registration is
    // removed, so that the newer one stays in place.
    if (&network.Pool() == this) network.SetTemplatePool(nullptr);
}

bool NetworkObjectPool::IsNeverPooled(const std::string& key) const {
    return std::find(m_NeverPooled.begin(), m_NeverPooled.end(), key) != m_NeverPooled.end();
}

Ref<GameObject> NetworkObjectPool::CopyOf(const std::string& key, const TemplatePtr& value, engine::Vector3 position,
                                          engine::Quaternion rotation) const {
    if (!value) {
        engine::Log::Error(std::string(kArea) + "no template for '" + key + "'; nothing created");
        return {};
    }
    GameObject* copy = nullptr;
    // Listed keys get a new copy straight from the template; all others go through the kit's
    // object pool. The match is on the whole key, not on a prefix.
    if (IsNeverPooled(key)) {
        engine::InstantiateOptions options;
        options.position = position;
        options.rotation = rotation;
        options.active = false;
        copy = value->Instantiate(options);
    } else {
        copy = engine::kit::ObjectPool::Instantiate(value, position, rotation, nullptr, false);
    }
    // Repeated for both branches, so that the caller gets an inactive object whichever one made
    // it.
    if (copy) copy->SetActive(false);
    return Ref<GameObject>(copy);
}

Ref<GameObject> NetworkObjectPool::Instantiate(const std::string& key, engine::Vector3 position,
                                               engine::Quaternion rotation) {
    if (Refused(key)) return {};
    ResourcesCache* resources = ResourcesCache::Instance();
    if (!resources) {
        engine::Log::Error(std::string(kArea) + "no resources cache to create '" + key + "' from");
        return {};
    }
    TemplatePtr value;
    try {
        // A key that names something other than a template throws; the exception is turned into an
        // empty result here so that it does not reach the network code. A null result passes on to
        // CopyOf, which logs it.
        value = resources->Load(key);
    } catch (const ResourceNotATemplate& e) {
        engine::Log::Error(std::string(kArea) + e.what() + "; '" + key + "' not created");
        return {};
    }
    return CopyOf(key, value, position, rotation);
}

engine::Task<Ref<GameObject>> NetworkObjectPool::InstantiateAsync(const std::string& key, engine::Vector3 position,
                                                                  engine::Quaternion rotation) {
    // The work is in a static coroutine that gets a reference to the pool instead of `this`,
    // because the pool can be destroyed while the load is pending.
    return CreateAsync(Ref<NetworkObjectPool>(*this), key, position, rotation);
}

// `key` is taken by value so that the coroutine owns its text: a reference to the caller's string
// could dangle once the coroutine has suspended.
engine::Task<Ref<GameObject>> NetworkObjectPool::CreateAsync(Ref<NetworkObjectPool> self, std::string key,
                                                             engine::Vector3 position, engine::Quaternion rotation) {
    if (Refused(key)) co_return Ref<GameObject>();
    AddressablesCache* cache = AddressablesCache::Instance();
    if (!cache) {
        engine::Log::Error(std::string(kArea) + "no addressables cache to load '" + key + "' from");
        co_return Ref<GameObject>();
    }
    engine::Task<TemplatePtr> load = cache->LoadTask(key);
    TemplatePtr value = co_await std::move(load);
    // The pool is looked up only after the wait, since a pointer taken earlier could be stale by
    // now. `cache` is not used past this point for the same reason.
    NetworkObjectPool* pool = self.Get();
    if (!pool) co_return Ref<GameObject>();  // the pool went with its scene meanwhile
    co_return pool->CopyOf(key, value, position, rotation);
}

void NetworkObjectPool::Destroy(Ref<GameObject> object) {
    // An object that is already gone is ignored. Copies of never-pooled keys take this route too,
    // as the key is not known here.
    if (GameObject* g = object.Get()) engine::kit::ObjectPool::Destroy(g);
}

// Fills ResourcesCache, from which the synchronous Instantiate loads, whereas
// ContainsTemplateAddressable asks AddressablesCache.
void NetworkObjectPool::AddTemplateToCacheAddressable(const std::string& key, const TemplatePtr& value) {
    ResourcesCache* resources = ResourcesCache::Instance();
    if (!resources) {
        engine::Log::Error(std::string(kArea) + "no resources cache to keep '" + key + "' in");
        return;
    }
    // A name looked up before its template was handed over is cached as nothing: that is no template to keep.
    auto held = resources->cache.find(key);
    // An unknown key is added and a null entry is filled in, but a template already held stays, so
    // the first non-null one wins.
    if (held == resources->cache.end())
        resources->Add(key, value);
    else if (!held->second)
        held->second = value;
}

bool NetworkObjectPool::ContainsTemplateAddressable(const std::string& key) const {
    const AddressablesCache* cache = AddressablesCache::Instance();
    // Without a cache the answer is false, the same as for an unknown key.
    return cache && cache->Contains(key);
}

}  // namespace zk
