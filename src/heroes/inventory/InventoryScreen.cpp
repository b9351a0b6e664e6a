/*
 * Loads the player's inventory, shows it as tiles and lets a box be opened from a detail panel.
 * InventoryService reads through FindInventoryService and hands the result to the grid, which
 * makes the tiles. A pressed tile raises OnItemSelected, heard by the tiles and the panel; an
 * opened item raises OnClaim, on which the service clears the grid and reads again. Both events
 * are static and outlive the scene's objects, so listeners add themselves at the start and must
 * remove themselves when destroyed.
 */
#include "heroes/inventory/InventoryScreen.hpp"

#include <exception>
#include <utility>

#include "backend/RepositorySupport.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/RoutineUtility.hpp"
#include "heroes/ItemNames.hpp"
#include "heroes/OpenBoxService.hpp"
#include "lobby/shell/TextFormat.hpp"

namespace zk {

using Zentrik::Inventory;
using Zentrik::InventoryItem;
using Zentrik::InventoryItemPtr;

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

std::string AmountText(const InventoryItem& item) { return TextFormat::Shortest(item.ItemAmount()); }

void ShowPrize(const engine::Ref<SpritesContainer>& sprites, const engine::Ref<engine::Image>& image, int itemId) {
    if (sprites && image) RoutineUtility::ExecuteRoutine(sprites->SetPrizeSprite(image, itemId));
}

}  // namespace

// ---- FindInventoryService.

void FindInventoryService::Awake() {
    if (m_DependencyInjector) m_InventoryFinder = m_DependencyInjector->Get<Zentrik::InventoryFinder>();
}

engine::Task<std::shared_ptr<Inventory>> FindInventoryService::Execute() {
    // The missing finder is reported through the task, so Print handles it in the same catch as a
    // failed request.
    if (!m_InventoryFinder)
        return engine::Task<std::shared_ptr<Inventory>>::FromException(
            std::make_exception_ptr(UnsetReference("[inventory] no InventoryFinder in the screen's injector")));
    return m_InventoryFinder->Execute();
}

void ClaimInventoryItemService::Execute(const InventoryItemPtr& item) {
    engine::Log::Info("[inventory] claim of item " + std::to_string(item ? item->ItemId() : -1) + " asked for");
}

// ---- InventoryService.

void InventoryService::Start() {
    InventoryItemShowcaseController::OnClaim.Add(this, &InventoryService::Claim);
    engine::Forget(PrintItems());
}

void InventoryService::OnDestroy() { InventoryItemShowcaseController::OnClaim.Remove(this, &InventoryService::Claim); }

// The new number makes any earlier read still under way stale.
engine::Task<void> InventoryService::PrintItems() { return Print(engine::Ref<InventoryService>(this), ++m_Print); }

engine::Task<void> InventoryService::Print(engine::Ref<InventoryService> self, std::uint64_t print) {
    self->m_Loading = true;
    SetShown(self->m_ErrorPanel, false);
    std::shared_ptr<Inventory> inventory;
    std::string failed;
    try {
        // Kept inside the try so that an unset reference also ends at the error panel.
        FindInventoryService& finder =
            RequireReference(self->m_FindInventoryItem, "InventoryService.m_FindInventoryItem");
        engine::Task<std::shared_ptr<Inventory>> found = finder.Execute();
        inventory = co_await found;
    } catch (const std::exception& failure) {
        failed = failure.what();
    }
    // Gone with its scene, or read again meanwhile: the newer read shows its own.
    if (!self || self->m_Print != print) co_return;
    // Reached by the newest read alone: a superseded one returns above and leaves the flag set for
    // the read that replaced it.
    self->m_Loading = false;
    if (!failed.empty()) {
        // Not knowing what the player owns is not owning nothing: the grid stays as it was.
        engine::Log::Error("[inventory] the inventory did not load: " + failed);
        SetShown(self->m_ErrorPanel, true);
        co_return;
    }
    self->m_Inventory = inventory;
    if (!inventory || inventory->Items().empty()) {
        SetShown(self->m_EmptyText, true);
        co_return;
    }
    if (InventoryGridItemController* grid = self->m_InventoryGridItemController.Get()) grid->Initialize(inventory);
}

void InventoryService::Claim(InventoryItemShowcaseController& /*panel*/) {
    // Initialize adds tiles to the pool without removing the old ones, so the grid has to be
    // emptied before a new read fills it.
    if (InventoryGridItemController* grid = m_InventoryGridItemController.Get()) grid->ClearSlots();
    engine::Forget(PrintItems());
}

void InventoryService::Retry() {
    if (InventoryGridItemController* grid = m_InventoryGridItemController.Get()) grid->ClearSlots();
    engine::Forget(PrintItems());
}

// ---- The grid and its tiles.

void InventoryGridItemController::Initialize(const ParamsPtr& params) {
    auto inventory = std::dynamic_pointer_cast<Inventory>(params);
    if (!inventory) return;
    m_ItemList = inventory->Items();
    if (!m_InventoryItem) {
        engine::Log::Error("[inventory] the tile template is not set");
        return;
    }
    m_Pool.reserve(m_Pool.size() + m_ItemList.size());
    for (const InventoryItemPtr& item : m_ItemList) {
        // Tiles are cloned from the template, and the pool keeps a Ref to each one so that
        // ClearSlots can destroy them.
        engine::GameObject* tile = engine::Instantiate(*m_InventoryItem);
        if (!tile) continue;
        if (item) tile->SetName("Item" + std::to_string(item->ItemId()));
        if (auto* widget = tile->GetComponent<InventoryItemController>()) widget->Initialize(item);
        m_Pool.emplace_back(tile);
    }
}

void InventoryGridItemController::ClearSlots() {
    for (const engine::Ref<engine::GameObject>& tile : m_Pool)
        if (tile) engine::Destroy(tile.Get());
    m_Pool.clear();
}

void InventoryItemController::Awake() { OnItemSelected.Add(this, &InventoryItemController::Unselect); }

void InventoryItemController::OnDestroy() { OnItemSelected.Remove(this, &InventoryItemController::Unselect); }

void InventoryItemController::Initialize(const ParamsPtr& params) {
    // A null or foreign parameter leaves m_InventoryItem null: the tile is still shown, but its
    // picture, amount and marker are not written.
    m_InventoryItem = std::dynamic_pointer_cast<InventoryItem>(params);
    if (m_ContainerImage) m_ContainerImage->SetSpriteId(m_ContainerUnSelectedSprite);
    if (m_InventoryItem) {
        ShowPrize(m_SpritesContainer, m_ItemImage, m_InventoryItem->ItemId());
        if (m_ItemAmount) m_ItemAmount->SetText(AmountText(*m_InventoryItem));
        if (m_CryptoMarker) m_CryptoMarker->SetEnabled(m_InventoryItem->IsCrypto());
    }
    GetGameObject().GetTransform().SetLocalScale(engine::Vector3::One());
    GetGameObject().SetActive(true);
}

void InventoryItemController::Select() {
    // The event reaches this tile's own Unselect as well as the others'. With tiles A, B and C,
    // pressing B runs Unselect on all three; only B has the flag set, so B takes the selected
    // sprite and A and C the plain one. The flag must be up before Invoke and down after it, or a
    // later press elsewhere would leave B marked.
    m_IsSelected = true;
    OnItemSelected.Invoke(m_InventoryItem);
    m_IsSelected = false;
}

void InventoryItemController::Unselect(const InventoryItemPtr& /*item*/) {
    if (m_ContainerImage)
        m_ContainerImage->SetSpriteId(m_IsSelected ? m_ContainerSelectedSprite : m_ContainerUnSelectedSprite);
}

bool InventoryItemController::ShowsSelected() const {
    return m_ContainerImage && m_ContainerImage->SpriteId() == m_ContainerSelectedSprite;
}

// ---- The detail panel.

void InventoryItemShowcaseController::Awake() {
    // The subscription is made before the panel hides itself and does not depend on it being
    // active; a pressed tile reaches Initialize, which shows the panel again.
    InventoryItemController::OnItemSelected.Add(this, &InventoryItemShowcaseController::OnItemSelected);
    GetGameObject().SetActive(false);
}

void InventoryItemShowcaseController::OnDestroy() {
    InventoryItemController::OnItemSelected.Remove(this, &InventoryItemShowcaseController::OnItemSelected);
}

void InventoryItemShowcaseController::Initialize(const ParamsPtr& params) {
    auto item = std::dynamic_pointer_cast<InventoryItem>(params);
    GetGameObject().SetActive(true);
    m_InventoryItem = item;
    if (!item) return;
    ShowPrize(m_SpritesContainer, m_ItemImage, item->ItemId());
    if (m_ItemAmount) m_ItemAmount->SetText(AmountText(*item));
    if (m_ItemName) {
        // A name that cannot be read is logged and skipped, so the buttons below are still set for
        // the new item.
        try {
            m_ItemName->Initialize(std::make_shared<LocalizationParams>(
                Zentrik::ItemNames::GetFromSingleton(item->ItemId()).I18Label(), "", ""));
        } catch (const std::exception& failure) {
            engine::Log::Error(std::string("[inventory] the item's name does not read: ") + failure.what());
        }
    }
    // Only a box gets the open button; the claim button stays hidden for every item.
    m_Button = item->IsBox();
    SetShown(m_ButtonClaimPrize, false);
    SetShown(m_ButtonOpenPrize, m_Button);
}

void InventoryItemShowcaseController::Claim() { engine::Forget(ClaimTask()); }

engine::Task<void> InventoryItemShowcaseController::ClaimTask() {
    // The item is passed by value, so pressing another tile while the box opens does not change
    // which one is opened.
    return Open(engine::Ref<InventoryItemShowcaseController>(this), m_InventoryItem);
}

engine::Task<void> InventoryItemShowcaseController::Open(engine::Ref<InventoryItemShowcaseController> self,
                                                         InventoryItemPtr item) {
    if (!item) co_return;
    if (item->IsBox()) {
        OpenBoxService& opener = RequireReference(OpenBoxService::Instance, "OpenBoxService::Instance");
        engine::Task<void> opening = opener.Execute(item->ItemId());
        // If opening throws, the coroutine ends here: no OnClaim is raised, the grid is not
        // rebuilt and the panel stays open.
        co_await opening;
    }
    if (!self) co_return;
    // A non-box item arrives here directly, with nothing opened, and still causes a fresh read.
    OnClaim.Invoke(*self);
    self->GetGameObject().SetActive(false);
}

void InventoryItemShowcaseController::OnDisablePopUp() {
    if (m_PopUp) m_PopUp->SetActive(!m_PopUp->ActiveSelf());
}

}  // namespace zk
