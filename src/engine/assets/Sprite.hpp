#pragma once
// Sprites as the asset system hands them out: a sprite is the id an image widget shows
// (engine::Image::SetSpriteId); an atlas is a named set of sprites.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct Sprite {
    std::string id;    // what Image::SetSpriteId takes
    std::string name;  // its name inside its atlas ("" for a sprite of its own)
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

class SpriteAtlas {
public:
    SpriteAtlas() = default;
    // (sprite name, sprite id) pairs, in order.
    SpriteAtlas(std::string name, std::vector<std::pair<std::string, std::string>> sprites)
        : m_Name(std::move(name)), m_Sprites(std::move(sprites)) {}

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] std::size_t SpriteCount() const { return m_Sprites.size(); }
    // A fresh sprite of that name; nullptr when the atlas has none.
    [[nodiscard]] std::shared_ptr<Sprite> GetSprite(const std::string& name) const {
        for (const auto& [spriteName, id] : m_Sprites)
            if (spriteName == name) return std::make_shared<Sprite>(Sprite{id, spriteName});
        return nullptr;
    }
    [[nodiscard]] std::vector<std::string> SpriteNames() const {
        std::vector<std::string> out;
        for (const auto& entry : m_Sprites) out.push_back(entry.first);
        return out;
    }

private:
    std::string m_Name;
    std::vector<std::pair<std::string, std::string>> m_Sprites;
};

}  // namespace engine
