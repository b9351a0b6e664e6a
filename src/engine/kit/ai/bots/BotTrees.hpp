#pragma once
// The kit's bot trees: the behaviour tree assets the modes' bots run, and the parts a bot template needs.
//
//   DeathmatchBotTree  every mode whose bots fight (free-for-all, team fights, rounds): the teams only
//                      change which characters are enemies.
//     BotRoot (runs while this copy drives the bot)
//       ReactiveSelector (a higher branch breaks into a lower one each frame)
//         Sequence: CanHearObject ("Enemy", living enemies only), AttackEnemy
//         pick-ups branch (default: SeekPickup over the agent's pick-ups)
//         Wander
//   ObjectiveBotTree   modes with an objective (a base to destroy, a zone to hold): the same with the
//                      objective branch (default: SeekObjective, the agent's objective) before Wander.
//
// The game fills the enemies (CanHearObject::AddEnemy, found with FindTask), the pick-ups and the objective
// (DeathmatchAgent::SetPickups / SetObjective), or replaces the pick-ups and objective branches with its own
// tasks through BotTreeHooks.
#include <functional>
#include <memory>

#include "engine/ai/ExternalBehaviorTree.hpp"
#include "engine/ai/TreeTask.hpp"

namespace engine {
class GameObject;
}

namespace engine::kit {

class DeathmatchAgent;

inline constexpr const char* kDeathmatchBotTree = "DeathmatchBot";
inline constexpr const char* kObjectiveBotTree = "ObjectiveBot";

// Builders of a tree's replaceable branches, called once per bot; empty: the kit's own task.
struct BotTreeHooks {
    std::function<std::unique_ptr<ai::TreeTask>()> pickups;
    std::function<std::unique_ptr<ai::TreeTask>()> objective;
};

std::shared_ptr<ai::ExternalBehaviorTree> DeathmatchBotTree(BotTreeHooks hooks = {});
std::shared_ptr<ai::ExternalBehaviorTree> ObjectiveBotTree(BotTreeHooks hooks = {});

// Puts a bot's brain on a character root (a template builder's root, or an inactive object activated
// afterwards): the behaviour tree component with the asset (none: the bot gets one later) and the agent.
DeathmatchAgent& AddBotBrain(GameObject& root, std::shared_ptr<ai::ExternalBehaviorTree> tree = nullptr);

}  // namespace engine::kit
