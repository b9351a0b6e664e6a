/*
 * Keeps each user's items in two tables: inventories holds one row per user with the index the
 * next item gets, inventory_items one row per item with its whole record as JSON. The inventories
 * row is what makes a user known, so GiveStarterItems writes it before it calls Add. Items are
 * found by user and index; the consume calls read a record and pass it to TakeOne, which writes
 * back the lower amount or deletes the row. Steps that depend on each other share a transaction,
 * and Add's runs inside the one GiveStarterItems opens.
 */
#include "localbackend/state/InventoryStore.hpp"

#include <utility>
#include <vector>

#include "engine/json/JsonRecord.hpp"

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

InventoryStore::InventoryStore(std::shared_ptr<Database> db) : m_Db(std::move(db)) {
    // next_index: the index the next item added gets.
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS inventories (user_id TEXT PRIMARY KEY NOT NULL, next_index INTEGER NOT NULL)");
    // item_id repeats the id inside data so that ConsumeOfId can pick a row in SQL without parsing
    // records.
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS inventory_items (user_id TEXT NOT NULL, item_index INTEGER NOT NULL,"
        " item_id INTEGER NOT NULL, data TEXT NOT NULL, PRIMARY KEY (user_id, item_index))");
}

bool InventoryStore::Knows(const std::string& userId) const {
    return m_Db->QueryInt("SELECT 1 FROM inventories WHERE user_id = ?1", userId).has_value();
}

void InventoryStore::GiveStarterItems(const std::string& userId) {
    std::vector<InventoryItemHttpResponse> items = {Item(7, 1, "box_hero"), Item(52, 1, "starter_box"),
                                                    Item(28, 3, "energy_ticket"), Item(12, 1, "skin")};
    // The skin: series "00", a character skin, model 1.
    items.back().attributes.type = "00";
    items.back().attributes.serie = "00";
    items.back().attributes.asset = "1";
    // The old items go before the counter returns to 0: a leftover row at index 0 would clash with
    // the primary key when Add inserts there. The four items get indices 0 to 3, which leaves
    // next_index at 4.
    m_Db->Transact([&] {
        m_Db->Exec("DELETE FROM inventory_items WHERE user_id = ?1", userId);
        m_Db->Exec("INSERT OR REPLACE INTO inventories (user_id, next_index) VALUES (?1, 0)", userId);
        for (InventoryItemHttpResponse& item : items) Add(userId, std::move(item));
    });
}

// Reading the counter, inserting and raising it form one transaction, so two adds cannot take the
// same index. An index set by the caller is overwritten before the record is written. An id the
// user already holds still gets a row of its own.
std::optional<std::int32_t> InventoryStore::Add(const std::string& userId, InventoryItemHttpResponse item) {
    return m_Db->Transact([&]() -> std::optional<std::int32_t> {
        std::optional<std::int64_t> next = m_Db->QueryInt("SELECT next_index FROM inventories WHERE user_id = ?1", userId);
        if (!next) return std::nullopt;
        item.index = static_cast<std::int32_t>(*next);
        m_Db->Exec("INSERT INTO inventory_items (user_id, item_index, item_id, data) VALUES (?1, ?2, ?3, ?4)", userId,
                   item.index, item.id, engine::json::WriteRecordText(item));
        m_Db->Exec("UPDATE inventories SET next_index = next_index + 1 WHERE user_id = ?1", userId);
        return item.index;
    });
}

std::optional<zk::Zentrik::InventoryHttpResponse> InventoryStore::Get(const std::string& userId) const {
    return m_Db->Transact([&]() -> std::optional<zk::Zentrik::InventoryHttpResponse> {
        std::optional<std::int64_t> next = m_Db->QueryInt("SELECT next_index FROM inventories WHERE user_id = ?1", userId);
        if (!next) return std::nullopt;
        zk::Zentrik::InventoryHttpResponse inventory;
        inventory.userId = userId;
        // The next free index, not a count: with items 0 to 3 and item 2 used up, it is still 4.
        inventory.index = static_cast<std::int32_t>(*next);
        m_Db->Query("SELECT data FROM inventory_items WHERE user_id = ?1 ORDER BY item_index",
                    [&inventory](const ResultRow& row) {
                        inventory.items.push_back(engine::json::ReadRecord<InventoryItemHttpResponse>(row.Text(0)));
                    },
                    userId);
        return inventory;
    });
}

void InventoryStore::TakeOne(const std::string& userId, std::int32_t index, InventoryItemHttpResponse item) {
    // An amount of 3 is written back as 2, while 1 drops to 0 and deletes the row. next_index is
    // left alone, so Add does not hand the freed index out again.
    if (--item.amount <= 0) {
        m_Db->Exec("DELETE FROM inventory_items WHERE user_id = ?1 AND item_index = ?2", userId, index);
    } else {
        m_Db->Exec("UPDATE inventory_items SET data = ?3 WHERE user_id = ?1 AND item_index = ?2", userId, index,
                   engine::json::WriteRecordText(item));
    }
}

ConsumeResult InventoryStore::Consume(const std::string& userId, std::int32_t index) {
    return m_Db->Transact([&] {
        if (!Knows(userId)) return ConsumeResult::UnknownUser;
        std::optional<std::string> data =
            m_Db->QueryText("SELECT data FROM inventory_items WHERE user_id = ?1 AND item_index = ?2", userId, index);
        if (!data) return ConsumeResult::UnknownItem;
        TakeOne(userId, index, engine::json::ReadRecord<InventoryItemHttpResponse>(*data));
        return ConsumeResult::Consumed;
    });
}

ConsumeResult InventoryStore::ConsumeOfId(const std::string& userId, std::int32_t itemId) {
    return m_Db->Transact([&] {
        if (!Knows(userId)) return ConsumeResult::UnknownUser;
        // Stays empty when no row matches, which is how UnknownItem is told apart. The callback
        // only copies the row out; TakeOne writes after the query has ended.
        std::optional<std::int32_t> index;
        std::string data;
        m_Db->Query("SELECT item_index, data FROM inventory_items WHERE user_id = ?1 AND item_id = ?2"
                    " ORDER BY item_index LIMIT 1",
                    [&](const ResultRow& row) {
                        index = static_cast<std::int32_t>(row.Int(0));
                        data = row.Text(1);
                    },
                    userId, itemId);
        if (!index) return ConsumeResult::UnknownItem;
        TakeOne(userId, *index, engine::json::ReadRecord<InventoryItemHttpResponse>(data));
        return ConsumeResult::Consumed;
    });
}

bool InventoryStore::Remove(const std::string& userId) {
    return m_Db->Transact([&] {
        m_Db->Exec("DELETE FROM inventory_items WHERE user_id = ?1", userId);
        // The result counts the user's row, so a known user with no items left still gives true.
        return m_Db->Exec("DELETE FROM inventories WHERE user_id = ?1", userId) > 0;
    });
}

}  // namespace localbackend
