/*
 * Turns a template's builder into an object tree placed in a scene. The keyed overloads pack their
 * arguments into options and look up a source, while the free functions at the end take the source
 * from an existing object. Both routes meet in the InstantiateFrom that takes a shared source,
 * which builds the tree detached, hands it to a parent or scene, poses it and then activates it.
 * Each root it builds keeps its source, and that is what makes a later copy possible.
 */
#include "engine/Templates.hpp"

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"

namespace engine {

void Templates::Register(const std::string& key, TemplateBuilder builder) {
    auto slash = key.rfind('/');
    // Instances are named by the part after the last slash: "ui/Row" gives "Row", and a key
    // without a slash is used whole. Registering a key again replaces its source for later calls
    // only.
    m_Builders[key] = std::make_shared<const TemplateSource>(
        TemplateSource{slash == std::string::npos ? key : key.substr(slash + 1), std::move(builder)});
}

bool Templates::IsRegistered(const std::string& key) const { return m_Builders.count(key) != 0; }

GameObject* Templates::Instantiate(const std::string& key, const InstantiateOptions& options) {
    auto it = m_Builders.find(key);
    if (it == m_Builders.end()) {
        Log::Error("[templates] cannot instantiate '" + key + "': no such template is registered");
        return nullptr;
    }
    return InstantiateFrom(it->second, options);
}

GameObject* Templates::Instantiate(const std::string& key, Vector3 position, Quaternion rotation, GameObject* parent) {
    InstantiateOptions options;
    options.position = position;
    options.rotation = rotation;
    options.parent = parent;
    return Instantiate(key, options);
}

GameObject* Templates::Instantiate(const std::string& key, GameObject* parent, bool worldSpace) {
    InstantiateOptions options;
    options.parent = parent;
    options.worldSpace = worldSpace;
    return Instantiate(key, options);
}

GameObject* Templates::InstantiateFrom(const std::string& name, const TemplateBuilder& builder,
                                       const InstantiateOptions& options) {
    // Wraps the builder in a source of its own, so an object made without a registered key can
    // still be copied.
    return InstantiateFrom(std::make_shared<const TemplateSource>(TemplateSource{name, builder}), options);
}

GameObject* Templates::InstantiateFrom(const std::shared_ptr<const TemplateSource>& source,
                                       const InstantiateOptions& options) {
    const std::string& name = source->name;
    // Built detached from any scene, so nothing wakes before the whole tree is in place.
    auto root = std::make_unique<GameObject>(name);
    root->m_Template = source;
    try {
        // An empty builder is allowed and gives a bare root. If the builder throws, the unique_ptr
        // frees the half-built tree, which no scene or parent has seen yet.
        if (source->builder) source->builder(*root);
    } catch (const std::exception& e) {
        Log::Error("[templates] template '" + name + "' failed to build: " + e.what());
        return nullptr;
    } catch (...) {
        Log::Error("[templates] template '" + name + "' failed to build");
        return nullptr;
    }
    // Can only switch the root off: active = true does not wake a root the builder left inactive.
    if (!options.active) root->SetActive(false);
    GameObject* raw = root.get();
    Transform& t = raw->GetTransform();
    // The builder's own pose, unless the caller gives one.
    const Vector3 position = options.position.value_or(t.LocalPosition());
    // Both are read before adoption, while the root has no parent and its local pose is still the
    // builder's.
    const Quaternion rotation = options.rotation.value_or(t.LocalRotation());
    // A parent wins over a scene when both are given.
    if (options.parent) options.parent->AdoptChild(std::move(root));
    else if (options.scene) options.scene->AdoptRoot(std::move(root));
    else Engine::Current().Scenes().SceneForNewRoot(name).AdoptRoot(std::move(root));
    // Posed after adoption because a world pose depends on the parent. Under an unrotated,
    // unscaled parent at x = 10, position x = 1 ends at world x = 11 in local mode, and at world x
    // = 1 (local -9) in world mode.
    if (options.parent && !options.worldSpace) {
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
    } else {
        t.SetPosition(position);
        t.SetRotation(rotation);
    }
    // Comes last, so whatever wakes here finds its final parent and pose.
    if (raw->IsLive()) raw->ActivateTree();
    return raw;
}

GameObject* Instantiate(const GameObject& original) {
    return Instantiate(original, original.Parent(), true);
}

GameObject* Instantiate(const GameObject& original, GameObject* parent, bool worldPositionStays) {
    const std::shared_ptr<const TemplateSource>& source = original.TemplateOf();
    if (!source) {
        Log::Error("[templates] cannot copy '" + original.Path() + "': it was not made from a template");
        return nullptr;
    }
    const Transform& from = original.GetTransform();
    InstantiateOptions options;
    options.parent = parent;
    // A root copied as a root stays in the original's scene.
    if (!parent && !original.Parent()) options.scene = original.GetScene();
    // Without a parent the world pose is used even if worldPositionStays is false.
    options.worldSpace = worldPositionStays || !parent;
    options.position = options.worldSpace ? from.Position() : from.LocalPosition();
    options.rotation = options.worldSpace ? from.Rotation() : from.LocalRotation();
    // Built asleep: it takes the original's name, tag, layer and scale before anything in it wakes.
    options.active = false;
    // The builder runs again, so changes made to the original's children since it was built are
    // not carried over.
    GameObject* copy = Templates::InstantiateFrom(source, options);
    if (!copy) return nullptr;
    copy->SetName(original.Name());
    copy->SetTag(original.Tag());
    copy->SetLayer(original.Layer());
    // The local scale is taken as it is, not converted for a different parent.
    copy->GetTransform().SetLocalScale(from.LocalScale());
    copy->SetActive(original.ActiveSelf());
    return copy;
}

}  // namespace engine
