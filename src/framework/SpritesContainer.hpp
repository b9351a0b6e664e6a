#pragma once
// The scene's loader of UI pictures chosen by id: hero portraits and poses, weapon pictures, prize and item
// icons, shop-product pictures. The designers list atlased-sprite references per picture family; a picture
// is loaded on demand, kept for the container's lifetime, and one reference is never loaded twice at once.
//
//   RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetPrizeSprite(&m_RewardImage, reward->ItemId()));
//   co_await m_SpritesContainer->SetWeaponSprite(&image, "SX", 12);      // inside a routine of one's own
//
// The image is hidden (alpha 0) while its sprite loads and shown (alpha 1) with it. An id or series without
// an entry leaves the image hidden, with a warning. A load the asset system reports as failed shows the
// image without a sprite and is kept like one (content that is missing stays missing); a load whose handle
// is no longer valid keeps nothing, so the next request tries again.
//
// Prize forms that find their reference in flight park the image; every image parked for a reference is
// released when that reference has loaded, whichever form loaded it. A picture routine that is stopped
// before its load finishes (its runner went away) withdraws its reference from CurrentlyCalling, and the
// container loads it again for the images still parked on it. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/assets/AssetReference.hpp"
#include "engine/assets/Sprite.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk::Zentrik {
class Hero;
}

namespace zk {

// One picture: its id and the sprite inside an atlas of the addressable asset system.
struct AddressableSpriteData {
    int m_Id = 0;
    engine::AssetReferenceAtlasedSprite m_AddressableSprite;
};

// The pictures of one series ("SX", "S0") by id.
struct AddressableHeroSpriteDataContainer {
    std::string m_Serie;
    std::vector<AddressableSpriteData> m_Data;
};

class SpritesContainer : public Core {
public:
    using ImageRef = engine::Ref<engine::Image>;

    // Designer-set.
    std::vector<AddressableHeroSpriteDataContainer> m_CharacterSpriteIdleData;
    std::vector<AddressableHeroSpriteDataContainer> m_CharacterSpritePoseData;
    std::vector<AddressableHeroSpriteDataContainer> m_WeaponSpriteData;
    std::vector<AddressableSpriteData> m_PrizeSpriteData;
    std::vector<AddressableSpriteData> m_ProductSmallSpriteData;
    std::vector<AddressableSpriteData> m_ProductLargeSpriteData;

    // Every sprite loaded so far (an empty one for a failed load); never emptied.
    std::map<engine::AssetReference, std::shared_ptr<engine::Sprite>> m_CurrentLoaded;
    // References whose load is in flight.
    std::vector<engine::AssetReference> CurrentlyCalling;
    // Prize entries by id, built when the container wakes (the first entry of an id wins).
    std::map<int, AddressableSpriteData> m_MapPrizeSprites;
    // Images parked while their reference loads, by that reference.
    std::map<engine::AssetReference, std::vector<ImageRef>> m_StalledPrizeImages;

    // Each returns a routine that sets the picture when it runs; it ends when the image has its sprite.
    engine::Routine SetCharacterIdleSprite(ImageRef image, const std::string& serie, int id);
    engine::Routine SetCharacterPoseSprite(ImageRef image, const std::string& serie, int id);
    engine::Routine SetWeaponSprite(ImageRef image, const std::string& serie, int id);
    // A character hero: its idle picture of series "SX"; any other hero: its weapon picture of "SX"; id =
    // the hero's asset chain as an integer.
    engine::Routine SetHeroDefaultSprite(ImageRef image, std::shared_ptr<Zentrik::Hero> hero);
    // A character hero: pose or idle picture; any other: weapon picture; series = the hero's parsed series.
    engine::Routine SetHeroSkinSprite(ImageRef image, std::shared_ptr<Zentrik::Hero> hero, bool pose);
    // type "00": the pose or idle character picture, any other type the weapon picture; id = assetChain.
    engine::Routine SetHeroSkinSprite(ImageRef image, std::string serie, std::string assetChain, std::string type,
                                      bool pose);
    engine::Routine SetPrizeSprite(ImageRef image, int prizeId);
    // The prize picture, started at once on this container.
    void SetPrizeSpriteAsync(ImageRef image, int prizeId);
    engine::Routine SetProductSmallSprite(ImageRef image, int id);
    engine::Routine SetProductLargeSprite(ImageRef image, int id);

    [[nodiscard]] bool IsCalling(const engine::AssetReference& reference) const;

protected:
    // When the object is first active: fills m_MapPrizeSprites from m_PrizeSpriteData.
    void Awake() override;

private:
    struct Acquired;
    class CallingGuard;

    using Self = engine::Ref<SpritesContainer>;
    enum class Family { Idle, Pose, Weapon };

    [[nodiscard]] std::optional<engine::AssetReference> SeriesEntry(Family family, const std::string& serie,
                                                                    int id) const;
    static std::optional<engine::AssetReference> ListEntry(const std::vector<AddressableSpriteData>& list, int id);
    [[nodiscard]] std::optional<engine::AssetReference> PrizeEntry(int prizeId) const;

    // Steps 1 to 9 of one picture: hide, wait while the reference is in flight, load or take it, show it.
    static engine::Routine LoadPicture(Self self, ImageRef image, std::optional<engine::AssetReference> reference,
                                       std::string what);
    static engine::Routine LoadPrizePicture(Self self, ImageRef image, int prizeId);
    static engine::Routine LoadHeroPicture(Self self, ImageRef image, std::shared_ptr<Zentrik::Hero> hero, bool pose,
                                           bool defaultArt);
    static engine::Routine LoadSkinPicture(Self self, ImageRef image, std::string serie, std::string assetChain,
                                           std::string type, bool pose);
    // The reference's sprite: from m_CurrentLoaded, or loaded and stored; releases the images parked on it.
    static engine::Routine Acquire(Self self, engine::AssetReference reference, std::shared_ptr<Acquired> out);
    // Loads a reference again for images parked on it after its loader stopped early.
    static engine::Routine ReleaseParked(Self self, engine::AssetReference reference);
    void ScheduleParkedRelease(const engine::AssetReference& reference);
    void ReleaseParkedImages(const engine::AssetReference& reference, const std::shared_ptr<engine::Sprite>& sprite);
    static void Show(engine::Image& image, const std::shared_ptr<engine::Sprite>& sprite);
};

}  // namespace zk
