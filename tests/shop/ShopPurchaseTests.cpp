// The shop end to end against the local backend: deals, the catalogue, purchases paid from the wallet (and the
// refusals that leave it alone), previews, and malformed answers.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonReadError.hpp"
#include "shop/PurchaseService.hpp"
#include "shop/ShopRepository.hpp"
#include "support/BackendFixture.hpp"

namespace {

using namespace zk::Zentrik;

class ShopPurchaseTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        auto& api = scene->CreateGameObject("API").AddComponent<zk::APIRequest>();
        repository = &scene->CreateGameObject("Repository").AddComponent<APIShopRepository>();
        repository->_request = &api;
        engine::GameObject& cases = scene->CreateGameObject("UseCases");
        deals = &cases.AddComponent<DealsFinder>();
        products = &cases.AddComponent<ProductsFinder>();
        previewer = &cases.AddComponent<ProductPreviewer>();
        purchaser = &cases.AddComponent<ProductPurchaser>();
        for (ShopUseCase* useCase : std::vector<ShopUseCase*>{deals, products, previewer, purchaser})
            useCase->m_ShopRepository = repository;
        user = SignInGuest();
    }

    std::shared_ptr<ShowCase> Buy(const std::string& productId, const std::string& buyer = "") {
        return Await(
            purchaser->Execute(std::make_shared<ServerPurchaseReceipt>(buyer.empty() ? user : buyer, productId)));
    }

    double Gems() const { return state->Profile(user)->profile.wallet.balances.gems; }
    std::size_t Items() const { return state->Inventory(user)->items.size(); }

    engine::Scene* scene = nullptr;
    APIShopRepository* repository = nullptr;
    DealsFinder* deals = nullptr;
    ProductsFinder* products = nullptr;
    ProductPreviewer* previewer = nullptr;
    ProductPurchaser* purchaser = nullptr;
    std::string user;
};

TEST_F(ShopPurchaseTest, DealsAndTheCatalogueHoldWhatTheBackendSells) {
    std::shared_ptr<ShopDealCollection> offers = Await(deals->Execute());
    OnlyRequest("GET", "/shop/offer");
    ASSERT_EQ(offers->ShopDeals().size(), 3u);
    EXPECT_EQ(offers->ShopDeals()[1]->PrizeId(), 41);
    EXPECT_EQ(offers->ShopDeals()[1]->DealPrice(), 600);
    EXPECT_EQ(offers->ShopDeals()[1]->RealPrice(), 900);
    EXPECT_TRUE(offers->ShopDeals()[2]->IsCrypto());
    EXPECT_EQ(offers->Unclaimed().size(), 3u);

    backend.ClearRequests();
    std::shared_ptr<ShopCategories> catalogue = Await(products->Execute());
    OnlyRequest("GET", "/shop/products");
    ASSERT_EQ(catalogue->Categories().size(), 3u);
    ShopProductPtr superBox = catalogue->GetShopProduct("box-super");
    ASSERT_TRUE(superBox);
    EXPECT_EQ(superBox->Price(), 300);
    EXPECT_EQ(superBox->PriceToPay(), 250);
    EXPECT_TRUE(superBox->Discount()->IsFlash());
    EXPECT_EQ(superBox->Currency(), ShopProductCurrency::GEMS);
    EXPECT_EQ(superBox->Item()->ItemId(), 8);
    // Within a category, products without a discount end come before those with one.
    const auto& boxes = catalogue->Categories()[1]->Products();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->Id(), "box-hero");
    ShopProductPtr skin = catalogue->GetShopProduct("skin-nova");
    ASSERT_TRUE(skin);
    EXPECT_FALSE(skin->Stock()->Infinite());
    EXPECT_EQ(skin->Stock()->Available(), 10);
    EXPECT_EQ(catalogue->FreeProducts().size(), 1u);
}

TEST_F(ShopPurchaseTest, APurchaseDebitsTheWalletAndGivesTheItem) {
    ASSERT_TRUE(
        state->EditProfile(user, [](zk::ProfileHttpResponseData& data) { data.profile.wallet.balances.gems = 600; }));
    const std::size_t items = Items();
    std::shared_ptr<ShowCase> bought = Buy("box-hero");
    const localbackend::Request sent = OnlyRequest("POST", "/shop/purchase");
    // The receipt's fields, in this order.
    EXPECT_EQ(
        sent.body,
        "productId=box-hero&receipt%5Bprovider%5D=Server&receipt%5BproductId%5D=box-hero&receipt%5BuserId%5D=" + user);
    ASSERT_EQ(bought->RewardCollection()->Items().size(), 1u);
    EXPECT_EQ(bought->RewardCollection()->Items()[0]->ItemId(), 7);
    EXPECT_DOUBLE_EQ(Gems(), 500);
    EXPECT_EQ(Items(), items + 1);

    // A skin shows as a skin (its display hero) and takes one of the stock.
    std::shared_ptr<ShowCase> skin = Buy("skin-nova");
    EXPECT_EQ(skin->SkinCollection()->Skins().size(), 1u);
    EXPECT_DOUBLE_EQ(Gems(), 250);
    EXPECT_EQ(Await(products->Execute())->GetShopProduct("skin-nova")->Stock()->Available(), 9);
}

TEST_F(ShopPurchaseTest, RefusedPurchasesCostNothingAndGiveNothing) {
    ASSERT_TRUE(
        state->EditProfile(user, [](zk::ProfileHttpResponseData& data) { data.profile.wallet.balances.gems = 50; }));
    const std::size_t items = Items();
    const std::size_t heroes = state->Heroes(user)->size();
    struct Case {
        const char* productId;
        std::string buyer;
        int status;
    };
    const Case cases[] = {
        {"box-hero", "", 400},      // 100 gems, 50 held
        {"hero-bastion", "", 400},  // zeko
        {"gems-500", "", 400},      // paid with money: a store's receipt only
        {"no-such-product", "", 404}, {"box-hero", "someone-else", 403},
    };
    for (const Case& c : cases) {
        try {
            Buy(c.productId, c.buyer);
            ADD_FAILURE() << c.productId << " was bought";
        } catch (const zk::HttpException& refused) {
            EXPECT_EQ(refused.StatusCode(), c.status) << c.productId;
            EXPECT_FALSE(refused.Error().empty()) << c.productId;
        }
    }
    EXPECT_DOUBLE_EQ(Gems(), 50);
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(state->Heroes(user)->size(), heroes);
}

TEST_F(ShopPurchaseTest, APreviewShowsTheHeroesAndSkinsAndGrantsNothing) {
    std::shared_ptr<ShopCategories> catalogue = Await(products->Execute());
    backend.ClearRequests();
    const double gems = Gems();
    std::shared_ptr<ShowCase> preview = Await(previewer->Execute(catalogue->GetShopProduct("skin-nova")));
    EXPECT_EQ(OnlyRequest("POST", "/shop/preview").form.at("productId"), "skin-nova");
    EXPECT_TRUE(preview->RewardCollection()->Items().empty());
    EXPECT_EQ(preview->SkinCollection()->Skins().size(), 1u);
    EXPECT_DOUBLE_EQ(Gems(), gems);
}

TEST_F(ShopPurchaseTest, APurchaseAnswerThatDoesNotReadFailsThePurchase) {
    struct Case {
        const char* body;
        bool readerError;  // JsonReadError, else MalformedAnswer
    };
    for (Case c : {Case{R"({"statusCode":200})", false}, Case{R"({"data":{"items":[{"id":"x"}]}})", true},
                   Case{R"({"data":{"items":[)", true}}) {
        backend.Script("POST", "/shop/purchase", {200, c.body});
        if (c.readerError) {
            EXPECT_THROW(Buy("box-hero"), engine::json::JsonReadError) << c.body;
        } else {
            EXPECT_THROW(Buy("box-hero"), zk::MalformedAnswer) << c.body;
        }
    }
    backend.Script("GET", "/shop/products", {200, R"({"data":{"categories":[{"id":"c","products":[{"id":1}]}]}})"});
    EXPECT_THROW(Await(products->Execute()), engine::json::JsonReadError);
}

// The base of the selling services: never free, and a purchase announces the product.
class FixedPriceService : public PurchaseService {
public:
    std::string GetProductPrice(const ShopProductPtr& product) const override {
        return std::to_string(product->Price());
    }
    std::string GetProductDiscount(const ShopProductPtr&) const override { return ""; }
    void PrePurchase(const ShopProductPtr&, engine::Ref<ProductController>, engine::Ref<PurchaseService>) override {}
};

TEST_F(ShopPurchaseTest, ThePurchaseServiceBaseAnnouncesThePurchasedProduct) {
    ShopProductPtr product = Await(products->Execute())->GetShopProduct("box-hero");
    ASSERT_TRUE(product);
    auto& service = scene->CreateGameObject("Seller").AddComponent<FixedPriceService>();
    ShopProductPtr announced;
    const engine::EventToken token =
        PurchaseService::OnProductPurchased.Add([&announced](const ShopProductPtr& p) { announced = p; });
    EXPECT_FALSE(service.IsFree(product));
    service.Purchase(product);
    EXPECT_EQ(announced, product);
    PurchaseService::OnProductPurchased.Remove(token);
}

TEST_F(ShopPurchaseTest, TheMemoryShopAnswersAtOnceWithItsDemonstrationCatalogue) {
    auto& memory = scene->CreateGameObject("Memory").AddComponent<MemoryShopRepository>();
    engine::Task<std::shared_ptr<ShopDealCollection>> deals = memory.GetDeals();
    ASSERT_TRUE(deals.IsCompleted());
    EXPECT_TRUE(deals.Result()->ShopDeals().empty());

    engine::Task<std::vector<std::shared_ptr<ShopCategory>>> categories = memory.GetProducts();
    ASSERT_TRUE(categories.IsCompleted());
    ASSERT_EQ(categories.Result().size(), 1u);
    const ShopCategory& deals0 = *categories.Result()[0];
    EXPECT_EQ(deals0.Id(), "0");
    EXPECT_EQ(deals0.Name(), "DEALS");
    EXPECT_FALSE(deals0.Special());
    struct Product {
        const char* id;
        const char* name;
        const char* description;
        std::int32_t price;
        ShopProductCurrency currency;
        std::int32_t discount;
        std::int32_t discountEnd;
        std::int32_t available;
        std::int32_t total;
        bool infinite;
    };
    const Product expected[] = {
        {"321", "LGENEDARY GEM PACK", "5000 GEMS", 100, ShopProductCurrency::FIAT, 0, 0, 0, 0, true},
        {"123", "ASSAULT RIFLE", "MYTHIC", 5000, ShopProductCurrency::GEMS, 0, 0, 0, 0, true},
        {"123", "ASSAULT RIFLE", "MYTHIC", 5000, ShopProductCurrency::KV, 1000, 100000, 50, 100, false},
    };
    ASSERT_EQ(deals0.Products().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ShopProduct& product = *deals0.Products()[i];
        const Product& e = expected[i];
        EXPECT_EQ(product.Id(), e.id) << i;
        EXPECT_EQ(product.Name(), e.name) << i;
        EXPECT_EQ(product.Description(), e.description) << i;
        EXPECT_EQ(product.Price(), e.price) << i;
        EXPECT_EQ(product.Currency(), e.currency) << i;
        EXPECT_EQ(product.Discount()->Amount(), e.discount) << i;
        EXPECT_EQ(product.Discount()->EndsIn(), e.discountEnd) << i;
        EXPECT_EQ(product.Stock()->Available(), e.available) << i;
        EXPECT_EQ(product.Stock()->Total(), e.total) << i;
        EXPECT_EQ(product.Stock()->Infinite(), e.infinite) << i;
        EXPECT_EQ(product.Image(), "") << i;
        EXPECT_EQ(product.Provider(), "") << i;
        ASSERT_TRUE(product.Item()) << i;
        EXPECT_EQ(product.Item()->ItemId(), 0) << i;
        EXPECT_EQ(product.Item()->ItemAmount(), 0.0f) << i;
        EXPECT_FALSE(product.Item()->IsCrypto()) << i;
    }

    engine::Task<std::shared_ptr<ShowCase>> bought = memory.Purchase(nullptr);
    ASSERT_TRUE(bought.IsCompleted());
    EXPECT_TRUE(bought.Result()->RewardCollection()->Items().empty());
    EXPECT_TRUE(bought.Result()->HeroCollection()->Heros().empty());
    EXPECT_TRUE(bought.Result()->SkinCollection()->Skins().empty());
    EXPECT_THROW(static_cast<void>(memory.Preview(nullptr)), std::logic_error);
    EXPECT_TRUE(GameRequests().empty());
}

}  // namespace
