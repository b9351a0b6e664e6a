/*
 * Turns a granted reward into something on screen: a box id goes to the box opener, while skins,
 * heroes and other items are packed into one showcase for the showcase service. Both services are
 * looked up at the moment of use, so the scene loaded then decides whether a reveal happens. The
 * coroutines that open a box finish after the opening has ended or failed, whereas a showcase is
 * started and not awaited.
 */
#include "shop/tracks/ClaimReveal.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "engine/Log.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/BoxRewards.hpp"
#include "heroes/OpenBoxService.hpp"
#include "shop/ShowCaseService.hpp"

namespace zk::Zentrik {

std::string AmountPrefix(float amount) {
    // Negated on purpose: a NaN amount fails the comparison too and gets the bare prefix.
    if (!(amount > 0)) return "x ";
    char text[32];
    // %g drops trailing zeros, so 5.0 prints as "5" and 2.5 as "2.5"; its six significant digits
    // stay well within the buffer.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(amount));
    return "x" + std::string(text) + " ";
}

engine::Task<void> OpenClaimedBox(std::int32_t boxId) {
    OpenBoxService* opener = OpenBoxService::Instance.Get();
    if (!opener) {
        engine::Log::Warning("[rewards] box " + std::to_string(boxId) + " was won; this scene has no box opener");
        co_return;
    }
    try {
        engine::Task<void> opened = opener->Execute(boxId);
        co_await opened;
    } catch (const std::exception& failure) {
        // Granted and kept in the inventory; only its opening here failed.
        engine::Log::Error("[rewards] won box " + std::to_string(boxId) + " did not open: " + failure.what());
    }
}

void StartShowCase(const std::shared_ptr<ShowCase>& showCase) {
    if (ShowCaseService* service = ShowCaseService::Instance.Get())
        service->Execute(showCase);
    else
        engine::Log::Error("[rewards] no live showcase service; what was won is not shown");
}

std::shared_ptr<ShowCase> ShowCaseOf(std::vector<InventoryItemPtr> items, std::vector<HeroPtr> heroes,
                                     std::vector<std::shared_ptr<HeroSkin>> skins) {
    return std::make_shared<ShowCase>(std::make_shared<RewardCollection>(std::move(items)),
                                      std::make_shared<HeroCollection>(std::move(heroes)),
                                      std::make_shared<SkinCollection>(std::move(skins)));
}

std::shared_ptr<HeroSkin> SkinOfItem(const InventoryItem& item) {
    const std::shared_ptr<Attributes>& attributes = item.Attributes();
    // Without attributes the serie and asset stay unset and the type becomes an empty string, so
    // the skin is still built.
    return std::make_shared<HeroSkin>(std::to_string(item.ItemId()), attributes ? attributes->serie : std::nullopt,
                                      attributes && attributes->type ? *attributes->type : std::string(),
                                      attributes ? attributes->asset : std::nullopt, std::string());
}

engine::Task<void> PresentClaimedItems(std::vector<InventoryItemPtr> items) {
    // A returned id is the one box still to be opened here; without one there is nothing left to
    // await.
    if (std::optional<std::int32_t> box = ClaimPresentation::Present(items)) {
        engine::Task<void> opened = OpenClaimedBox(*box);
        co_await opened;
    }
}

engine::Task<void> PresentWonItem(InventoryItemPtr item) {
    if (!item) co_return;
    if (item->IsBox()) {
        engine::Task<void> opened = OpenClaimedBox(item->ItemId());
        co_await opened;
        co_return;
    }
    if (item->IsSkin()) {
        StartShowCase(ShowCaseOf({}, {}, {SkinOfItem(*item)}));
        co_return;
    }
    StartShowCase(ShowCaseOf({item}, {}));
    // Boxes and skins have returned by now, so the stored list holds exactly the one item just
    // shown as a card.
    SharedData<PooledPrizes>::Instance().Store(SharedDataKeys::PooledPrizes,
                                               std::make_shared<PooledPrizes>(PooledPrizes{item}));
}

}  // namespace zk::Zentrik
