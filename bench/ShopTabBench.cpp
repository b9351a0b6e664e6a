// The lobby's shop tab: a catalogue of 200 products in 8 categories (every currency, discounts with an end,
// limited stock) checked for what can be shown and laid out by the tab's category list into blocks, tabs, rows
// and cards, then one frame. The client's own work, no backend answering. Target: under 20 ms.
// The figure is the median of its runs, printed beside its target; being over is reported, never a failure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "BuildFigures.hpp"
#include "backend/APIRequest.hpp"
#include "content/scenes/ShopScreen.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "shop/screen/ShopServices.hpp"
#include "shop/screen/ShopWidgets.hpp"

namespace {

constexpr double kTargetBuildMs = 20.0;
constexpr int kProducts = 200;
constexpr int kCategories = 8;
constexpr int kRuns = 30;
constexpr float kFrame = 1.0f / 60.0f;

using namespace buildfigures;
using namespace zk::Zentrik;

// The shop page of the bench's scene, kept by the scene's builder.
engine::GameObject* g_Page = nullptr;

std::shared_ptr<ShopCategories> Catalogue() {
    const auto now = static_cast<std::int32_t>(std::time(nullptr));
    std::vector<std::shared_ptr<ShopCategory>> categories;
    for (int c = 0; c < kCategories; ++c) {
        std::vector<ShopProductPtr> products;
        for (int p = c; p < kProducts; p += kCategories) {
            const auto currency = static_cast<ShopProductCurrency>(p % 4);
            products.push_back(std::make_shared<ShopProduct>(
                "product-" + std::to_string(p), "PRODUCT " + std::to_string(p), "A product", std::to_string(p),
                p % 5 == 0 ? 0 : 100 + p, "", std::make_shared<InventoryItem>(7, 1.0f, false),
                std::make_shared<ShopProductDiscount>(p % 3 == 0 ? 10 : 0, p % 3 == 0 ? now + 3600 * p : 0),
                std::make_shared<ShopProductStock>(p % 7, p % 2 == 0 ? 10 : 0, p % 2 != 0), currency));
        }
        categories.push_back(std::make_shared<ShopCategory>("cat-" + std::to_string(c), "Category " + std::to_string(c),
                                                            c == 0, std::move(products)));
    }
    return std::make_shared<ShopCategories>(std::move(categories));
}

double BuildOnce(engine::Engine& engine, ProductCategoriesController& list, const ShopCategories& catalogue) {
    const auto start = Clock::now();
    list.Initialize(ShownCatalogue(catalogue));
    engine.Step(kFrame);
    return Ms(Clock::now() - start);
}

}  // namespace

int main() {
    engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
    engine::Engine engine;
    engine.Scenes().RegisterScene("Shop", [](engine::Scene& scene) {
        engine::GameObject& services = scene.CreateGameObject("Services");
        services.AddComponent<zk::APIRequest>();
        auto& injector = services.AddComponent<zk::DependencyInjector>();
        engine::GameObject& page = scene.CreateGameObject("Shop");
        page.SetActive(false);
        content::BuildShopScreen(page, services, injector, nullptr);
        g_Page = &page;
    });
    engine.Scenes().LoadScene("Shop");
    engine.Step(kFrame);
    engine::GameObject* page = g_Page;
    auto* list = page ? page->GetComponentInChildren<ProductCategoriesController>(true) : nullptr;
    if (!list) {
        std::fprintf(stderr, "the shop tab has no category list\n");
        return 1;
    }
    // The catalogue is handed over here; the tab's own load would ask a backend.
    if (auto* loader = page->GetComponentInChildren<ShopService>(true)) engine::Destroy(loader);
    engine.Step(kFrame);
    page->SetActive(true);
    const std::shared_ptr<ShopCategories> catalogue = Catalogue();
    const double median = MedianOfBuilds(kRuns, [&] { return BuildOnce(engine, *list, *catalogue); });
    std::size_t cards = 0;
    for (const auto& block : list->Blocks())
        if (block && block->m_ProductsController) cards += block->m_ProductsController->Products().size();
    std::printf("shop tab (median of %d builds, %zu cards in %zu blocks)\n", kRuns, cards, list->Blocks().size());
    PrintFigure("build 200 products", median, kTargetBuildMs);
    return cards == static_cast<std::size_t>(kProducts) ? 0 : 1;
}
