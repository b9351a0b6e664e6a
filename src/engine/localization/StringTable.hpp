#pragma once
// String tables: one table name ("UI") has one table per locale. The keys and their numeric ids are
// shared by every locale of a table (SharedTableData); each locale's table holds the translated texts.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using TableKeyId = std::int64_t;

// The keys of one table name with their ids; ids start at 1, are given in registration order and never change.
class SharedTableData {
public:
    explicit SharedTableData(std::string tableName) : m_TableName(std::move(tableName)) {}

    [[nodiscard]] const std::string& TableName() const { return m_TableName; }
    [[nodiscard]] std::optional<TableKeyId> IdOf(std::string_view key) const;
    // nullptr when no key has this id.
    [[nodiscard]] const std::string* KeyOf(TableKeyId id) const;
    [[nodiscard]] std::size_t KeyCount() const { return m_Keys.size(); }

    // The key's id, added when new.
    TableKeyId AddKey(const std::string& key);

private:
    std::string m_TableName;
    std::map<std::string, TableKeyId, std::less<>> m_Ids;
    std::vector<std::string> m_Keys;  // index id - 1
};

struct StringTableEntry {
    TableKeyId id = 0;
    std::string key;
    std::string value;  // the translated text
};

// One locale's table. Immutable once built; shared by reference with whoever asked for it.
class StringTable {
public:
    StringTable(std::shared_ptr<const SharedTableData> shared, std::string localeCode,
                std::map<TableKeyId, StringTableEntry> entries)
        : m_Shared(std::move(shared)), m_LocaleCode(std::move(localeCode)), m_Entries(std::move(entries)) {}

    [[nodiscard]] const std::string& TableName() const { return m_Shared->TableName(); }
    [[nodiscard]] const std::string& LocaleCode() const { return m_LocaleCode; }
    [[nodiscard]] const SharedTableData& SharedData() const { return *m_Shared; }

    // nullptr when this locale has no entry for the key or id.
    [[nodiscard]] const StringTableEntry* GetEntry(std::string_view key) const;
    [[nodiscard]] const StringTableEntry* GetEntry(TableKeyId id) const;
    [[nodiscard]] std::size_t Count() const { return m_Entries.size(); }

private:
    std::shared_ptr<const SharedTableData> m_Shared;
    std::string m_LocaleCode;
    std::map<TableKeyId, StringTableEntry> m_Entries;
};

// A designer-set reference to an entry, by key or by key id (empty when neither is set).
class TableEntryReference {
public:
    TableEntryReference() = default;
    static TableEntryReference ByKey(std::string key) { return TableEntryReference(std::move(key)); }
    static TableEntryReference ById(TableKeyId id) { return TableEntryReference(id); }

    [[nodiscard]] bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_Ref); }
    // The key name: the key itself, or the key of the id in the shared data; nothing when unknown.
    [[nodiscard]] std::optional<std::string> ResolveKeyName(const SharedTableData* shared) const;

private:
    explicit TableEntryReference(std::string key) : m_Ref(std::move(key)) {}
    explicit TableEntryReference(TableKeyId id) : m_Ref(id) {}
    std::variant<std::monostate, std::string, TableKeyId> m_Ref;
};

}  // namespace engine
