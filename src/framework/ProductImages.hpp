#pragma once
// The picture of a shop product card: the large image, the weapon-skin image or the normal one, with the
// product's sprite loaded through the scene's SpritesContainer.
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"
#include "framework/SpritesContainer.hpp"
#include "shop/ShopCatalogue.hpp"

namespace zk {

class ProductImages : public Core {
public:
    // Designer-set.
    engine::Ref<engine::Image> m_ProductImage;
    engine::Ref<engine::Image> m_WeaponProductImage;
    engine::Ref<engine::Image> m_ProductLargeImage;
    engine::Ref<SpritesContainer> m_SpritesContainer;

    // large: only the large image, with the large product picture. Otherwise only the weapon-skin image (for a
    // product granting a weapon skin) or the normal one, with the small picture. The sprite id is the
    // product's image field read as a decimal integer; a product whose field is not one keeps its images
    // hidden, with an error line.
    void Configure(const Zentrik::ShopProductPtr& product, bool large);
};

}  // namespace zk
