#pragma once
// A designer-set reference to one addressable asset: the guid (or key) of a catalogue entry and, for an
// asset inside another (a sprite in an atlas), the sub-object's name. References compare by value and
// can key a map. The typed forms say which type of asset the designers may put there.
#include <compare>
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class TemplateAsset;
struct Sprite;

class AssetReference {
public:
    AssetReference() = default;
    explicit AssetReference(std::string guid, std::string subObjectName = {})
        : m_Guid(std::move(guid)), m_SubObjectName(std::move(subObjectName)) {}

    [[nodiscard]] const std::string& AssetGUID() const { return m_Guid; }
    [[nodiscard]] const std::string& SubObjectName() const { return m_SubObjectName; }
    void SetSubObjectName(std::string name) { m_SubObjectName = std::move(name); }
    // What the catalogue is asked for: the guid, with "[sub-object]" when there is one.
    [[nodiscard]] std::string RuntimeKey() const;
    // Whether the reference names anything at all (a guid without brackets or spaces around it).
    [[nodiscard]] bool RuntimeKeyIsValid() const;

    friend bool operator==(const AssetReference&, const AssetReference&) = default;
    friend std::strong_ordering operator<=>(const AssetReference&, const AssetReference&) = default;

private:
    std::string m_Guid;
    std::string m_SubObjectName;
};

// A reference the designers may only point at an asset of type T.
template <typename T>
class AssetReferenceT : public AssetReference {
public:
    using AssetType = T;
    using AssetReference::AssetReference;
};

using AssetReferenceGameObject = AssetReferenceT<TemplateAsset>;
using AssetReferenceSprite = AssetReferenceT<Sprite>;
// A sprite inside an atlas: the atlas's guid and the sprite's name as the sub-object.
using AssetReferenceAtlasedSprite = AssetReferenceT<Sprite>;

}  // namespace engine

template <>
struct std::hash<engine::AssetReference> {
    std::size_t operator()(const engine::AssetReference& r) const noexcept {
        std::size_t a = std::hash<std::string>{}(r.AssetGUID());
        std::size_t b = std::hash<std::string>{}(r.SubObjectName());
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
