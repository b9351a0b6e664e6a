#pragma once
// Each account's inventory as "/inventory" answers it (the client's own record), kept in the state database.
// Items keep their index for life: it is the handle a consume names. Thread-safe; lookups hand out copies.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "heroes/InventoryHttpResponse.hpp"
#include "localbackend/state/Database.hpp"

namespace localbackend {

enum class ConsumeResult { Consumed, UnknownUser, UnknownItem };

class InventoryStore {
public:
    explicit InventoryStore(std::shared_ptr<Database> db = Database::InMemory());

    // A new player's things: a hero box, the starter box, three energy tickets and a character skin.
    void GiveStarterItems(const std::string& userId);
    // Adds an item with the next free index and returns that index; nullopt for an unknown user.
    std::optional<std::int32_t> Add(const std::string& userId, zk::Zentrik::InventoryItemHttpResponse item);
    std::optional<zk::Zentrik::InventoryHttpResponse> Get(const std::string& userId) const;
    // Takes one of the item with that index; the item goes when none is left.
    ConsumeResult Consume(const std::string& userId, std::int32_t index);
    // Takes one of the first item (by index) with that item id; UnknownItem when the user holds none.
    ConsumeResult ConsumeOfId(const std::string& userId, std::int32_t itemId);
    bool Remove(const std::string& userId);

private:
    bool Knows(const std::string& userId) const;
    // Takes one from the stored item at that index (which must exist).
    void TakeOne(const std::string& userId, std::int32_t index, zk::Zentrik::InventoryItemHttpResponse item);

    std::shared_ptr<Database> m_Db;
};

}  // namespace localbackend
