#pragma once
// An image whose one sprite comes from an atlas of the addressable asset system, set when it starts.
#include "engine/Object.hpp"
#include "engine/assets/AssetReference.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

class AddressableAtlasImage : public Core {
public:
    // Designer-set.
    engine::Ref<engine::Image> m_Image;
    engine::AssetReferenceAtlasedSprite m_Sprite;

protected:
    // Before the first update: loads m_Sprite, sets it on m_Image when the load has finished, releases the load.
    // A failed load leaves the image as it was (the asset system writes the error line).
    void Start() override;

private:
    static engine::Routine LoadSprite(engine::Ref<AddressableAtlasImage> self,
                                      engine::AssetReferenceAtlasedSprite sprite);
};

}  // namespace zk
