/*
 * Turns inventory calls into REST requests and their answers into game objects. Find sends the
 * GET, waits for the envelope and passes it to FromResponse, which builds one InventoryItem per
 * element. Consume posts a form and drops the reply, so a caller that needs the changed inventory
 * must call Find again. InventoryFinder adds no logic of its own and passes Find's task on.
 */
#include "heroes/InventoryRepository.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"

namespace zk::Zentrik {

std::shared_ptr<Inventory> APIInventoryRepository::FromResponse(const std::shared_ptr<InventoryResponse>& response) {
    if (!response) throw MalformedAnswer("[inventory] GET /inventory: the answer is empty");
    const std::vector<InventoryItemHttpResponse>& elements = response->data.inventory.items;
    std::vector<InventoryItemPtr> items;
    items.reserve(elements.size());
    for (const InventoryItemHttpResponse& element : elements)
        items.push_back(InventoryItem::FromInventoryElement(element));
    return std::make_shared<Inventory>(std::move(items));
}

// Nothing of the component is used past the first await: it may be destroyed while the request runs.
engine::Task<std::shared_ptr<Inventory>> APIInventoryRepository::Find() {
    // _request is read here, before the wait; FromResponse is static, so the rest of the coroutine
    // needs only the local response.
    engine::Task<std::shared_ptr<InventoryResponse>> answer =
        RequireReference(_request, "APIInventoryRepository._request").Get<InventoryResponse>("/inventory");
    std::shared_ptr<InventoryResponse> response = co_await answer;
    co_return FromResponse(response);
}

engine::Task<void> APIInventoryRepository::Consume(InventoryItemPtr item) {
    if (!item) throw std::invalid_argument("[inventory] Consume was given no item");
    engine::WebForm form;
    // The backend gets the item's index, not its item id: an item with index 7 sends index=7.
    form.AddField("index", std::to_string(item->ItemIndex()));
    engine::Task<std::shared_ptr<APIResponse>> answer = RequireReference(_request, "APIInventoryRepository._request")
                                                            .Post<APIResponse>("/inventory/consume", std::move(form));
    co_await answer;
}

engine::Task<std::shared_ptr<Inventory>> InventoryFinder::Execute() {
    return ForwardTo(m_InventoryRepository, "InventoryFinder.m_InventoryRepository",
                     [](InventoryRepository& repository) { return repository.Find(); });
}

}  // namespace zk::Zentrik
