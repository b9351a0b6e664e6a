#pragma once
// Sprites as the asset system hands them out: a sprite is the id an image widget shows
// (engine::Image::SetSpriteId); an atlas is a named set of sprites. A sprite made at run time over a texture
// (a downloaded image) also carries that texture, the part of it it shows and its pivot.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.hpp"

namespace engine {

class Texture2D;

struct Sprite {
    // In pixels of the texture, from its lower left corner.
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };

    std::string id;    // what Image::SetSpriteId takes
    std::string name;  // its name inside its atlas ("" for a sprite of its own)
    // Run-time sprites only (empty for the asset system's): the texture, shared by every sprite made over it.
    std::shared_ptr<Texture2D> texture = nullptr;
    Rect rect{};
    // In pixels from the rectangle's lower left corner.
    Vector2 pivot{};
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
