/*
 * Puts the ultimates on a character template and publishes the templates they create.
 * AttachUltimates adds the trigger first, because the hero ultimates are then entered in its list,
 * each on a child of the object UltimatesParent finds or makes. The registration functions both
 * walk the timed ultimates' table, one for each kind of registry.
 */
#include "characters/ultimates/Ultimates.hpp"

#include <algorithm>

#include "characters/hub/CharacterManager.hpp"
#include "characters/ultimates/BotUltimates.hpp"
#include "characters/ultimates/timed/TimedHeroUltimates.hpp"
#include "engine/Templates.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/camera/ShakeEffects.hpp"

namespace zk {

engine::GameObject& UltimatesParent(engine::GameObject& root) {
    // Finding the child first keeps all ultimates under one parent, however often this is called.
    if (engine::Transform* found = root.GetTransform().Find(kUltimatesObject)) return found->GetGameObject();
    return engine::GameObject::Create(kUltimatesObject, &root);
}

UltimateAttackHandler& AttachUltimates(engine::GameObject& root, bool isBot) {
    auto& handler = root.AddComponent<UltimateAttackHandler>();
    // Empty if the root has no hub yet; the trigger's Awake then looks once more.
    handler.m_CharacterManager = root.GetComponent<CharacterManager>();
    AttachTimedHeroUltimates(handler);
    if (isBot) root.AddComponent<BotUltimateStarter>();
    // The shakes the ultimates start on a character (the bear's blow, the chase's arrival, a blinding hit).
    if (auto* locomotion = root.GetComponent<engine::kit::CharacterLocomotion>()) {
        // Added only when missing, so a character that already has a shake does not get a second
        // one.
        if (!locomotion->GetEffect<engine::kit::Shake>()) locomotion->AddEffect<engine::kit::Shake>();
        if (!locomotion->GetEffect<engine::kit::MiniShake>()) locomotion->AddEffect<engine::kit::MiniShake>();
    }
    return handler;
}

const std::vector<std::string>& UltimateTemplateKeys() {
    // Built at the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<std::string> keys = TimedUltimateTemplateKeys();
    return keys;
}

bool IsUltimateTemplate(const std::string& key) {
    const std::vector<std::string>& keys = UltimateTemplateKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void RegisterUltimateTemplates(engine::Templates& templates) {
    for (const auto& [key, builder] : TimedUltimateTemplates()) templates.Register(key, builder);
}

void AddUltimateTemplates(engine::AssetCatalogue& catalogue) {
    for (const auto& [key, builder] : TimedUltimateTemplates()) catalogue.AddTemplate(key, builder);
}

}  // namespace zk
