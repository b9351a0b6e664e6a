#pragma once
// Each account's inventory as "/inventory" answers it (the client's own record). Items keep their index for
// life: it is the handle a consume names. Thread-safe; lookups hand out copies.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "heroes/InventoryHttpResponse.hpp"

namespace localbackend {

enum class ConsumeResult { Consumed, UnknownUser, UnknownItem };

class InventoryStore {
public:
    // A new player's things: a hero box, the starter box, three energy tickets and a character skin.
    void GiveStarterItems(const std::string& userId);
    // Adds an item with the next free index and returns that index; nullopt for an unknown user.
    std::optional<std::int32_t> Add(const std::string& userId, zk::Zentrik::InventoryItemHttpResponse item);
    std::optional<zk::Zentrik::InventoryHttpResponse> Get(const std::string& userId) const;
    // Takes one of the item with that index; the item goes when none is left.
    ConsumeResult Consume(const std::string& userId, std::int32_t index);
    bool Remove(const std::string& userId);

private:
    mutable std::mutex m_Mutex;
    // `index` of each inventory is its next free item index.
    std::map<std::string, zk::Zentrik::InventoryHttpResponse> m_ByUserId;
};

}  // namespace localbackend
