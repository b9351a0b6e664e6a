#include "engine/Templates.hpp"

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"

namespace engine {

void Templates::Register(const std::string& key, TemplateBuilder builder) { m_Builders[key] = std::move(builder); }

bool Templates::IsRegistered(const std::string& key) const { return m_Builders.count(key) != 0; }

GameObject* Templates::Instantiate(const std::string& key, const InstantiateOptions& options) {
    auto it = m_Builders.find(key);
    if (it == m_Builders.end()) {
        Log::Error("[templates] cannot instantiate '" + key + "': no such template is registered");
        return nullptr;
    }
    auto slash = key.rfind('/');
    return InstantiateFrom(slash == std::string::npos ? key : key.substr(slash + 1), it->second, options);
}

GameObject* Templates::InstantiateFrom(const std::string& name, const TemplateBuilder& builder,
                                       const InstantiateOptions& options) {
    // Built detached from any scene, so nothing wakes before the whole tree is in place.
    auto root = std::make_unique<GameObject>(name);
    try {
        builder(*root);
    } catch (const std::exception& e) {
        Log::Error("[templates] template '" + name + "' failed to build: " + e.what());
        return nullptr;
    } catch (...) {
        Log::Error("[templates] template '" + name + "' failed to build");
        return nullptr;
    }
    if (!options.active) root->SetActive(false);
    GameObject* raw = root.get();
    if (options.parent) {
        options.parent->AdoptChild(std::move(root));
    } else {
        Engine::Current().Scenes().SceneForNewRoot(name).AdoptRoot(std::move(root));
    }
    Transform& t = raw->GetTransform();
    if (options.parent && !options.worldSpace) {
        t.SetLocalPosition(options.position);
        t.SetLocalRotation(options.rotation);
    } else {
        t.SetPosition(options.position);
        t.SetRotation(options.rotation);
    }
    if (raw->IsLive()) raw->ActivateTree();
    return raw;
}

}  // namespace engine
