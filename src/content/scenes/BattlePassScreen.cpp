/*
 * Builds the battle-pass pop-up as a tree of game objects and joins their components with
 * pointers. The repository and use cases go onto the services object and into the injector. The
 * pop-up's logic components are then given that injector, and the buttons and grid cells are given
 * the logic components as their targets. The building order follows these links: a step takes the
 * address of something an earlier step created, so moving a block up can leave it without its
 * target. What is bought, claimed or shown is decided in the components, not here.
 */
#include "content/scenes/BattlePassScreen.hpp"

#include <string>

#include "backend/APIRequest.hpp"
#include "content/scenes/RewardScreenParts.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/BattlePassRepository.hpp"
#include "shop/BattlePassSeassonButtonController.hpp"
#include "shop/battlepass/BattlePassServices.hpp"
#include "shop/battlepass/BattlePassWidgets.hpp"

namespace content {

using engine::GameObject;
using namespace parts;
using namespace zk::Zentrik;

namespace {

// Sets the loop count, the reserved list size and the slider's upper end together, so the grid
// keeps one column per slider unit.
constexpr int kColumns = 150;
constexpr int kPointPrice = 50;
// One price for both tracks: the GOLD and the CRYPTO seller each receive it.
constexpr int kTrackPrice = 500;

// Builds one reward cell and binds its button to the cell's own Claim. The cell starts with an
// empty name and a button that cannot be pressed, so a claim is possible once the controller or
// its caller enables the button.
BattlePassRewardController& AddCell(GameObject& column, const char* name, BattlePassClaimService& claims) {
    GameObject& object = GameObject::Create(name, &column);
    auto& cell = object.AddComponent<BattlePassRewardController>();
    cell.m_CanvasGroup = &object.AddComponent<engine::CanvasGroup>();
    cell.m_RewardImage = &GameObject::Create("Picture", &object).AddComponent<engine::Image>();
    cell.m_RewardName = &Label(object, "Name", "");
    GameObject& claimed = GameObject::Create("Claimed", &object);
    Label(claimed, "Mark", "claimed");
    cell.m_ClaimedImage = &claimed.AddComponent<engine::CanvasGroup>();
    // The mark is hidden through its group's alpha, not by switching the object off.
    cell.m_ClaimedImage->SetAlpha(0.0f);
    cell.m_SkinGlow = &GameObject::Create("Glow", &object).AddComponent<engine::CanvasGroup>();
    cell.m_HeroEffect = &GameObject::Create("HeroEffect", &object).AddComponent<engine::CanvasGroup>();
    cell.m_RewardButton = &Button(object, "Claim", "Claim");
    cell.m_RewardButton->SetInteractable(false);
    cell.m_ClaimService = &claims;
    OnClick(*cell.m_RewardButton, cell, &BattlePassRewardController::Claim);
    return cell;
}

// Builds one step and appends it to the grid's list. The index is zero-based and the object's name
// one-based: i = 0 makes "Step 1" and i = 149 makes "Step 150".
void AddColumn(GameObject& steps, int i, BattlePassClaimService& claims, BattlePassPointPurchaseService& levels,
               BattlePassNormalContainerController& grid) {
    GameObject& object = GameObject::Create("Step " + std::to_string(i + 1), &steps);
    auto& column = object.AddComponent<BattlePassStepController>();
    auto& level = object.AddComponent<BattlePassLevelController>();
    level.m_LevelNumber = &Label(object, "Level", "");
    column.m_BattlePassLevelController = &level;
    column.m_FreeBattlePassRewardController = &AddCell(object, "Free", claims);
    column.m_GoldBattlePassRewardController = &AddCell(object, "Gold", claims);
    // The column keeps the row object as well as the cell inside it, so the crypto part can be
    // addressed as a whole.
    GameObject& cryptoRow = Panel(object, "CryptoRow", false);
    column.m_CryptoRewardSlotContainer = &cryptoRow;
    column.m_CryptoBattlePassRewardController = &AddCell(cryptoRow, "Crypto", claims);

    GameObject& buy = GameObject::Create("BuyLevel", &object);
    auto& purchase = buy.AddComponent<BattlePassPurchaseLevelController>();
    purchase.m_CanvasGroup = &buy.AddComponent<engine::CanvasGroup>();
    purchase.m_BattlePassPointPurchaseService = &levels;
    // The slot is shared: the purchase controller and the button animation both hold this same
    // object.
    GameObject& slot = Panel(buy, "Slot", false);
    purchase.m_Slot = &slot;
    purchase.m_Button = &Button(slot, "Buy", "Buy level");
    OnClick(*purchase.m_Button, purchase, &BattlePassPurchaseLevelController::Purchase);
    auto& bubble = buy.AddComponent<BattlePassButtonPurchaseAnimationController>();
    bubble.m_Slot = &slot;
    // Reads the button back from the purchase controller, so it has to come after m_Button is set.
    bubble.m_ButtonRectTransform = &purchase.m_Button->GetGameObject().GetTransform();
    column.m_BattlePassPurchaseLevelController = &purchase;
    // Columns are appended in call order, so the entry at position i is step i + 1.
    grid.m_BattlePassStepController.emplace_back(&column);
}

}  // namespace

void BuildBattlePassScreen(GameObject& canvas, GameObject& services, zk::DependencyInjector& injector) {
    // Looked up once and given to the battle-pass repository and, if it is created below, to the
    // profile repository.
    auto* request = services.GetComponent<zk::APIRequest>();
    GameObject& cases = GameObject::Create("BattlePassUseCases", &services);
    auto& repository = cases.AddComponent<APIBattlePassRepository>();
    repository._request = request;
    auto& finder = cases.AddComponent<BattlePassFinder>();
    auto& claimer = cases.AddComponent<BattlePassClaimer>();
    auto& fullClaimer = cases.AddComponent<BattlePassFullClaimer>();
    auto& purchaser = cases.AddComponent<BattlePassPurchaser>();
    auto& pointPurchaser = cases.AddComponent<BattlePassPointPurchaser>();
    // The casts give the braced list a single element type; five different pointer types would not
    // deduce one. A further use case has to be added to this list, or it gets neither a repository
    // nor a place in the injector.
    for (BattlePassUseCase* useCase :
         {static_cast<BattlePassUseCase*>(&finder), static_cast<BattlePassUseCase*>(&claimer),
          static_cast<BattlePassUseCase*>(&fullClaimer), static_cast<BattlePassUseCase*>(&purchaser),
          static_cast<BattlePassUseCase*>(&pointPurchaser)}) {
        useCase->m_BattlePassRepository = &repository;
        injector.m_Injections.emplace_back(useCase);
    }
    // The profile finder is shared with other screens, so one that the injector already resolves
    // is kept and no second one is registered.
    if (!injector.Get<zk::ProfileFinder>()) {
        auto& profiles = cases.AddComponent<zk::APIProfileRepository>();
        profiles._request = request;
        auto& profile = cases.AddComponent<zk::ProfileFinder>();
        profile.m_ProfileRepository = &profiles;
        injector.m_Injections.emplace_back(&profile);
    }

    zk::PopupManager& popup = ScreenPopup(canvas, "BattlePassPopup", "Battle pass");
    GameObject& box = *popup.m_PopupContainer;
    // The row is optional: when the canvas has none, the pop-up is still built but gets no "Open"
    // button. The row must therefore exist before this function runs.
    if (engine::Transform* row = canvas.GetTransform().Find("ProfileRow/BattlePass"))
        OnClick(Button(row->GetGameObject(), "Open", "Battle pass"), popup, &zk::PopupManager::Open);

    // These components live inside the pop-up's container, so they are active only while the
    // container is.
    GameObject& logic = GameObject::Create("Logic", &box);
    auto& loader = logic.AddComponent<BattlePassService>();
    loader.m_DependencyInjector = &injector;
    auto& claims = logic.AddComponent<BattlePassClaimService>();
    claims.m_DependencyInjector = &injector;
    auto& tracks = logic.AddComponent<BattlePassPurchaseService>();
    tracks.m_DependencyInjector = &injector;
    auto& levels = logic.AddComponent<BattlePassPointPurchaseService>();
    levels.m_DependencyInjector = &injector;
    levels.m_Price = kPointPrice;
    // One notice serves the level purchase and both tracks.
    zk::PopupManager& short1 = ScreenPopup(canvas, "BattlePassGemsPopup", "Not enough gems");
    levels.m_PurchaseGemsPopup = &short1;
    tracks.m_PopupGoldBattlePass = &short1;
    tracks.m_PopupCryptoBattlePass = &short1;

    GameObject& seasons = GameObject::Create("Seasons", &box);
    auto& season = GameObject::Create("Season 1", &seasons).AddComponent<BattlePassSeassonButtonController>();
    season.m_Seasson = 1;
    season.m_ButtonImage = &season.GetGameObject().AddComponent<engine::Image>();
    GameObject& seasonButton = season.GetGameObject();
    Label(seasonButton, "Label", "Season 1");
    OnClick(seasonButton.AddComponent<engine::Button>(), season,
            &BattlePassSeassonButtonController::ChangeBattlePassSeasson);

    // The pairs hold the names as const char*, so "BuyGold" and "BuyCrypto" share one type despite
    // their different lengths. Each button carries its own seller, and both sellers go through the
    // same purchase service.
    for (auto [name, type] :
         {std::pair{"BuyGold", BattlePassType::GOLD}, std::pair{"BuyCrypto", BattlePassType::CRYPTO}}) {
        engine::Button& button = Button(box, name, type == BattlePassType::GOLD ? "Buy GOLD pass" : "Buy CRYPTO pass");
        auto& seller = button.GetGameObject().AddComponent<BattlePassPurchaserController>();
        seller.m_Service = &tracks;
        seller.m_BattlePassType = type;
        seller.m_Price = kTrackPrice;
        OnClick(button, seller, &BattlePassPurchaserController::Purchase);
    }
    OnClick(Button(box, "ClaimAll", "Claim all"), claims, &BattlePassClaimService::ClaimAll);

    GameObject& gridObject = GameObject::Create("Grid", &box);
    auto& container = gridObject.AddComponent<BattlePassContainerController>();
    container.m_CanvasGroup = &gridObject.AddComponent<engine::CanvasGroup>();
    // The grid starts fully transparent and nothing in this function raises the alpha again.
    container.m_CanvasGroup->SetAlpha(0.0f);
    container.m_LeftCryptoTicket = &Panel(gridObject, "CryptoTicket", false);
    container.m_GoldLockedPass = &Panel(gridObject, "GoldLocked", false);
    Label(*container.m_GoldLockedPass, "Label", "GOLD pass not bought");
    container.m_CryptoLockedPass = &Panel(gridObject, "CryptoLocked", false);
    Label(*container.m_CryptoLockedPass, "Label", "CRYPTO pass not bought");
    auto& grid = gridObject.AddComponent<BattlePassNormalContainerController>();
    auto& slider = GameObject::Create("Level", &gridObject).AddComponent<engine::Slider>();
    // The maximum is 150 + 0.5 = 150.5, so a value of 150 stops half a unit short of the end. The
    // slider is a display and does not take input.
    slider.SetMaxValue(static_cast<float>(kColumns) + 0.5f);
    slider.SetInteractable(false);
    grid.m_Slider = &slider;
    // The container and the grid controller point at the same locked panel, which has to be
    // created before this line.
    grid.m_GoldLockedBattlePass = container.m_GoldLockedPass;
    container.m_BattlePassNormalContainerController = &grid;
    gridObject.AddComponent<BattlePassSliderPuchaseAnimationController>().m_Slider = &slider;

    auto& scrollView = GameObject::Create("Strip", &gridObject).AddComponent<engine::ScrollRect>();
    GameObject& steps = GameObject::Create("Steps", &scrollView.GetGameObject());
    scrollView.SetContent(&steps.GetTransform());
    // Room for all columns is taken at once, so the list does not grow in steps while the loop
    // appends.
    grid.m_BattlePassStepController.reserve(kColumns);
    for (int i = 0; i < kColumns; ++i) AddColumn(steps, i, claims, levels, grid);
    loader.m_BattlePassContainerController = &container;

    GameObject& scrollObject = GameObject::Create("ToCurrent", &box);
    auto& scroll = scrollObject.AddComponent<BattlePassScrollToCurrentController>();
    // There is a single strip, so the normal and the crypto target are the same scroll view.
    scroll.m_NormalScrollRect = &scrollView;
    scroll.m_CryptoScrollRect = &scrollView;
    Label(scrollObject, "Label", "My level");
    OnClick(scrollObject.AddComponent<engine::Button>(), scroll, &BattlePassScrollToCurrentController::Scroll);
}

}  // namespace content
