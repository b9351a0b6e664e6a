/*
 * Builds the behaviour tree assets for bots and puts the components that run them on a character.
 * An asset holds a name and a closure that assembles a new set of tasks at each call, so bots
 * sharing an asset do not share task objects. Inside the closure the order of the Add calls is the
 * priority: fighting, then pick-ups, then the optional objective, then wandering.
 */
#include "engine/kit/ai/bots/BotTrees.hpp"

#include <string>
#include <utility>

#include "engine/GameObject.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/ai/CanHearObject.hpp"
#include "engine/kit/ai/DeathmatchAgent.hpp"
#include "engine/kit/ai/bots/BotTasks.hpp"

namespace engine::kit {

namespace {

using Hook = std::function<std::unique_ptr<ai::TreeTask>()>;

// An unset hook and a hook that returns null both end in the fallback, so a hook may decline and
// still leave the branch filled.
std::unique_ptr<ai::TreeTask> Branch(const Hook& hook, const Hook& fallback) {
    std::unique_ptr<ai::TreeTask> task = hook ? hook() : nullptr;
    return task ? std::move(task) : fallback();
}

// The enemy heard is stored under kEnemyVariable, and the sequence reaches AttackEnemy only once
// hearing has succeeded.
std::unique_ptr<ai::TreeTask> Fight() {
    auto hear = std::make_unique<ai::CanHearObject>();
    hear->m_ReturnedObject = bots::kEnemyVariable;
    hear->m_Filter = [](const GameObject& enemy) { return bots::IsAlive(&enemy); };
    return ai::Make<ai::Sequence>(std::move(hear), std::make_unique<bots::AttackEnemy>());
}

std::shared_ptr<ai::ExternalBehaviorTree> Tree(const char* name, BotTreeHooks hooks, bool objective) {
    // The closure runs after this function has returned, so it must own the hooks; a capture by
    // reference would dangle.
    return std::make_shared<ai::ExternalBehaviorTree>(name, [hooks = std::move(hooks), objective] {
        auto choose = std::make_unique<ai::ReactiveSelector>();
        choose->Add(Fight());
        choose->Add(Branch(hooks.pickups, [] { return std::make_unique<bots::SeekPickup>(); }));
        if (objective) choose->Add(Branch(hooks.objective, [] { return std::make_unique<bots::SeekObjective>(); }));
        choose->Add(std::make_unique<bots::Wander>());
        return ai::Make<bots::BotRoot>(std::move(choose));
    });
}

}  // namespace

std::shared_ptr<ai::ExternalBehaviorTree> DeathmatchBotTree(BotTreeHooks hooks) {
    return Tree(kDeathmatchBotTree, std::move(hooks), false);
}

std::shared_ptr<ai::ExternalBehaviorTree> ObjectiveBotTree(BotTreeHooks hooks) {
    return Tree(kObjectiveBotTree, std::move(hooks), true);
}

DeathmatchAgent& AddBotBrain(GameObject& root, std::shared_ptr<ai::ExternalBehaviorTree> tree) {
    auto& behaviour = root.AddComponent<ai::BehaviorTree>(std::move(tree));
    auto& agent = root.AddComponent<DeathmatchAgent>();
    agent.m_BehaviorTree = &behaviour;
    return agent;
}

}  // namespace engine::kit
