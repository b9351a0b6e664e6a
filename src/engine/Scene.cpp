#include "engine/Scene.hpp"

#include <algorithm>

namespace engine {

Scene::~Scene() = default;

GameObject& Scene::CreateGameObject(std::string name) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *owned;
    AdoptRoot(std::move(owned));
    if (ref.IsLive()) ref.ActivateTree();
    return ref;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_Roots.size());
    for (const auto& r : m_Roots) out.push_back(r.get());
    return out;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> root) {
    root->SetSceneRecursive(this);
    m_Roots.push_back(std::move(root));
}

std::unique_ptr<GameObject> Scene::DetachRoot(GameObject* root) {
    auto it = std::find_if(m_Roots.begin(), m_Roots.end(), [root](const auto& r) { return r.get() == root; });
    if (it == m_Roots.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    m_Roots.erase(it);
    return owned;
}

void Scene::WakeWithScene(GameObject& root) { m_WakeWithScene.emplace_back(&root); }

void Scene::GoLive() {
    m_Live = true;
    std::vector<Ref<GameObject>> roots;
    for (const auto& r : m_Roots) roots.emplace_back(r.get());
    auto kept = std::move(m_WakeWithScene);
    m_WakeWithScene.clear();
    roots.insert(roots.end(), kept.begin(), kept.end());
    // Waking is idempotent: an object already woken meanwhile (made by an Awake) is passed over.
    for (auto& r : roots)
        if (GameObject* g = r.Get(); g && g->IsLive()) g->ActivateTree();
}

void Scene::DestroyAll() {
    // No longer live from here: objects made while it unloads (in OnDisable or OnDestroy) never wake and go
    // with the rest. Disable everything first, then destroy: OnDestroy of one object may still reach the others.
    const bool wasLive = m_Live;
    m_Live = false;
    std::vector<Ref<GameObject>> roots;
    for (const auto& r : m_Roots) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (GameObject* g = r.Get(); g && wasLive && g->ActiveInHierarchy()) g->DeactivateTree();
    for (auto& r : roots)
        if (GameObject* g = r.Get()) g->NotifyDestroyTree();
    m_WakeWithScene.clear();
    while (!m_Roots.empty()) {
        auto roots2 = std::move(m_Roots);
        m_Roots.clear();
        roots2.clear();
    }
}

}  // namespace engine
