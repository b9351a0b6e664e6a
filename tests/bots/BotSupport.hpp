#pragma once
// What the bot tests share: an arena with a floor that is both walked on and on the navigation mesh, walls
// that block paths and shots, and kit characters given a bot brain and a gun.
#include <memory>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/ai/CanHearObject.hpp"
#include "engine/kit/ai/BotLookSource.hpp"
#include "engine/kit/ai/DeathmatchAgent.hpp"
#include "engine/kit/ai/bots/BotTrees.hpp"
#include "engine/nav/NavMeshBox.hpp"
#include "engine/physics/Collider.hpp"
#include "kit/WeaponTestSupport.hpp"

namespace bottest {

using engine::GameObject;
using engine::Vector3;
namespace kit = engine::kit;
namespace ai = engine::ai;

// A solid box that is also navigation geometry (walked on, or an obstacle).
inline GameObject& SolidBox(const std::string& name, Vector3 centre, Vector3 size,
                            engine::NavMeshBox::Kind kind = engine::NavMeshBox::Kind::Walkable) {
    GameObject& g = GameObject::Create(name);
    g.GetTransform().SetPosition(centre);
    g.AddComponent<engine::BoxCollider>().SetSize(size);
    g.AddComponent<engine::NavMeshBox>(size, kind);
    return g;
}
// A floor of the size whose top is at y = 0, centred on x.
inline GameObject& Arena(float width, float depth, float x = 0) {
    return SolidBox("Floor", {x, -0.5f, 0}, {width, 1, depth});
}
inline GameObject& Wall(const std::string& name, Vector3 centre, Vector3 size) {
    return SolidBox(name, centre, size, engine::NavMeshBox::Kind::Obstacle);
}

struct Bot {
    weapontest::KitHero hero;
    kit::ShootableWeapon* gun = nullptr;
    kit::DeathmatchAgent* agent = nullptr;
    ai::BehaviorTree* tree = nullptr;

    [[nodiscard]] GameObject& Object() const { return *hero.object; }
    [[nodiscard]] Vector3 Position() const { return hero.object->GetTransform().Position(); }
    [[nodiscard]] ai::CanHearObject& Ears() const { return *tree->FindTask<ai::CanHearObject>(); }
    [[nodiscard]] kit::BotLookSource& Look() const { return *agent->Look(); }
};

// A kit character at `feet` facing +z with a hit-scan gun of the clip size and a bot brain running the tree;
// `before` runs on the parts before the character wakes (to bind a network view).
inline Bot MakeBot(const std::string& name, Vector3 feet, std::shared_ptr<ai::ExternalBehaviorTree> tree,
                   int clipSize = 30, const std::function<void(content::KitCharacterParts&)>& before = {}) {
    Bot bot;
    bot.hero = weapontest::MakeKitHero(name, feet, [&](content::KitCharacterParts& parts) {
        bot.gun = &weapontest::AddGun(parts, "Rifle", weapontest::Definition(1, "Rifle"));
        bot.gun->m_ClipSize = clipSize;
        bot.agent = &kit::AddBotBrain(*parts.root, std::move(tree));
        if (before) before(parts);
    });
    weapontest::Arm(bot.hero, *bot.gun);
    bot.tree = bot.hero.object->GetComponent<ai::BehaviorTree>();
    return bot;
}

}  // namespace bottest
