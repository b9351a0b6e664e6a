// The lobby's shop tab against the local backend: the catalogue on its cards, the preview, purchases with gems
// and tokens that the backend charges once, refusals and failures that the player is told of and that leave
// the wallet alone, and catalogue or purchase answers that do not read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "content/scenes/ShopScreen.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/ShowCaseController.hpp"
#include "shop/ShowCaseService.hpp"
#include "shop/screen/CurrencyPurchases.hpp"
#include "shop/screen/ProductPreview.hpp"
#include "shop/screen/ShopServices.hpp"
#include "shop/screen/ShopWidgets.hpp"
#include "support/BackendFixture.hpp"

namespace {

using namespace zk::Zentrik;
using engine::GameObject;

// The scene's showcase: keeps what it was handed.
class RecordingShowCase : public ShowCaseController {
public:
    using Controller::Initialize;
    void Initialize(const zk::ParamsPtr& params) override {
        shown.push_back(std::dynamic_pointer_cast<ShowCase>(params));
    }
    std::vector<std::shared_ptr<ShowCase>> shown;
};

struct Notice {
    std::string title;
    std::string message;
    zk::NotificationActionPtr action;
};

class ShopScreenTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        user = SignInGuest();
        SetWallet(600, 0);
        services = &scene->CreateGameObject("Services");
        services->AddComponent<zk::APIRequest>();
        injector = &services->AddComponent<zk::DependencyInjector>();

        GameObject& showcaseObject = scene->CreateGameObject("ShowCase");
        showcase = &showcaseObject.AddComponent<RecordingShowCase>();
        showcaseObject.AddComponent<ShowCaseService>().m_ShowCaseController = showcase;

        GameObject& walletObject = scene->CreateGameObject("Wallet");
        wallet = &walletObject.AddComponent<zk::WalletController>();
        gemsText = &GameObject::Create("Gems", &walletObject).AddComponent<engine::Text>("");
        wallet->m_GemsBalance = gemsText;

        listener = zk::NotificationBridge::Instance().Listen([this](const std::string& title,
                                                                    const std::string& message, std::optional<bool>,
                                                                    const zk::NotificationActionPtr& action) {
            notices.push_back({title, message, action});
        });
        purchasedToken =
            PurchaseService::OnProductPurchased.Add([this](const ShopProductPtr& p) { purchased.push_back(p->Id()); });
    }

    void TearDown() override {
        zk::NotificationBridge::Instance().Unlisten(listener);
        PurchaseService::OnProductPurchased.Remove(purchasedToken);
        zk::SharedData<zk::Profile>::Instance().Remove(zk::SharedDataKeys::Profile);
        BackendFixture::TearDown();
    }

    void SetWallet(double gems, double kv) {
        ASSERT_TRUE(state->EditProfile(user, [gems, kv](zk::ProfileHttpResponseData& data) {
            data.profile.wallet.balances.gems = gems;
            data.profile.wallet.balances.kv = kv;
        }));
    }

    // The stored profile as the lobby has it, the shop built into its page, and the catalogue on screen.
    void OpenShop() {
        auto& profiles = services->AddComponent<zk::APIProfileRepository>();
        profiles._request = services->GetComponent<zk::APIRequest>();
        auto& finder = services->AddComponent<zk::ProfileFinder>();
        finder.m_ProfileRepository = &profiles;
        zk::ProfilePtr profile = Await(finder.Execute());
        ASSERT_TRUE(profile);
        zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, profile);
        wallet->Initialize(profile->Wallet());
        page = &scene->CreateGameObject("Shop");
        page->SetActive(false);
        content::BuildShopScreen(*page, *services, *injector, wallet);
        page->SetActive(true);
        categories = page->GetComponentInChildren<ProductCategoriesController>();
        preview = page->GetComponentInChildren<ProductPreviewController>();
        ASSERT_TRUE(categories && preview);
        ASSERT_TRUE(UntilIo([this] { return Card("box-hero") != nullptr; })) << "the catalogue never showed";
        backend.ClearRequests();
    }

    // The shown card of a product (the templates carry no product).
    ProductController* Card(const std::string& productId) const {
        for (ProductController* card : page->GetComponentsInChildren<ProductController>(true))
            if (card->Product() && card->Product()->Id() == productId && !card->IsDestroying() &&
                card->GetGameObject().ActiveInHierarchy())
                return card;
        return nullptr;
    }

    static std::string TextOf(const engine::Ref<engine::Text>& text) { return text ? text->GetText() : "<none>"; }

    std::size_t Count(const std::string& method, const std::string& path) const {
        std::size_t n = 0;
        for (const localbackend::Request& r : GameRequests()) n += r.method == method && r.path == path ? 1 : 0;
        return n;
    }

    double Gems() const { return state->Profile(user)->profile.wallet.balances.gems; }

    // The card's tap, the preview, then the preview's purchase button: the confirmation dialog.
    Notice AskToBuy(const std::string& productId) {
        ProductController* card = Card(productId);
        EXPECT_TRUE(card) << productId;
        if (!card) return {};
        card->PrePurchase();
        EXPECT_TRUE(UntilIo([&] { return preview->ShownProduct() && preview->ShownProduct()->Id() == productId; }));
        const std::size_t before = notices.size();
        preview->Purchase();
        EXPECT_EQ(notices.size(), before + 1) << "no dialog for " << productId;
        return notices.size() > before ? notices.back() : Notice{};
    }

    static void Yes(const Notice& dialog) {
        ASSERT_TRUE(dialog.action);
        EXPECT_EQ(dialog.action->Text(), "YES");
        dialog.action->Action()(std::any());
    }

    bool Told(const std::string& title) const {
        for (const Notice& n : notices)
            if (n.title == title) return true;
        return false;
    }

    engine::Scene* scene = nullptr;
    GameObject* services = nullptr;
    GameObject* page = nullptr;
    zk::DependencyInjector* injector = nullptr;
    RecordingShowCase* showcase = nullptr;
    zk::WalletController* wallet = nullptr;
    engine::Text* gemsText = nullptr;
    ProductCategoriesController* categories = nullptr;
    ProductPreviewController* preview = nullptr;
    std::string user;
    std::vector<Notice> notices;
    std::vector<std::string> purchased;
    zk::NotificationBridge::ListenerId listener = 0;
    engine::EventToken purchasedToken = 0;
};

TEST_F(ShopScreenTest, TheCatalogueShowsEachCategoryWithItsPricesAndTimes) {
    OpenShop();
    ASSERT_EQ(categories->Blocks().size(), 3u);
    struct Case {
        const char* id;
        const char* cost;
        const char* oldPrice;
    };
    for (Case c : {Case{"gems-free", "FREE", ""}, Case{"box-hero", "100", ""}, Case{"box-super", "250", "300"},
                   Case{"box-kv", "40", ""}}) {
        ProductController* card = Card(c.id);
        ASSERT_TRUE(card) << c.id;
        EXPECT_EQ(TextOf(card->m_ProductCost), c.cost) << c.id;
        EXPECT_EQ(TextOf(card->m_ProductDiscountCost), c.oldPrice) << c.id;
    }
    // The timed discount counts down; the limited skin shows its stock.
    ProductController* superBox = Card("box-super");
    ASSERT_TRUE(superBox->m_ProductDiscountLabelController);
    EXPECT_TRUE(superBox->m_ProductDiscountLabelController->GetGameObject().ActiveSelf());
    EXPECT_NE(TextOf(superBox->m_ProductDiscountLabelController->m_EndsIn).find('h'), std::string::npos);
    EXPECT_EQ(TextOf(Card("skin-nova")->m_ProductStock), "10/10");
    EXPECT_TRUE(Card("skin-nova")->m_ProductStockContainer->ActiveSelf());

    // A tab shows its own block only.
    auto tabs = page->GetComponentsInChildren<ProductCategorySelectorController>(true);
    ProductCategorySelectorController* special = nullptr;
    for (auto* tab : tabs)
        if (tab->Category() && tab->Category()->Id() == "special") special = tab;
    ASSERT_TRUE(special);
    special->Change();
    EXPECT_EQ(Card("box-hero"), nullptr);
    EXPECT_NE(Card("skin-nova"), nullptr);
}

TEST_F(ShopScreenTest, ABoughtSkinIsChargedOnceShownAndTheWalletShowsTheNewBalance) {
    OpenShop();
    const Notice dialog = AskToBuy("skin-nova");
    EXPECT_EQ(dialog.title, "Confirm");
    EXPECT_EQ(dialog.message, "Are you sure you want to spend 250 on NOVA NEON?");
    EXPECT_EQ(Count("POST", "/shop/purchase"), 0u) << "nothing is sent before the player's YES";
    Yes(dialog);
    ASSERT_TRUE(UntilIo([this] { return !showcase->shown.empty() && gemsText->GetText() == "350"; }));
    EXPECT_EQ(Count("POST", "/shop/purchase"), 1u);
    EXPECT_DOUBLE_EQ(Gems(), 350);
    EXPECT_EQ(purchased, std::vector<std::string>{"skin-nova"});
    ASSERT_EQ(showcase->shown.size(), 1u);
    ASSERT_TRUE(showcase->shown[0]);
    EXPECT_EQ(showcase->shown[0]->SkinCollection()->Skins().size(), 1u);
    // The preview clears, and the shop reloads a second later with the stock taken.
    EXPECT_EQ(preview->ShownProduct(), nullptr);
    Seconds(1.1f);
    ASSERT_TRUE(UntilIo([this] { return Card("skin-nova") && TextOf(Card("skin-nova")->m_ProductStock) == "9/10"; }));
}

TEST_F(ShopScreenTest, TooFewGemsAreRefusedBeforeAnyRequestAndPointAtAGemPack) {
    SetWallet(99, 0);
    OpenShop();
    Card("box-hero")->PrePurchase();
    ASSERT_TRUE(UntilIo([this] { return preview->ShownProduct() != nullptr; }));
    backend.ClearRequests();
    preview->Purchase();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().message, "Do you need 100 GEMS");
    EXPECT_FALSE(notices.back().action);
    // Only the gem pack that covers the price is left on screen, highlighted.
    ProductController* pack = Card("gems-500");
    ASSERT_TRUE(pack);
    EXPECT_TRUE(pack->m_Highlight->ActiveSelf());
    EXPECT_EQ(Card("box-hero"), nullptr);
    Frames(30);
    EXPECT_EQ(Count("POST", "/shop/purchase"), 0u);
    EXPECT_DOUBLE_EQ(Gems(), 99);
    EXPECT_TRUE(purchased.empty());
    // Back to the whole shop.
    categories->Reset();
    EXPECT_NE(Card("box-hero"), nullptr);
}

TEST_F(ShopScreenTest, AConfirmedPurchaseTheBackendRefusesIsToldAndChargesNothing) {
    // Tokens are not checked before the dialog: the backend refuses 40 kv from an empty balance.
    OpenShop();
    Yes(AskToBuy("box-kv"));
    ASSERT_TRUE(UntilIo([this] { return Told(kPurchaseFailedTitle); }));
    EXPECT_FALSE(notices.back().message.empty());
    EXPECT_EQ(Count("POST", "/shop/purchase"), 1u);
    EXPECT_TRUE(purchased.empty());
    EXPECT_TRUE(showcase->shown.empty());
    EXPECT_DOUBLE_EQ(state->Profile(user)->profile.wallet.balances.kv, 0);
    EXPECT_DOUBLE_EQ(Gems(), 600);
}

TEST_F(ShopScreenTest, AFailedPurchaseRequestIsShownToThePlayerAndTheWalletIsUnchanged) {
    OpenShop();
    ASSERT_TRUE(UntilIo([this] { return gemsText->GetText() == "600"; }));
    backend.Script("POST", "/shop/purchase", {500, R"({"statusCode":500,"success":false,"message":"Server down"})"});
    Yes(AskToBuy("box-hero"));
    ASSERT_TRUE(UntilIo([this] { return Told(kPurchaseFailedTitle); }));
    EXPECT_EQ(notices.back().message, "Server down");
    Frames(30);
    EXPECT_EQ(gemsText->GetText(), "600");
    EXPECT_DOUBLE_EQ(Gems(), 600);
    EXPECT_TRUE(purchased.empty());
    EXPECT_TRUE(showcase->shown.empty());
    EXPECT_EQ(Count("POST", "/shop/purchase"), 1u) << "a failed purchase is not sent again";
}

TEST_F(ShopScreenTest, TwoPurchasesAtOnceAreEachChargedOnce) {
    OpenShop();
    const Notice first = AskToBuy("skin-nova");
    const Notice second = AskToBuy("skin-nova");
    Yes(first);
    Yes(second);
    ASSERT_TRUE(UntilIo([this] { return purchased.size() == 2 && showcase->shown.size() == 2; }));
    EXPECT_EQ(Count("POST", "/shop/purchase"), 2u);
    EXPECT_DOUBLE_EQ(Gems(), 100);
    ASSERT_TRUE(UntilIo([this] { return gemsText->GetText() == "100"; }));
}

TEST_F(ShopScreenTest, AnUnreadablePurchaseAnswerIsToldOnceAndTheScreenGoesOn) {
    OpenShop();
    backend.Script("POST", "/shop/purchase", {200, R"({"data":{"items":[)"});
    Yes(AskToBuy("box-hero"));
    ASSERT_TRUE(UntilIo([this] { return Told(kPurchaseFailedTitle); }));
    EXPECT_TRUE(Logged("[shop] the purchase of \"box-hero\" failed"));
    EXPECT_TRUE(purchased.empty());
    EXPECT_TRUE(showcase->shown.empty());
    Frames(30);
    EXPECT_EQ(Count("POST", "/shop/purchase"), 1u);
    // The next purchase goes through as usual.
    backend.Unscript("POST", "/shop/purchase");
    Yes(AskToBuy("skin-nova"));
    ASSERT_TRUE(UntilIo([this] { return purchased.size() == 1; }));
    EXPECT_DOUBLE_EQ(Gems(), 350);
}

TEST_F(ShopScreenTest, ACatalogueWithUnreadableEntriesShowsTheRestWithALineForEach) {
    backend.Script("GET", "/shop/products", {200, R"({"statusCode":200,"success":true,"message":"","extra":{"a":1},
      "data":{"categories":[
        {"id":"odd","name":"odd","special":false,"layout":"unknown","products":[
          {"id":"neg-price","name":"N","description":"","image":"1","price":-5,"provider":"","currency":1,
           "stock":{"available":0,"total":0,"infinite":true},"discount":{"amount":0,"endsIn":0},
           "item":{"id":7,"amount":1,"isCrypto":false,"index":-1}},
          {"id":"odd-currency","name":"C","description":"","image":"1","price":5,"provider":"","currency":9,
           "stock":{"available":0,"total":0,"infinite":true},"discount":{"amount":0,"endsIn":0},
           "item":{"id":7,"amount":1,"isCrypto":false,"index":-1}},
          {"id":"past-end","name":"P","description":"","image":"1","price":50,"provider":"","currency":1,
           "stock":{"available":0,"total":0,"infinite":true},"discount":{"amount":10,"endsIn":-3600},
           "item":{"id":7,"amount":1,"isCrypto":false,"index":-1}},
          {"id":"box-hero","name":"HERO BOX","description":"","image":"3","price":100,"provider":"","currency":1,
           "stock":{"available":0,"total":0,"infinite":true},"discount":{"amount":0,"endsIn":0},
           "item":{"id":7,"amount":1,"isCrypto":false,"index":-1}}]}]}})"});
    OpenShop();
    EXPECT_TRUE(Logged("\"neg-price\" of category \"odd\" has a negative price"));
    EXPECT_TRUE(Logged("\"odd-currency\" of category \"odd\" has an unknown currency"));
    EXPECT_TRUE(Logged("\"past-end\" has a negative discount end"));
    EXPECT_EQ(Card("neg-price"), nullptr);
    EXPECT_EQ(Card("odd-currency"), nullptr);
    ASSERT_TRUE(Card("past-end"));
    EXPECT_EQ(TextOf(Card("past-end")->m_ProductDiscountLabelController->m_EndsIn), "00h 00m");
    EXPECT_EQ(TextOf(Card("past-end")->m_ProductCost), "40");
    // The rest of the screen works: the good product is bought once.
    backend.Unscript("GET", "/shop/products");
    Yes(AskToBuy("box-hero"));
    ASSERT_TRUE(UntilIo([this] { return purchased.size() == 1; }));
    EXPECT_EQ(Count("POST", "/shop/purchase"), 1u);
    EXPECT_DOUBLE_EQ(Gems(), 500);
}

TEST_F(ShopScreenTest, ACatalogueThatDoesNotLoadLeavesTheScreenAsItWas) {
    OpenShop();
    const std::size_t blocks = categories->Blocks().size();
    backend.Script("GET", "/shop/products", {200, R"({"data":{"categories":[{"id":"c","products":[{"id":1}]}]}})"});
    auto* service = page->GetComponentInChildren<ShopService>();
    ASSERT_TRUE(service);
    engine::Task<void> reload = service->Execute();
    Await(reload);
    EXPECT_TRUE(Logged("[shop] the catalogue did not load"));
    EXPECT_EQ(categories->Blocks().size(), blocks);
    EXPECT_NE(Card("box-hero"), nullptr);
}

}  // namespace
