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

void Scene::GoLive() {
    m_Live = true;
    std::vector<Ref<GameObject>> roots;
    for (const auto& r : m_Roots) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (GameObject* g = r.Get(); g && g->GetScene() == this && g->IsLive()) g->ActivateTree();
}

void Scene::DestroyAll() {
    // Disable everything first, then destroy: OnDestroy of one object may still reach the others.
    std::vector<Ref<GameObject>> roots;
    for (const auto& r : m_Roots) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (GameObject* g = r.Get(); g && g->IsLive()) g->DeactivateTree();
    for (auto& r : roots)
        if (GameObject* g = r.Get()) g->NotifyDestroyTree();
    m_Live = false;
    // Objects made during OnDestroy land here too and go with the rest.
    while (!m_Roots.empty()) {
        auto roots2 = std::move(m_Roots);
        m_Roots.clear();
        roots2.clear();
    }
}

}  // namespace engine
