/*
 * Turns a picture id into an asset reference and runs the routines that load its sprite and put it
 * in an image. The Set methods hand over to LoadPicture or LoadPrizePicture, which both go through
 * Acquire, the one place that loads, fills m_CurrentLoaded and shows parked images. On a reference
 * already in flight, LoadPicture polls once a frame, while LoadPrizePicture parks its image and
 * ends. The routines are static and hold the container through a Ref, as it can go while they
 * wait, so they test it again before using it.
 */
#include "framework/SpritesContainer.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <utility>

#include "engine/Log.hpp"
#include "engine/assets/Addressables.hpp"
#include "framework/ImageExtensions.hpp"
#include "heroes/Hero.hpp"

namespace zk {

namespace {

std::string Describe(const engine::AssetReference& reference) { return "'" + reference.RuntimeKey() + "'"; }

// The whole text must be one integer that fits an int: "12" and "012" give 12, while "", "12a",
// "+5" and an overflowing number give nothing. from_chars stops at the first foreign character
// without an error, hence the test of ptr against end.
std::optional<int> ParseId(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Releases the load when the routine leaves early (stopped, or its container gone).
struct ReleaseOnExit {
    engine::AsyncOperationHandle<std::shared_ptr<engine::Sprite>> handle;
    explicit ReleaseOnExit(engine::AsyncOperationHandle<std::shared_ptr<engine::Sprite>> load)
        : handle(std::move(load)) {}
    // Not copyable, since each copy would release the same load again.
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
    ~ReleaseOnExit() {
        // Acquire releases this handle itself when a load completes, so a single release relies on
        // IsValid() being false afterwards.
        if (handle.IsValid()) engine::Addressables::Release(handle);
    }
};

}  // namespace

// Carries the result from Acquire to the routine awaiting it. An empty sprite is a valid result,
// so done tells it apart from a load that ended early because the container had gone.
struct SpritesContainer::Acquired {
    std::shared_ptr<engine::Sprite> sprite;
    bool done = false;
};

// Holds a reference in CurrentlyCalling for one load. When the load's routine is destroyed before it
// finished, the reference is withdrawn, so later requests do not wait for ever, and the images parked on it
// are handed to the container to load again.
class SpritesContainer::CallingGuard {
public:
    CallingGuard(Self self, engine::AssetReference reference)
        : m_Self(std::move(self)), m_Reference(std::move(reference)) {
        if (SpritesContainer* container = m_Self.Get()) container->CurrentlyCalling.push_back(m_Reference);
    }
    CallingGuard(const CallingGuard&) = delete;
    CallingGuard& operator=(const CallingGuard&) = delete;
    ~CallingGuard() {
        if (m_Finished) return;
        // The withdrawal comes first: ReleaseParked waits while the reference is in
        // CurrentlyCalling, and an entry left there would keep it waiting.
        Withdraw();
        try {
            if (SpritesContainer* container = m_Self.Get()) container->ScheduleParkedRelease(m_Reference);
        } catch (...) {
            // Nothing may leave a destructor; the parked images then wait for the next load of the reference.
        }
    }
    // For the normal end of a load: withdraws the reference now and leaves the destructor nothing
    // to do, so no reload is scheduled.
    void Finish() {
        Withdraw();
        m_Finished = true;
    }

private:
    void Withdraw() {
        SpritesContainer* container = m_Self.Get();
        if (!container) return;
        auto& calling = container->CurrentlyCalling;
        // Takes out one entry only, the counterpart of the one push in the constructor.
        if (auto it = std::find(calling.begin(), calling.end(), m_Reference); it != calling.end()) calling.erase(it);
    }

    Self m_Self;
    engine::AssetReference m_Reference;
    bool m_Finished = false;
};

void SpritesContainer::Awake() {
    for (const AddressableSpriteData& entry : m_PrizeSpriteData) m_MapPrizeSprites.emplace(entry.m_Id, entry);
}

bool SpritesContainer::IsCalling(const engine::AssetReference& reference) const {
    return std::find(CurrentlyCalling.begin(), CurrentlyCalling.end(), reference) != CurrentlyCalling.end();
}

std::optional<engine::AssetReference> SpritesContainer::ListEntry(const std::vector<AddressableSpriteData>& list,
                                                                  int id) {
    for (const AddressableSpriteData& entry : list)
        if (entry.m_Id == id) return entry.m_AddressableSprite;
    return std::nullopt;
}

// The first container of the series decides alone. If two containers are named "SX" and id 12 is
// only in the second, the answer is nothing.
std::optional<engine::AssetReference> SpritesContainer::SeriesEntry(Family family, const std::string& serie,
                                                                    int id) const {
    const auto& containers = family == Family::Idle   ? m_CharacterSpriteIdleData
                             : family == Family::Pose ? m_CharacterSpritePoseData
                                                      : m_WeaponSpriteData;
    for (const AddressableHeroSpriteDataContainer& container : containers)
        if (container.m_Serie == serie) return ListEntry(container.m_Data, id);
    return std::nullopt;
}

std::optional<engine::AssetReference> SpritesContainer::PrizeEntry(int prizeId) const {
    if (auto it = m_MapPrizeSprites.find(prizeId); it != m_MapPrizeSprites.end()) return it->second.m_AddressableSprite;
    // Covers a call made before Awake has filled the map. Map and list both favour the first entry
    // of an id, so duplicates resolve alike either way.
    return ListEntry(m_PrizeSpriteData, prizeId);
}

// The entry is looked up in this call, not when the routine runs, so later changes to the lists do
// not affect it. The same holds for the pose, weapon and product forms; the prize and hero forms
// look up inside their routine.
engine::Routine SpritesContainer::SetCharacterIdleSprite(ImageRef image, const std::string& serie, int id) {
    return LoadPicture(Self(this), std::move(image), SeriesEntry(Family::Idle, serie, id),
                       "idle character " + serie + " " + std::to_string(id));
}

engine::Routine SpritesContainer::SetCharacterPoseSprite(ImageRef image, const std::string& serie, int id) {
    return LoadPicture(Self(this), std::move(image), SeriesEntry(Family::Pose, serie, id),
                       "character pose " + serie + " " + std::to_string(id));
}

engine::Routine SpritesContainer::SetWeaponSprite(ImageRef image, const std::string& serie, int id) {
    return LoadPicture(Self(this), std::move(image), SeriesEntry(Family::Weapon, serie, id),
                       "weapon " + serie + " " + std::to_string(id));
}

engine::Routine SpritesContainer::SetHeroDefaultSprite(ImageRef image, std::shared_ptr<Zentrik::Hero> hero) {
    return LoadHeroPicture(Self(this), std::move(image), std::move(hero), false, true);
}

engine::Routine SpritesContainer::SetHeroSkinSprite(ImageRef image, std::shared_ptr<Zentrik::Hero> hero, bool pose) {
    return LoadHeroPicture(Self(this), std::move(image), std::move(hero), pose, false);
}

engine::Routine SpritesContainer::SetHeroSkinSprite(ImageRef image, std::string serie, std::string assetChain,
                                                    std::string type, bool pose) {
    return LoadSkinPicture(Self(this), std::move(image), std::move(serie), std::move(assetChain), std::move(type),
                           pose);
}

engine::Routine SpritesContainer::SetPrizeSprite(ImageRef image, int prizeId) {
    return LoadPrizePicture(Self(this), std::move(image), prizeId);
}

void SpritesContainer::SetPrizeSpriteAsync(ImageRef image, int prizeId) {
    StartRoutine(SetPrizeSprite(std::move(image), prizeId));  // an inactive container: the engine says so
}

engine::Routine SpritesContainer::SetProductSmallSprite(ImageRef image, int id) {
    return LoadPicture(Self(this), std::move(image), ListEntry(m_ProductSmallSpriteData, id),
                       "small product " + std::to_string(id));
}

engine::Routine SpritesContainer::SetProductLargeSprite(ImageRef image, int id) {
    return LoadPicture(Self(this), std::move(image), ListEntry(m_ProductLargeSpriteData, id),
                       "large product " + std::to_string(id));
}

// A missing hero, or a standard exception while reading it, ends in an error line and a hidden
// image instead of leaving the routine.
engine::Routine SpritesContainer::LoadHeroPicture(Self self, ImageRef image, std::shared_ptr<Zentrik::Hero> hero,
                                                  bool pose, bool defaultArt) {
    std::optional<engine::AssetReference> reference;
    std::string what;
    bool readable = true;
    try {
        if (!hero) throw std::invalid_argument("no hero");
        const bool character = hero->IsCharacter();
        const std::string serie = defaultArt ? std::string("SX") : hero->Serie();
        // A chain that is not an integer becomes id -1 and is still looked up: "7" gives 7, "7b"
        // gives -1. Without an entry of that id, LoadPicture warns and the image stays hidden.
        const int id = ParseId(hero->AssetChain()).value_or(-1);
        // pose counts only for a character's skin picture; a weapon, or default art, ignores it.
        const Family family = !character ? Family::Weapon : (pose && !defaultArt) ? Family::Pose : Family::Idle;
        what = "hero '" + hero->Id() + "' (" + serie + " " + std::to_string(id) + ")";
        if (self) reference = self->SeriesEntry(family, serie, id);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[sprites] no hero picture: ") + e.what());
        readable = false;
    }
    if (!readable) {
        // LoadPicture, which otherwise hides the image, is not reached on this path.
        ImageExtensions::ChangeAlpha(image.Get(), 0);
        co_return;
    }
    engine::Routine picture = LoadPicture(self, image, reference, what);
    co_await std::move(picture);
}

engine::Routine SpritesContainer::LoadSkinPicture(Self self, ImageRef image, std::string serie, std::string assetChain,
                                                  std::string type, bool pose) {
    // Unlike the hero form, an unreadable id skips the lookup; the empty reference then makes
    // LoadPicture warn.
    const std::optional<int> id = ParseId(assetChain);
    std::optional<engine::AssetReference> reference;
    if (self && id) {
        // Type "00" with pose set gives Pose, but type "01" with pose set still gives Weapon.
        const Family family = type != "00" ? Family::Weapon : pose ? Family::Pose : Family::Idle;
        reference = self->SeriesEntry(family, serie, *id);
    }
    engine::Routine picture =
        LoadPicture(self, image, reference, "skin " + type + " " + serie + " '" + assetChain + "'");
    co_await std::move(picture);
}

engine::Routine SpritesContainer::LoadPicture(Self self, ImageRef image,
                                              std::optional<engine::AssetReference> reference, std::string what) {
    ImageExtensions::ChangeAlpha(image.Get(), 0);
    if (!self) co_return;
    if (!reference) {
        engine::Log::Warning("[sprites] no picture for " + what + ": the image stays hidden");
        co_return;
    }
    while (self && self->IsCalling(*reference)) co_await engine::NextFrame{};
    // Acquire uses the container without a test at its start, so it must be alive here.
    if (!self) co_return;
    auto acquired = std::make_shared<Acquired>();
    engine::Routine acquire = Acquire(self, *reference, acquired);
    co_await std::move(acquire);
    // The image may have gone during the load, so it is tested again. When done is false it stays
    // hidden.
    if (acquired->done && image) Show(*image, acquired->sprite);
}

engine::Routine SpritesContainer::LoadPrizePicture(Self self, ImageRef image, int prizeId) {
    ImageExtensions::ChangeAlpha(image.Get(), 0);
    if (!self) co_return;
    const std::optional<engine::AssetReference> reference = self->PrizeEntry(prizeId);
    if (!reference) {
        engine::Log::Warning("[sprites] no picture for prize " + std::to_string(prizeId) + ": the image stays hidden");
        co_return;
    }
    // Parking ends this routine at once, so a caller awaiting it can go on before the image has
    // its picture.
    if (self->IsCalling(*reference)) {
        // Shown by whichever routine is loading this reference, when it has loaded.
        self->m_StalledPrizeImages[*reference].push_back(image);
        co_return;
    }
    auto acquired = std::make_shared<Acquired>();
    engine::Routine acquire = Acquire(self, *reference, acquired);
    co_await std::move(acquire);
    if (acquired->done && image) Show(*image, acquired->sprite);
}

// Needs a live container and a reference not already in flight; the callers check both. A sprite
// found in m_CurrentLoaded is handed out without waiting a frame.
engine::Routine SpritesContainer::Acquire(Self self, engine::AssetReference reference, std::shared_ptr<Acquired> out) {
    // Declared before the load, so on an early exit the load is released first and the reference
    // withdrawn after it.
    CallingGuard calling(self, reference);
    std::shared_ptr<engine::Sprite> sprite;
    if (auto it = self->m_CurrentLoaded.find(reference); it != self->m_CurrentLoaded.end()) {
        sprite = it->second;
    } else {
        ReleaseOnExit load{engine::Addressables::LoadAssetAsync<engine::Sprite>(reference)};
        while (!load.handle.IsDone()) {
            co_await engine::NextFrame{};
            if (!self) co_return;
        }
        // With an invalid handle nothing is stored, yet done still becomes true below, so the
        // waiting images are shown without a sprite this time.
        if (load.handle.IsValid()) {
            co_await engine::NextFrame{};
            if (!self) co_return;
            // The result is read before the handle is released; from then on the pointer in
            // m_CurrentLoaded holds the sprite.
            sprite = load.handle.Result();
            if (!sprite)
                engine::Log::Warning("[sprites] the sprite " + Describe(reference) +
                                     " did not load: its images show no sprite");
            engine::Addressables::Release(load.handle);
            self->m_CurrentLoaded.emplace(reference, sprite);
        }
    }
    // There is no wait between this and the release of the parked images, so no other routine can
    // park one in between and be missed.
    calling.Finish();
    self->ReleaseParkedImages(reference, sprite);
    out->sprite = std::move(sprite);
    out->done = true;
}

void SpritesContainer::ReleaseParkedImages(const engine::AssetReference& reference,
                                           const std::shared_ptr<engine::Sprite>& sprite) {
    auto it = m_StalledPrizeImages.find(reference);
    if (it == m_StalledPrizeImages.end()) return;
    // The list leaves the map before any image is shown, so an image parked meanwhile would start
    // a new list and not disturb this loop.
    std::vector<ImageRef> parked = std::move(it->second);
    m_StalledPrizeImages.erase(it);
    for (const ImageRef& image : parked)
        if (image) Show(*image, sprite);
}

void SpritesContainer::ScheduleParkedRelease(const engine::AssetReference& reference) {
    auto it = m_StalledPrizeImages.find(reference);
    // With an inactive container the images stay parked until a later Acquire of the reference
    // shows them.
    if (it == m_StalledPrizeImages.end() || it->second.empty() || !IsActiveAndEnabled()) return;
    Self self(this);
    // This is called from the destructor of a routine being destroyed, so the new routine starts
    // from the callback. The callback holds a Ref because the container may go first.
    Invoke(
        [self, reference] {
            if (SpritesContainer* container = self.Get()) container->StartRoutine(ReleaseParked(self, reference));
        },
        0.0f);
}

engine::Routine SpritesContainer::ReleaseParked(Self self, engine::AssetReference reference) {
    while (self && self->IsCalling(reference)) co_await engine::NextFrame{};
    // Another load may have shown the parked images during the wait; then nothing is left to do.
    if (!self || !self->m_StalledPrizeImages.contains(reference)) co_return;
    // The result is not read, since Acquire shows the parked images itself.
    auto acquired = std::make_shared<Acquired>();
    engine::Routine acquire = Acquire(self, std::move(reference), acquired);
    co_await std::move(acquire);
}

void SpritesContainer::Show(engine::Image& image, const std::shared_ptr<engine::Sprite>& sprite) {
    // An empty sprite sets an empty id, and the image still becomes visible.
    image.SetSpriteId(sprite ? sprite->id : std::string());
    ImageExtensions::ChangeAlpha(&image, 1);
}

}  // namespace zk
