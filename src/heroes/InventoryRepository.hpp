#pragma once
// The player's inventory on the backend: read it, consume an item. The abstract repository is what use
// cases hold; APIInventoryRepository is its REST implementation over the scene's APIRequest.
//
//   std::shared_ptr<Inventory> inventory = co_await finder->Execute();   // or the request's failure
//
// Failures travel through the tasks untouched (HttpException, RequestFailed, JsonReadError, and
// MalformedAnswer for an empty answer); nothing is retried or shown here. An answer without
// data.inventory.items is an empty inventory.
#include <memory>

#include "backend/APIRequest.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "heroes/InventoryItem.hpp"

namespace zk::Zentrik {

class InventoryRepository : public Service {
public:
    virtual engine::Task<std::shared_ptr<Inventory>> Find() = 0;
    virtual engine::Task<void> Consume(InventoryItemPtr item) = 0;
};

class APIInventoryRepository : public InventoryRepository {
public:
    // The scene's REST client, set by the designers.
    engine::Ref<APIRequest> _request;

    // GET "/inventory": one item per element of data.inventory.items, in order.
    engine::Task<std::shared_ptr<Inventory>> Find() override;
    // POST "/inventory/consume" with "index" = the item's index in decimal; the envelope is dropped.
    engine::Task<void> Consume(InventoryItemPtr item) override;

    // The conversion of a "/inventory" answer (no items when it lacks them). Throws MalformedAnswer for no
    // answer at all, and what the item conversion throws.
    static std::shared_ptr<Inventory> FromResponse(const std::shared_ptr<InventoryResponse>& response);
};

// The use case: the inventory, or Find's failure.
class InventoryFinder : public Service {
public:
    engine::Ref<InventoryRepository> m_InventoryRepository;

    engine::Task<std::shared_ptr<Inventory>> Execute();
};

}  // namespace zk::Zentrik
