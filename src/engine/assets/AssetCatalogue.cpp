/*
 * Stores addressable content under unique keys and answers lookups by key, guid or label. The
 * adders each build an Entry and hand it to Add, which alone checks it and writes the map of
 * entries, the list of keys in registration order and the guid index. Those three must stay in
 * step, because the label queries walk the list and fetch each key from the map.
 */
#include "engine/assets/AssetCatalogue.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "engine/Log.hpp"
#include "engine/assets/TemplateAsset.hpp"

namespace engine {

namespace detail {
std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the raw type name when demangling fails. The text is copied here, before the
    // buffer is freed, and freeing a null pointer does nothing.
    std::string out = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc): the demangler allocates with malloc
    return out;
}
}  // namespace detail

bool AssetCatalogue::AddTemplate(const std::string& key, TemplateBuilder builder, AssetEntryInfo info) {
    Entry entry;
    entry.key = key;
    entry.kind = Kind::Template;
    entry.info = std::move(info);
    entry.type = typeid(TemplateAsset);
    entry.typeName = detail::TypeName(typeid(TemplateAsset));
    // The factory holds its own copies of the key and builder, so it does not depend on the
    // caller's arguments, and each call makes a new TemplateAsset.
    entry.make = [key, builder = std::move(builder)]() -> std::shared_ptr<void> {
        return std::make_shared<TemplateAsset>(key, builder);
    };
    return Add(std::move(entry));
}

bool AssetCatalogue::AddScene(const std::string& key, SceneBuilder builder, AssetEntryInfo info) {
    Entry entry;
    entry.key = key;
    entry.kind = Kind::Scene;
    entry.info = std::move(info);
    // Scenes keep the default type of void and an empty make, so check the kind before calling
    // make.
    entry.typeName = "scene";
    entry.scene = std::move(builder);
    return Add(std::move(entry));
}

bool AssetCatalogue::AddSpriteAtlas(const std::string& key, std::vector<std::pair<std::string, std::string>> sprites,
                                    AssetEntryInfo info) {
    Entry entry;
    entry.key = key;
    entry.kind = Kind::SpriteAtlas;
    entry.info = std::move(info);
    entry.type = typeid(SpriteAtlas);
    entry.typeName = detail::TypeName(typeid(SpriteAtlas));
    auto atlas = std::make_shared<const SpriteAtlas>(key, std::move(sprites));
    entry.atlas = atlas;
    // The entry and the factory share one const atlas, while each load receives a copy, so
    // changing a loaded atlas leaves the catalogue's own intact.
    entry.make = [atlas]() -> std::shared_ptr<void> { return std::make_shared<SpriteAtlas>(*atlas); };
    return Add(std::move(entry));
}

bool AssetCatalogue::Add(Entry entry) {
    if (entry.key.empty()) {
        Log::Error("[assets] catalogue: an entry without a key is refused");
        return false;
    }
    if (entry.key.find('[') != std::string::npos || entry.key.find(']') != std::string::npos) {
        Log::Error("[assets] catalogue: the key '" + entry.key + "' is refused: brackets name sub-objects");
        return false;
    }
    if (m_Entries.count(entry.key) != 0) {
        Log::Error("[assets] catalogue: the key '" + entry.key + "' is already registered; the first entry stays");
        return false;
    }
    // Unlike the other checks, this one repairs the entry and carries on: a size of -5 is stored
    // as 0.
    if (entry.info.size < 0) {
        Log::Error("[assets] catalogue: the key '" + entry.key + "' has a negative size; taken as 0");
        entry.info.size = 0;
    }
    if (!entry.info.guid.empty()) {
        if (m_KeyByGuid.count(entry.info.guid) != 0) {
            Log::Error("[assets] catalogue: the guid '" + entry.info.guid + "' of '" + entry.key +
                       "' already names '" + m_KeyByGuid[entry.info.guid] + "'; the entry is refused");
            return false;
        }
        // The guid is recorded only after the last check that can refuse the entry, so a refused
        // entry leaves no guid behind.
        m_KeyByGuid[entry.info.guid] = entry.key;
    }
    m_Order.push_back(entry.key);
    // A separate copy is moved into the map key, so the stored entry still has its own key.
    std::string key = entry.key;
    m_Entries.emplace(std::move(key), std::move(entry));
    return true;
}

const AssetCatalogue::Entry* AssetCatalogue::Find(const std::string& key) const {
    auto it = m_Entries.find(key);
    // Map nodes stay in place, so this pointer remains valid while further entries are added.
    return it == m_Entries.end() ? nullptr : &it->second;
}

const AssetCatalogue::Entry* AssetCatalogue::FindByGuid(const std::string& guid) const {
    auto it = m_KeyByGuid.find(guid);
    if (it != m_KeyByGuid.end()) return Find(it->second);
    // A guid match wins over an entry whose key is the same text.
    return Find(guid);
}

// Looks at labels alone; a key matches here only if some entry also carries it as a label.
bool AssetCatalogue::HasLabel(const std::string& label) const {
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&label](const auto& pair) {
        const auto& labels = pair.second.info.labels;
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    });
}

std::vector<const AssetCatalogue::Entry*> AssetCatalogue::EntriesOf(const std::string& labelOrKey) const {
    std::vector<const Entry*> out;
    for (const std::string& key : m_Order) {
        const Entry& entry = m_Entries.at(key);
        const auto& labels = entry.info.labels;
        if (key == labelOrKey || std::find(labels.begin(), labels.end(), labelOrKey) != labels.end())
            out.push_back(&entry);
    }
    return out;
}

std::vector<std::string> AssetCatalogue::Labels() const {
    std::vector<std::string> out;
    // The set only filters repeats; the vector keeps first-seen order, so labels {b, a} then {a,
    // c} give b, a, c.
    std::set<std::string> seen;
    for (const std::string& key : m_Order)
        for (const std::string& label : m_Entries.at(key).info.labels)
            if (seen.insert(label).second) out.push_back(label);
    return out;
}

}  // namespace engine
