#pragma once
// The inventory screen: the items the player owns as a grid of tiles; a pressed tile is marked and opens the detail
// panel (picture, amount, localised name), which offers to open a box through the lobby's box opener and then
// rebuilds the grid from a fresh inventory. A failed read is shown as an error with a retry, never as an empty
// inventory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/LocalizationController.hpp"
#include "framework/SpritesContainer.hpp"
#include "heroes/InventoryItem.hpp"
#include "heroes/InventoryRepository.hpp"

namespace zk {

class InventoryItemShowcaseController;

// The inventory read, or the request's failure (a failure is never an empty inventory).
class FindInventoryService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<Zentrik::InventoryFinder> m_InventoryFinder;  // taken from the injector at creation

    engine::Task<std::shared_ptr<Zentrik::Inventory>> Execute();

protected:
    void Awake() override;
};

// Held by the screen, never called by it: a non-box item has no claim step here.
class ClaimInventoryItemService : public Service {
public:
    void Execute(const Zentrik::InventoryItemPtr& item);
};

class InventoryGridItemController : public Controller {
public:
    engine::Ref<engine::GameObject> m_InventoryItem;  // the tile template

    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    std::vector<Zentrik::InventoryItemPtr> m_ItemList;

    using Controller::Initialize;
    // An Inventory: one tile per item, in order; no loaded report.
    void Initialize(const ParamsPtr& params) override;
    void ClearSlots();
};

class InventoryItemController : public Controller {
public:
    engine::Ref<engine::Image> m_ItemImage;
    engine::Ref<engine::Text> m_ItemAmount;
    engine::Ref<engine::Image> m_CryptoMarker;
    engine::Ref<SpritesContainer> m_SpritesContainer;
    engine::Ref<engine::Image> m_ContainerImage;
    std::string m_ContainerSelectedSprite = "inventory_tile_selected";
    std::string m_ContainerUnSelectedSprite = "inventory_tile";

    Zentrik::InventoryItemPtr m_InventoryItem;
    // True only while its own press is being announced.
    bool m_IsSelected = false;

    static inline engine::Event<const Zentrik::InventoryItemPtr&> OnItemSelected;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    // Bound to the tile's press.
    void Select();
    void Unselect(const Zentrik::InventoryItemPtr& item);
    [[nodiscard]] bool ShowsSelected() const;

protected:
    void Awake() override;
    void OnDestroy() override;
};

class InventoryItemShowcaseController : public Controller {
public:
    engine::Ref<engine::Image> m_ItemImage;
    engine::Ref<engine::Text> m_ItemAmount;
    engine::Ref<LocalizationController> m_ItemName;
    engine::Ref<SpritesContainer> m_SpritesContainer;
    engine::Ref<engine::GameObject> m_ButtonClaimPrize;
    engine::Ref<engine::GameObject> m_ButtonOpenPrize;
    engine::Ref<engine::GameObject> m_PopUp;

    Zentrik::InventoryItemPtr m_InventoryItem;
    bool m_Button = false;  // the item is a box

    // The panel's item was opened; the screen rebuilds its grid.
    static inline engine::Event<InventoryItemShowcaseController&> OnClaim;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    void OnItemSelected(const Zentrik::InventoryItemPtr& item) { Initialize(item); }
    // Bound to the open control.
    void Claim();
    engine::Task<void> ClaimTask();
    void OnDisablePopUp();
    [[nodiscard]] const Zentrik::InventoryItemPtr& GetInventoryItem() const { return m_InventoryItem; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Task<void> Open(engine::Ref<InventoryItemShowcaseController> self, Zentrik::InventoryItemPtr item);
};

class InventoryService : public Service {
public:
    engine::Ref<InventoryGridItemController> m_InventoryGridItemController;
    engine::Ref<FindInventoryService> m_FindInventoryItem;
    engine::Ref<ClaimInventoryItemService> m_ClaimInventoryItemService;
    engine::Ref<engine::GameObject> m_EmptyText;
    // Shown when the inventory could not be read; its retry control runs Retry.
    engine::Ref<engine::GameObject> m_ErrorPanel;

    std::shared_ptr<Zentrik::Inventory> m_Inventory;

    engine::Task<void> PrintItems();
    void Claim(InventoryItemShowcaseController& panel);
    // Bound to the error panel's retry control.
    void Retry();
    // A read is under way.
    [[nodiscard]] bool Loading() const { return m_Loading; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    static engine::Task<void> Print(engine::Ref<InventoryService> self, std::uint64_t print);
    std::uint64_t m_Print = 0;
    bool m_Loading = false;
};

}  // namespace zk
