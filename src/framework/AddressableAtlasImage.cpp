/*
 * Loads the sprite in a routine polled once a frame; the routine holds a Ref, not a bare pointer,
 * because the component may be destroyed while it waits.
 */
#include "framework/AddressableAtlasImage.hpp"

#include <memory>

#include "engine/Routine.hpp"
#include "engine/assets/Addressables.hpp"

namespace zk {

void AddressableAtlasImage::Start() { StartRoutine(LoadSprite(engine::Ref<AddressableAtlasImage>(this), m_Sprite)); }

engine::Routine AddressableAtlasImage::LoadSprite(engine::Ref<AddressableAtlasImage> self,
                                                  engine::AssetReferenceAtlasedSprite sprite) {
    auto handle = engine::Addressables::LoadAssetAsync<engine::Sprite>(sprite);
    while (!handle.IsDone()) co_await engine::NextFrame{};
    if (self && handle.Status() == engine::AsyncOperationStatus::Succeeded && handle.Result()) {
        if (engine::Image* image = self->m_Image.Get()) image->SetSpriteId(handle.Result()->id);
    }
    // Reached on success, on failure and when the component is gone.
    engine::Addressables::Release(handle);
}

}  // namespace zk
