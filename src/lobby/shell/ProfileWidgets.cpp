/*
 * Fills lobby labels, badges, an avatar and a character figure from the records handed to
 * Initialize, each widget first casting the shared ParamsPtr to the type it expects. Plain labels
 * are written at once. The avatar and the player card start coroutines that check after the wait
 * whether their widget still exists, and the reward badge parks its list until Update finds a
 * stored profile. WalletController also reads that stored profile once, in Start.
 */
#include "lobby/shell/ProfileWidgets.hpp"

#include <cctype>
#include <cmath>
#include <exception>

#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "framework/SpriteHttpCache.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "lobby/shell/NotificationButtons.hpp"
#include "lobby/shell/TextFormat.hpp"

namespace zk {

namespace {

// The record a widget expects, or nothing (the caller handed another type).
template <typename T>
std::shared_ptr<T> As(const ParamsPtr& params) {
    // Gives null both for a null record and for one of another type, so callers need a single
    // check.
    return std::dynamic_pointer_cast<T>(params);
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

}  // namespace

void PlayerExperienceController::Initialize(const ParamsPtr& params) {
    const auto profile = As<Profile>(params);
    if (!profile || !m_Slider) return;
    // At the top level the bar is set to 100 and the progress value is not used.
    m_Slider->SetValue(profile->MaxLevel() ? 100.0f : profile->ExperienceProgress());
}

void PlayerExperienceTextController::Initialize(const ParamsPtr& params) {
    const auto profile = As<Profile>(params);
    if (!profile) return;
    // At the top level the experience stands on both sides, as in "5200 / 5200", because the next
    // level's figure is not used there.
    const int next = profile->MaxLevel() ? profile->Experience() : profile->NextLevelExperience();
    SetText(m_Text, std::to_string(profile->Experience()) + " / " + std::to_string(next));
}

void PlayerLevelController::Initialize(const ParamsPtr& params) {
    if (const auto profile = As<Profile>(params)) SetText(m_Level, std::to_string(profile->Level()));
}

void PlayerNicknameController::Initialize(const ParamsPtr& params) {
    const auto profile = As<Profile>(params);
    if (!profile) return;
    SetText(m_Nickname, profile->Nickname());
    if (m_Verified) m_Verified->SetActive(profile->Verified());
}

void PlayerTrohpiesController::Initialize(const ParamsPtr& params) {
    const auto profile = As<Profile>(params);
    // Shows the cups' Value, while PlayerStatsController shows their Total, so the two trophy
    // labels can differ. Without cups the label keeps its text.
    if (profile && profile->Cups()) SetText(m_Trophies, std::to_string(profile->Cups()->Value()));
}

std::string PlayerStatsController::Ratio(int kills, int deaths) {
    // Dividing as floats lets zero deaths through without a trap: 0 / 0 gives NaN and "0.0", 7 / 0
    // gives infinity and "7", and 7 / 3 gives "2.33".
    const float ratio = static_cast<float>(kills) / static_cast<float>(deaths);
    if (std::isnan(ratio)) return "0.0";
    if (std::isinf(ratio)) return std::to_string(kills);
    return TextFormat::Fixed(ratio, 2);
}

void PlayerStatsController::Initialize(const ParamsPtr& params) {
    const auto profile = As<Profile>(params);
    if (!profile) return;
    if (profile->Cups()) SetText(m_Trophies, std::to_string(profile->Cups()->Total()));
    SetText(m_Kills, std::to_string(profile->Stats().Kills()));
    SetText(m_Ratio, Ratio(profile->Stats().Kills(), profile->Stats().Deaths()));
}

void PlayerTagController::Initialize(const ParamsPtr& params) {
    const auto profile = As<Profile>(params);
    if (!profile) return;
    std::string tag = profile->Tag();
    // toupper is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the step through unsigned char. "ab12" ends up as "#AB12".
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SetText(m_Tag, "#" + tag);
}

void PlayerInfoController::Initialize(const ParamsPtr& params) {
    const auto profile = As<Profile>(params);
    if (profile) {
        // The parts get the same params and cast them again themselves; only the battle pass gets
        // a record of its own, and only when the profile has one.
        if (m_Experience) m_Experience->Initialize(params);
        if (m_Level) m_Level->Initialize(params);
        if (m_Nickname) m_Nickname->Initialize(params);
        if (m_Trophies) m_Trophies->Initialize(params);
        if (m_BattlePass && profile->BattlePassProgress()) m_BattlePass->Initialize(profile->BattlePassProgress());
    }
    // Reached for a record of another type too, so the base class is told even when no part was
    // filled.
    Controller::Initialize(params);
}

// ----- avatar

void PlayerAvatarController::Initialize(const ParamsPtr& params) {
    m_ProfileAvatar = As<ProfileAvatar>(params);
    m_Settled = false;
    // With no image to fetch the fill is over already, so Settled turns true without a download
    // and the picture stays as it was.
    if (!m_ProfileAvatar || m_ProfileAvatar->Image().empty()) {
        m_Settled = true;
        return;
    }
    Fill(engine::Ref<PlayerAvatarController>(this), m_ProfileAvatar->Image());
}

void PlayerAvatarListController::Initialize(const ParamsPtr& params) {
    const auto avatars = As<ProfileAvatarCollection>(params);
    if (!avatars || !m_AvatarItem) return;
    const engine::Transform& place = m_AvatarItem->GetTransform();
    for (const auto& avatar : avatars->Avatars()) {
        engine::GameObject* item = engine::Instantiate(*m_AvatarItem, m_AvatarItem->Parent());
        if (item == nullptr) continue;
        // The clone is placed at the template's own pose. It is filled before SetActive shows it,
        // though its picture may arrive later.
        item->GetTransform().SetPositionAndRotation(place.Position(), place.Rotation());
        if (auto* controller = item->GetComponent<PlayerAvatarController>()) controller->Initialize(avatar);
        item->SetActive(true);
    }
}

// Takes the Ref and the address by value because the coroutine can outlive both the call and the
// widget. A failed download leaves sprite null, which still settles the fill but does not touch
// the image.
engine::FireAndForget PlayerAvatarController::Fill(engine::Ref<PlayerAvatarController> self, std::string url) {
    SpriteHttpCache* cache = SpriteHttpCache::Instance();
    if (!cache) {
        engine::Log::Error("[lobby] no image cache for the avatar '" + url + "'");
        if (self) self->m_Settled = true;
        co_return;
    }
    std::shared_ptr<engine::Sprite> sprite;
    try {
        auto download = cache->GetSprite(url);
        std::shared_ptr<engine::Sprite> got = co_await download;
        sprite = std::move(got);
    } catch (const std::exception&) {
        // The cache has written the error line and keeps nothing for the address.
    }
    // The widget may have been destroyed during the download, so self is tested again before its
    // fields are used.
    if (!self) co_return;
    self->m_Settled = true;
    if (sprite && self->m_Avatar) self->m_Avatar->SetSpriteId(sprite->id);
}

// ----- another player's card

void PlayerProfileController::Initialize(const ParamsPtr& params) {
    const auto profile = As<PlayerProfile>(params);
    if (!profile) return;
    SetText(m_Nickname, profile->Nickname());
    if (m_Verified) m_Verified->SetActive(profile->Verified());
    if (m_PrimarySlotController) m_PrimarySlotController->Initialize(profile->Primary());
    if (m_SecondarySlotController) m_SecondarySlotController->Initialize(profile->Secondary());
    if (m_ComplementSlotController) m_ComplementSlotController->Initialize(profile->Complement());
    // Cleared before LoadFigure is called, because that has a path that sets it to true without
    // waiting for a load. The raised m_Fill makes figures still loading for earlier calls
    // outdated.
    m_Settled = false;
    LoadFigure(engine::Ref<PlayerProfileController>(this), ++m_Fill, profile);
}

engine::FireAndForget PlayerProfileController::LoadFigure(engine::Ref<PlayerProfileController> self, std::uint64_t fill,
                                                          std::shared_ptr<PlayerProfile> profile) {
    std::string key;
    AddressablesCache* cache = AddressablesCache::Instance();
    try {
        // If this throws, key stays empty and the fill ends below just as it does for a profile
        // without a character.
        if (profile->Character()) key = DumbCharacterController::TemplateKey(*profile->Character());
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[lobby] the player's character does not read: ") + e.what());
    }
    if (key.empty() || !cache) {
        if (!cache && !key.empty()) engine::Log::Error("[lobby] no template cache for the figure '" + key + "'");
        self->m_Settled = true;
        co_return;
    }
    AddressablesCache::TemplatePtr figure;
    try {
        auto load = cache->LoadTask(key);
        AddressablesCache::TemplatePtr loaded = co_await load;
        figure = std::move(loaded);
    } catch (const std::exception&) {
        // The asset system has written the failed load's line.
    }
    // Gone with its scene, or filled again meanwhile: the newer fill shows its own figure.
    if (!self || self->m_Fill != fill) co_return;
    // An outdated fill has returned before this line, so Settled speaks for the latest fill only.
    self->m_Settled = true;
    if (figure) self->ShowFigure(*figure, profile);
}

void PlayerProfileController::ShowFigure(const engine::TemplateAsset& figure,
                                         const std::shared_ptr<PlayerProfile>& profile) {
    engine::InstantiateOptions options;
    if (m_Position) {
        options.position = m_Position->Position();
        options.rotation = m_Position->Rotation();
    }
    if (m_Parent) options.parent = &m_Parent->GetGameObject();
    engine::GameObject* copy = figure.Instantiate(options);
    if (!copy) return;  // the template's builder failed and said so
    // The old figure goes only once the new copy exists, so a failed build keeps it on the card.
    if (m_Figure) engine::Destroy(m_Figure.Get());
    // Stored before the controller is looked up, so that a copy without one is still destroyed by
    // the next fill.
    m_Figure = copy;
    auto* dumb = copy->GetComponent<DumbCharacterController>();
    if (!dumb) {
        engine::Log::Error("[lobby] the figure '" + figure.Key() + "' carries no DumbCharacterController");
        return;
    }
    dumb->Initialize(std::make_shared<Zentrik::HeroesArmy>(profile->Character(), profile->Primary(),
                                                           profile->Secondary(), profile->Complement()));
}

// ----- wallet

std::string WalletController::ConvertToShortMode(double value) {
    // Largest unit first, since 2.5e12 would also pass the tests for B and M; here it gives
    // "2.5T". Values below 1e6, negative ones included, are written without a unit.
    if (value >= 1e15) return TextFormat::Fixed(value / 1e15, 1) + "Q";
    if (value >= 1e12) return TextFormat::Fixed(value / 1e12, 1) + "T";
    if (value >= 1e9) return TextFormat::Fixed(value / 1e9, 1) + "B";
    if (value >= 1e6) return TextFormat::Fixed(value / 1e6, 1) + "M";
    return TextFormat::Fixed(value, 0);
}

std::string WalletController::ParseZeko(double value) {
    if (value == 0) return "0";
    // 2.5e24 units become 2.5e6 and then "2.5M". The step through float keeps about seven
    // significant digits, so 999999.99 tokens round to 1000000 and read "1.0M".
    return ConvertToShortMode(static_cast<double>(static_cast<float>(value / 1e18)));
}

void WalletController::Initialize(const ParamsPtr& params) {
    const auto wallet = As<ProfileWallet>(params);
    if (!wallet || !wallet->Balances()) return;
    const auto& balances = *wallet->Balances();
    SetText(m_GemsBalance, ParseGems(balances.Gems()));
    SetText(m_ZekoBalance, ParseZeko(balances.Zeko()));
    SetText(m_KvBalance, ParseKV(balances.Kv()));
}

void WalletController::Start() {
    const auto profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    // Without a stored profile or a wallet the labels keep their text until Initialize is called
    // with one.
    if (profile && profile->Wallet()) Initialize(profile->Wallet());
}

// ----- claimable level rewards

int PlayerLevelRewardsAlertController::Claimable(const Zentrik::LevelRewardCollection& rewards,
                                                 const Profile& profile) {
    // For a player at level 5, rewards at levels 3 (claimed), 4, 5 and 6 count as 2. Null entries
    // are skipped.
    int count = 0;
    for (const auto& reward : rewards.Rewards())
        if (reward && !reward->Claimed() && reward->Level() <= profile.Level()) ++count;
    return count;
}

// Clears only the display and not m_Pending, so a list handed over before Start is still counted
// by Update.
void PlayerLevelRewardsAlertController::Start() { Show(0); }

void PlayerLevelRewardsAlertController::Initialize(const ParamsPtr& params) {
    // A list with rewards is only parked here; the badge keeps its earlier state until Update can
    // count them. A newer list replaces one still waiting.
    m_Pending = As<Zentrik::LevelRewardCollection>(params);
    // An empty or missing list has nothing to claim: the badge clears at once.
    if (!m_Pending || m_Pending->Rewards().empty()) {
        m_Pending.reset();
        Show(0);
    }
}

void PlayerLevelRewardsAlertController::Update() {
    if (!m_Pending) return;
    const auto profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    if (!profile) return;  // waits for the profile, a frame at a time
    // Taking the list out of m_Pending makes the count run once per Initialize, so a later change
    // of level or claims does not show until a new list is handed over.
    const auto rewards = std::move(m_Pending);
    m_Pending.reset();
    Show(Claimable(*rewards, *profile));
}

void PlayerLevelRewardsAlertController::Show(int count) {
    const bool shown = count > 0;
    if (m_CircleAlertCounter) {
        // At 0 the old number stays in the label, which is hidden along with the image.
        if (shown) m_CircleAlertCounter->SetText(std::to_string(count));
        m_CircleAlertCounter->GetGameObject().SetActive(shown);
    }
    if (m_Image) m_Image->GetGameObject().SetActive(shown);
}

}  // namespace zk
