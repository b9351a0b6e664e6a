#pragma once
// The addressable catalogue, registered by content: keys to templates, scenes, sprite atlases and plain
// values, each with the labels it carries, the bytes it must download before first use and the guid that
// asset references use.
//
//   engine::AssetCatalogue catalogue;
//   catalogue.AddScene("Main", content::BuildMain, {.labels = {"scenes"}, .size = 2'000'000});
//   catalogue.AddTemplate("SmartCharacter/SX/SX_00", BuildCharacter, {.labels = {"default"}});
//   catalogue.AddSpriteAtlas("HeroesIdle", {{"SX_00", "heroes/idle/sx_00"}}, {.guid = "5a1f..."});
//   catalogue.AddAsset<MatchTuning>("Tuning/Default", MatchTuning{});
//   engine::Addressables::SetCatalogue(std::move(catalogue));
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/SceneManager.hpp"
#include "engine/Templates.hpp"
#include "engine/assets/Sprite.hpp"

namespace engine {

struct AssetEntryInfo {
    std::vector<std::string> labels{};
    // Bytes to download before first use; 0: shipped with the app.
    std::int64_t size = 0;
    // The id asset references use; empty: references name the entry by its key.
    std::string guid{};
};

namespace detail {
// A readable name of a type ("engine::TemplateAsset").
std::string TypeName(const std::type_info& type);
}  // namespace detail

class AssetCatalogue {
public:
    enum class Kind { Template, Scene, SpriteAtlas, Value };

    struct Entry {
        std::string key;
        Kind kind = Kind::Value;
        AssetEntryInfo info;
        std::type_index type = typeid(void);
        std::string typeName;
        // A fresh asset of `type` per load (not for scenes).
        std::function<std::shared_ptr<void>()> make;
        SceneBuilder scene;
        std::shared_ptr<const SpriteAtlas> atlas;
    };

    // Each returns false (with an error line) for an empty key or a key already there (the first entry stays).
    bool AddTemplate(const std::string& key, TemplateBuilder builder, AssetEntryInfo info = {});
    bool AddScene(const std::string& key, SceneBuilder builder, AssetEntryInfo info = {});
    // (sprite name, sprite id) pairs. A sprite is loaded as "key[name]" or by a reference with a sub-object.
    bool AddSpriteAtlas(const std::string& key, std::vector<std::pair<std::string, std::string>> sprites,
                        AssetEntryInfo info = {});
    // A plain value; every load gives its own copy.
    template <typename T>
    bool AddAsset(const std::string& key, T value, AssetEntryInfo info = {}) {
        Entry entry;
        entry.key = key;
        entry.kind = Kind::Value;
        entry.info = std::move(info);
        entry.type = typeid(T);
        entry.typeName = detail::TypeName(typeid(T));
        entry.make = [value = std::move(value)]() -> std::shared_ptr<void> { return std::make_shared<T>(value); };
        return Add(std::move(entry));
    }

    [[nodiscard]] bool Contains(const std::string& key) const { return m_Entries.count(key) != 0; }
    [[nodiscard]] const Entry* Find(const std::string& key) const;
    // By an asset reference's guid: the entry with that guid, else the entry with that key.
    [[nodiscard]] const Entry* FindByGuid(const std::string& guid) const;
    [[nodiscard]] bool HasLabel(const std::string& label) const;
    // The entries that carry the label, in the order they were added; a key stands for its own entry.
    [[nodiscard]] std::vector<const Entry*> EntriesOf(const std::string& labelOrKey) const;
    // Keys in the order they were added.
    [[nodiscard]] const std::vector<std::string>& Keys() const { return m_Order; }
    [[nodiscard]] std::vector<std::string> Labels() const;
    [[nodiscard]] std::size_t Size() const { return m_Entries.size(); }

private:
    bool Add(Entry entry);

    std::map<std::string, Entry> m_Entries;
    std::vector<std::string> m_Order;
    std::map<std::string, std::string> m_KeyByGuid;
};

}  // namespace engine
