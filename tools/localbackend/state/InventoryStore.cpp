#include "localbackend/state/InventoryStore.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace localbackend {

using zk::Zentrik::InventoryItemHttpResponse;

namespace {

InventoryItemHttpResponse Item(std::int32_t id, std::int32_t amount, const char* name) {
    InventoryItemHttpResponse item;
    item.id = id;
    item.amount = amount;
    item.name = name;
    return item;
}

}  // namespace

void InventoryStore::GiveStarterItems(const std::string& userId) {
    zk::Zentrik::InventoryHttpResponse inventory;
    inventory.userId = userId;
    inventory.items.emplace();
    std::vector<InventoryItemHttpResponse> items = {Item(7, 1, "box_hero"), Item(52, 1, "starter_box"),
                                                    Item(28, 3, "energy_ticket"), Item(12, 1, "skin")};
    // The skin: series "00", a character skin, model 1.
    items.back().attributes.type = "00";
    items.back().attributes.serie = "00";
    items.back().attributes.asset = "1";
    for (InventoryItemHttpResponse& item : items) {
        item.index = inventory.index++;
        inventory.items->push_back(std::move(item));
    }
    std::lock_guard lock(m_Mutex);
    m_ByUserId[userId] = std::move(inventory);
}

std::optional<std::int32_t> InventoryStore::Add(const std::string& userId, InventoryItemHttpResponse item) {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return std::nullopt;
    item.index = it->second.index++;
    it->second.items->push_back(std::move(item));
    return it->second.items->back().index;
}

std::optional<zk::Zentrik::InventoryHttpResponse> InventoryStore::Get(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return std::nullopt;
    return it->second;
}

ConsumeResult InventoryStore::Consume(const std::string& userId, std::int32_t index) {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return ConsumeResult::UnknownUser;
    std::vector<InventoryItemHttpResponse>& items = *it->second.items;
    auto item = std::find_if(items.begin(), items.end(),
                             [index](const InventoryItemHttpResponse& candidate) { return candidate.index == index; });
    if (item == items.end()) return ConsumeResult::UnknownItem;
    if (--item->amount <= 0) items.erase(item);
    return ConsumeResult::Consumed;
}

bool InventoryStore::Remove(const std::string& userId) {
    std::lock_guard lock(m_Mutex);
    return m_ByUserId.erase(userId) > 0;
}

}  // namespace localbackend
