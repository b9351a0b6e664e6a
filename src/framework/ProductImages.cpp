/*
 * Sets up a product card in two stages. Configure first picks one of three image widgets and hides
 * the others, then reads the product's image field as a sprite id and starts a routine that loads
 * the sprite into the chosen widget.
 */
#include "framework/ProductImages.hpp"

#include <charconv>
#include <exception>
#include <optional>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "framework/ImageExtensions.hpp"
#include "framework/RoutineUtility.hpp"

namespace zk {

namespace {

// An unset or destroyed image is skipped, so a card need not have all three.
void SetShown(const engine::Ref<engine::Image>& image, bool shown) {
    if (engine::Image* widget = image.Get()) widget->SetEnabled(shown);
}

// An exception from the item is logged and counts as "not a weapon skin", so one bad product still
// gets a card.
bool IsWeaponSkin(const Zentrik::ShopProduct& product) {
    if (!product.Item()) return false;
    try {
        return product.Item()->IsWeaponSkin();
    } catch (const std::exception& e) {
        engine::Log::Error("[shop] product '" + product.Id() + "': " + e.what() + "; shown as a plain product");
        return false;
    }
}

}  // namespace

void ProductImages::Configure(const Zentrik::ShopProductPtr& product, bool large) {
    if (!product) {
        engine::Log::Error("[shop] product images of '" + GetGameObject().Path() + "': no product");
        return;
    }
    engine::Ref<engine::Image> target;
    if (large) {
        SetShown(m_ProductImage, false);
        SetShown(m_WeaponProductImage, false);
        SetShown(m_ProductLargeImage, true);
        target = m_ProductLargeImage;
    } else {
        const bool weaponSkin = IsWeaponSkin(*product);
        SetShown(m_ProductLargeImage, false);
        SetShown(m_WeaponProductImage, weaponSkin);
        SetShown(m_ProductImage, !weaponSkin);
        target = weaponSkin ? m_WeaponProductImage : m_ProductImage;
    }

    const std::string& text = product->Image();
    int id = 0;
    // The whole field must be a number that fits an int: "42" gives 42, while "42px" stops at the
    // p and is refused, as are " 42", "+42" and an empty field.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        engine::Log::Error("[shop] product '" + product->Id() + "' has the image id '" + text +
                           "', not a number: no picture");
        // The widget is already enabled here, so zero alpha is what keeps an earlier picture from
        // showing.
        ImageExtensions::ChangeAlpha(target.Get(), 0);
        return;
    }
    SpritesContainer* sprites = m_SpritesContainer.Get();
    if (!sprites) {
        engine::Log::Error("[shop] product images of '" + GetGameObject().Path() + "' have no sprites container");
        return;
    }
    RoutineUtility::ExecuteRoutine(large ? sprites->SetProductLargeSprite(target, id)
                                         : sprites->SetProductSmallSprite(target, id));
}

}  // namespace zk
