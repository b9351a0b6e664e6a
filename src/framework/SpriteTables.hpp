#pragma once
// Name-lookup tables of sprites that the designers set directly (the asset name of a sprite is its
// engine::Sprite::name; of a data asset its m_Name), and the data assets they hold.
//
//   std::shared_ptr<engine::Sprite> icon = m_PrizeSprites->FindById("box_gem");
//   auto portrait = m_HeroImages->FindByHero(hero);      // throws MissingSprite when the table has none
//
// The TemplateInitializer tables build their maps on first use (or when TemplateInitializeHandler builds
// them), the first entry of a name winning, and rebuild once on a miss. Main thread only.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/Sprite.hpp"
#include "framework/Core.hpp"
#include "framework/TemplateInitializer.hpp"

namespace zk::Zentrik {
class Hero;
}

namespace zk {

using SpritePtr = std::shared_ptr<engine::Sprite>;

// A table has no sprite under the key asked for.
class MissingSprite : public std::out_of_range {
public:
    explicit MissingSprite(const std::string& what) : std::out_of_range("[sprites] " + what) {}
};

// Data assets: a named sprite, and the prize and product forms with their id.
struct ItemImageData {
    std::string m_Name;
    SpritePtr m_Sprite;
};
struct PrizeImageData : ItemImageData {
    int m_Id = 0;
};
struct ProductImageData : ItemImageData {
    int m_Id = 0;
};

// The first sprite of the list whose asset name is `name`, or nothing.
SpritePtr FindSpriteByName(const std::vector<SpritePtr>& sprites, const std::string& name);

class BackgroundSprites : public Core {
public:
    std::vector<SpritePtr> m_Sprites;  // designer-set
    [[nodiscard]] SpritePtr FindById(const std::string& id) const { return FindSpriteByName(m_Sprites, id); }
};

class IconClanSprites : public Core {
public:
    std::vector<SpritePtr> m_Sprites;  // designer-set
    [[nodiscard]] SpritePtr FindById(const std::string& id) const { return FindSpriteByName(m_Sprites, id); }
};

class CharacterSprites : public Core {
public:
    std::vector<SpritePtr> m_CharacterSprites;  // designer-set
    [[nodiscard]] SpritePtr FindByAsset(const std::string& assetChain) const {
        return FindSpriteByName(m_CharacterSprites, assetChain);
    }
};

class PrizeSprites : public TemplateInitializer {
public:
    std::vector<std::shared_ptr<PrizeImageData>> m_PrizeImageData;  // designer-set
    // By the data asset's name (not its m_Id).
    std::map<std::string, std::shared_ptr<PrizeImageData>> m_PrizeImageDataDictionary;
    bool m_Initialized = false;

    void Initialize() override;
    // The data asset named `id`, looked up again after a rebuild; else the first entry's sprite (nothing for an
    // empty list).
    SpritePtr FindById(const std::string& id);
};

class HeroImages : public TemplateInitializer {
public:
    std::vector<SpritePtr> m_CharacterSprites;  // designer-set
    std::vector<SpritePtr> m_WeaponSprites;     // designer-set
    std::map<std::string, SpritePtr> m_CharacterSpritesDictionary;
    std::map<std::string, SpritePtr> m_WeaponSpritesDictionary;
    bool m_Initialized = false;

    void Initialize() override;
    // The character map for a character hero, else the weapon map, by the hero's asset chain. MissingSprite
    // when it has none.
    SpritePtr FindByHero(const std::shared_ptr<Zentrik::Hero>& hero);
    // The character map for type "00", else the weapon map; one rebuild on a miss, then MissingSprite.
    SpritePtr FindByAssetAndType(const std::string& assetChain, const std::string& type);
    [[nodiscard]] const std::vector<SpritePtr>& CharacterSprites() const { return m_CharacterSprites; }

protected:
    // When destroyed: forgets that the maps were built.
    void OnDestroy() override { m_Initialized = false; }
};

class SkinsSprites : public TemplateInitializer {
public:
    struct SkinSpriteConfig {
        std::string m_Serie;
        std::string m_Type;
        std::vector<SpritePtr> m_Sprites;
    };

    std::vector<SkinSpriteConfig> m_Sprites;      // designer-set
    std::vector<SkinSpriteConfig> m_SpritesPose;  // designer-set
    // Key: m_Type + m_Serie + sprite name, joined with no separator.
    std::map<std::string, SpritePtr> m_SpritesDictionary;
    std::map<std::string, SpritePtr> m_SpritesPoseDictionary;
    bool m_Initialized = false;

    void Initialize() override;
    // A key missing from the map is looked up once more after a rebuild, and that sprite is taken when it is one
    // of this type and series; in every other case the answer comes from the list (the configuration of that
    // series and type, then its sprite named `asset`), so two keys that join to the same text are told apart
    // from the first call on. Nothing when none matches.
    SpritePtr FindBySerieAndAssetAndType(const std::string& type, const std::string& serie, const std::string& asset);
    // The same over the pose list and map, without building first.
    SpritePtr PoseFindBySerieAndAssetAndType(const std::string& type, const std::string& serie,
                                             const std::string& asset);

private:
    SpritePtr Find(bool pose, const std::string& type, const std::string& serie, const std::string& asset);
};

}  // namespace zk
