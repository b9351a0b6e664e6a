/*
 * Looks up designer-set sprites by name through maps built on first need from the lists. Several
 * lookups answer a miss by clearing m_Initialized and running Initialize again, which picks up
 * entries added to the lists since. Initialize never empties the maps, so a rebuild only adds
 * keys. What a final miss gives differs: PrizeSprites falls back to its first entry, HeroImages
 * throws MissingSprite and SkinsSprites returns null.
 */
#include "framework/SpriteTables.hpp"

#include <algorithm>

#include "heroes/Hero.hpp"

namespace zk {

SpritePtr FindSpriteByName(const std::vector<SpritePtr>& sprites, const std::string& name) {
    for (const SpritePtr& sprite : sprites)
        if (sprite && sprite->name == name) return sprite;
    return nullptr;
}

namespace {

void AddByName(std::map<std::string, SpritePtr>& map, const std::vector<SpritePtr>& sprites) {
    for (const SpritePtr& sprite : sprites)
        if (sprite) map.emplace(sprite->name, sprite);
}

}  // namespace

void PrizeSprites::Initialize() {
    if (m_Initialized) return;
    // The key is the entry's own m_Name, not the name of its sprite.
    for (const auto& data : m_PrizeImageData)
        if (data) m_PrizeImageDataDictionary.emplace(data->m_Name, data);
    m_Initialized = true;
}

SpritePtr PrizeSprites::FindById(const std::string& id) {
    if (auto it = m_PrizeImageDataDictionary.find(id); it != m_PrizeImageDataDictionary.end())
        return it->second->m_Sprite;
    // Also reached when nothing was built yet: the map is then empty, the first search misses and
    // this builds it.
    m_Initialized = false;
    Initialize();
    if (auto it = m_PrizeImageDataDictionary.find(id); it != m_PrizeImageDataDictionary.end())
        return it->second->m_Sprite;
    // With entries "gold" and "gems", an unknown "wood" gets the picture of "gold"; an empty list
    // or a null first entry gives null.
    if (m_PrizeImageData.empty() || !m_PrizeImageData.front()) return nullptr;
    return m_PrizeImageData.front()->m_Sprite;
}

void HeroImages::Initialize() {
    if (m_Initialized) return;
    AddByName(m_CharacterSpritesDictionary, m_CharacterSprites);
    AddByName(m_WeaponSpritesDictionary, m_WeaponSprites);
    m_Initialized = true;
}

SpritePtr HeroImages::FindByHero(const std::shared_ptr<Zentrik::Hero>& hero) {
    if (!hero) throw MissingSprite("no hero to find a picture for");
    Initialize();
    const auto& map = hero->IsCharacter() ? m_CharacterSpritesDictionary : m_WeaponSpritesDictionary;
    const std::string asset = hero->AssetChain();
    auto it = map.find(asset);
    // Throws at once, without the rebuild that FindByAssetAndType tries, so a sprite added to the
    // lists after the first build is not found here until something rebuilds the maps.
    if (it == map.end()) throw MissingSprite("no hero picture for asset '" + asset + "'");
    return it->second;
}

SpritePtr HeroImages::FindByAssetAndType(const std::string& assetChain, const std::string& type) {
    Initialize();
    // Only the exact text "00" selects characters; any other type searches the weapons. The
    // reference stays valid across the rebuild below, since Initialize inserts into the same map.
    const auto& map = type == "00" ? m_CharacterSpritesDictionary : m_WeaponSpritesDictionary;
    if (auto it = map.find(assetChain); it != map.end()) return it->second;
    m_Initialized = false;
    Initialize();
    if (auto it = map.find(assetChain); it != map.end()) return it->second;
    throw MissingSprite("no hero picture for asset '" + assetChain + "' of type '" + type + "'");
}

void SkinsSprites::Initialize() {
    if (m_Initialized) return;
    for (const SkinSpriteConfig& config : m_Sprites)
        for (const SpritePtr& sprite : config.m_Sprites)
            if (sprite) m_SpritesDictionary.emplace(config.m_Type + config.m_Serie + sprite->name, sprite);
    for (const SkinSpriteConfig& config : m_SpritesPose)
        for (const SpritePtr& sprite : config.m_Sprites)
            if (sprite) m_SpritesPoseDictionary.emplace(config.m_Type + config.m_Serie + sprite->name, sprite);
    m_Initialized = true;
}

SpritePtr SkinsSprites::FindBySerieAndAssetAndType(const std::string& type, const std::string& serie,
                                                   const std::string& asset) {
    Initialize();
    return Find(false, type, serie, asset);
}

SpritePtr SkinsSprites::PoseFindBySerieAndAssetAndType(const std::string& type, const std::string& serie,
                                                       const std::string& asset) {
    // Needs no Initialize first: on an unbuilt map Find misses and builds both maps itself.
    return Find(true, type, serie, asset);
}

SpritePtr SkinsSprites::Find(bool pose, const std::string& type, const std::string& serie, const std::string& asset) {
    const auto& map = pose ? m_SpritesPoseDictionary : m_SpritesDictionary;
    const std::vector<SkinSpriteConfig>& configs = pose ? m_SpritesPose : m_Sprites;
    auto matches = [&](const SkinSpriteConfig& config) { return config.m_Serie == serie && config.m_Type == type; };
    const std::string key = type + serie + asset;
    // A known key only skips the rebuild; its sprite is not returned from the map, because the key
    // alone does not prove the type and series.
    if (!map.contains(key)) {
        m_Initialized = false;
        Initialize();
        // The joined key may belong to another type and series; take the map's sprite only when it is one of
        // this type and series.
        if (auto it = map.find(key); it != map.end())
            for (const SkinSpriteConfig& config : configs)
                if (matches(config) && std::ranges::find(config.m_Sprites, it->second) != config.m_Sprites.end())
                    return it->second;
    }
    for (const SkinSpriteConfig& config : configs)
        if (matches(config)) return FindSpriteByName(config.m_Sprites, asset);
    return nullptr;
}

}  // namespace zk
