#pragma once
// The ultimates on a character template: the hero trigger on the root and, under the root's "Ultimates" child,
// one child object per hero ultimate (every hero's: one ultimate borrows another hero's from its own
// character), each an entry of the trigger's list under its hero asset code.
//
// The templates an ultimate creates on other clients (the clone) are registered here; a key another client
// names is created only when it is one of these (IsUltimateTemplate).
#include <string>
#include <vector>

#include "characters/ultimates/UltimateAttack.hpp"
#include "characters/ultimates/UltimateAttackHandler.hpp"
#include "engine/GameObject.hpp"

namespace engine {
class AssetCatalogue;
class Templates;
}  // namespace engine

namespace zk {

inline constexpr const char* kUltimatesObject = "Ultimates";

// The trigger and every hero ultimate of this character kind.
UltimateAttackHandler& AttachUltimates(engine::GameObject& root, bool isBot);

// The root's "Ultimates" child (made when missing).
engine::GameObject& UltimatesParent(engine::GameObject& root);

// Adds an ultimate of type T on its own child `name` of the root's "Ultimates", as the entry of `asset`.
template <typename T>
T& AddHeroUltimate(UltimateAttackHandler& handler, const std::string& asset, const std::string& name) {
    engine::GameObject& object = engine::GameObject::Create(name, &UltimatesParent(handler.GetGameObject()));
    T& attack = object.AddComponent<T>();
    handler.AddUltimate(asset, attack);
    return attack;
}

// The keys of the networked templates the ultimates create.
const std::vector<std::string>& UltimateTemplateKeys();
[[nodiscard]] bool IsUltimateTemplate(const std::string& key);
void RegisterUltimateTemplates(engine::Templates& templates);
void AddUltimateTemplates(engine::AssetCatalogue& catalogue);

}  // namespace zk
