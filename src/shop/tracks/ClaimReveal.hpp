#pragma once
// How the lobby's granting screens hand what a claim gave to the reveal: the scene's box opener, the scene's
// showcase service, and the shared list of pending prizes that the prize collectors take up. A scene without
// an opener or a showcase loses only the reveal (one log line); what was granted stays granted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Task.hpp"
#include "heroes/Hero.hpp"
#include "heroes/InventoryItem.hpp"
#include "shop/RewardCollections.hpp"

namespace zk::Zentrik {

// "x<amount> " before an item's name ("x5 ", "x2.5 "); "x " for an amount of 0 or less.
std::string AmountPrefix(float amount);
// Opens the box through OpenBoxService::Instance; a missing opener or a failed opening is logged, not thrown.
engine::Task<void> OpenClaimedBox(std::int32_t boxId);
// ShowCaseService::Instance's Execute, or an error line without a live service.
void StartShowCase(const std::shared_ptr<ShowCase>& showCase);
// A showcase of these items, heroes and skins (none for an empty list).
std::shared_ptr<ShowCase> ShowCaseOf(std::vector<InventoryItemPtr> items, std::vector<HeroPtr> heroes,
                                     std::vector<std::shared_ptr<HeroSkin>> skins = {});
// The skin an item of id 12 stands for, from its attributes (user id empty).
std::shared_ptr<HeroSkin> SkinOfItem(const InventoryItem& item);
// The claim presentation rule of the reward tracks: the first box opened, else the first skin, else all items.
engine::Task<void> PresentClaimedItems(std::vector<InventoryItemPtr> items);
// One won item as the battle pass and the roulette reveal it: a box opened, a skin on the stage, any other item
// as a card and then left alone under "pooled_prizes" for the collectors.
engine::Task<void> PresentWonItem(InventoryItemPtr item);

}  // namespace zk::Zentrik
