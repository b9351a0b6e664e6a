#pragma once
// The widgets that show the player's profile: each fills itself from the record handed to Initialize and
// never changes the profile. PlayerInfoController hands one profile to its parts and reports loaded.
//
//   info.Initialize(profile);                       // experience, level, nickname, trophies, battle pass
//   wallet.Initialize(profile->Wallet());           // gems, zeko and kv, in short form ("1.5B")
#include <cstdint>
#include <memory>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "heroes/HeroArmySlotController.hpp"
#include "profile/PlayerProfile.hpp"
#include "profile/Profile.hpp"
#include "shop/RewardTracks.hpp"

namespace zk {

class BattlePassButtonController;

class PlayerExperienceController : public Controller {
public:
    engine::Ref<engine::Slider> m_Slider;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

class PlayerExperienceTextController : public Controller {
public:
    engine::Ref<engine::Text> m_Text;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

class PlayerLevelController : public Controller {
public:
    engine::Ref<engine::Text> m_Level;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

class PlayerNicknameController : public Controller {
public:
    engine::Ref<engine::Text> m_Nickname;
    engine::Ref<engine::GameObject> m_Verified;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

class PlayerTrohpiesController : public Controller {
public:
    engine::Ref<engine::Text> m_Trophies;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

class PlayerStatsController : public Controller {
public:
    engine::Ref<engine::Text> m_Trophies;
    engine::Ref<engine::Text> m_Kills;
    engine::Ref<engine::Text> m_Ratio;
    // Kills over deaths, "f2"; "0.0" without kills and deaths; the kills alone when there are no deaths.
    [[nodiscard]] static std::string Ratio(int kills, int deaths);
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

class PlayerTagController : public Controller {
public:
    engine::Ref<engine::Text> m_Tag;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

class PlayerInfoController : public Controller {
public:
    engine::Ref<PlayerExperienceController> m_Experience;
    engine::Ref<PlayerLevelController> m_Level;
    engine::Ref<PlayerNicknameController> m_Nickname;
    engine::Ref<PlayerTrohpiesController> m_Trophies;
    engine::Ref<BattlePassButtonController> m_BattlePass;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// The avatar image, downloaded through SpriteHttpCache. A failed download leaves the image as it was.
class PlayerAvatarController : public Controller {
public:
    engine::Ref<engine::Image> m_Avatar;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    [[nodiscard]] const std::shared_ptr<ProfileAvatar>& Avatar() const { return m_ProfileAvatar; }
    // Set once a fill has ended (shown or failed).
    [[nodiscard]] bool Settled() const { return m_Settled; }

private:
    static engine::FireAndForget Fill(engine::Ref<PlayerAvatarController> self, std::string url);
    std::shared_ptr<ProfileAvatar> m_ProfileAvatar;
    bool m_Settled = false;
};

// One avatar item per avatar of the collection, cloned from m_AvatarItem (kept hidden as the template) beside it.
// Items of earlier calls stay.
class PlayerAvatarListController : public Controller {
public:
    engine::Ref<engine::GameObject> m_AvatarItem;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// Another player's card: nickname and verified mark, the three weapon slots, and the figure of the player's
// character made from its template at m_Position's pose under m_Parent. A card filled again shows only the
// newest player's figure: the earlier one is destroyed, and a figure still loading for an earlier fill is
// never made. A figure that does not load leaves the card as it was, with one error line.
class PlayerProfileController : public Controller {
public:
    engine::Ref<engine::Text> m_Nickname;
    engine::Ref<engine::GameObject> m_Verified;
    engine::Ref<HeroArmySlotController> m_PrimarySlotController;
    engine::Ref<HeroArmySlotController> m_SecondarySlotController;
    engine::Ref<HeroArmySlotController> m_ComplementSlotController;
    engine::Ref<engine::Transform> m_Parent;
    engine::Ref<engine::Transform> m_Position;

    using Controller::Initialize;
    // A PlayerProfile; any other record is ignored. The figure follows once its template has loaded.
    void Initialize(const ParamsPtr& params) override;

    // The figure shown, or none.
    [[nodiscard]] engine::GameObject* Figure() const { return m_Figure.Get(); }
    // The latest fill has ended (figure shown or not).
    [[nodiscard]] bool Settled() const { return m_Settled; }

private:
    static engine::FireAndForget LoadFigure(engine::Ref<PlayerProfileController> self, std::uint64_t fill,
                                            std::shared_ptr<PlayerProfile> profile);
    void ShowFigure(const engine::TemplateAsset& figure, const std::shared_ptr<PlayerProfile>& profile);

    engine::Ref<engine::GameObject> m_Figure;
    std::uint64_t m_Fill = 0;
    bool m_Settled = false;
};

// The wallet's balances in short form; fills itself from the stored profile when it starts.
class WalletController : public Controller {
public:
    engine::Ref<engine::Text> m_GemsBalance;
    engine::Ref<engine::Text> m_ZekoBalance;
    engine::Ref<engine::Text> m_KvBalance;

    using Controller::Initialize;

    void Initialize(const ParamsPtr& params) override;
    // 999999 -> "999999", 1e6 -> "1.0M", 1.5e9 -> "1.5B" (then T and Q); always with a '.' whatever the locale.
    [[nodiscard]] static std::string ConvertToShortMode(double value);
    [[nodiscard]] static std::string ParseGems(double value) { return ConvertToShortMode(value); }
    // Token balances come in units of 1e-18: exactly 0 gives "0".
    [[nodiscard]] static std::string ParseZeko(double value);
    [[nodiscard]] static std::string ParseKV(double value) { return ParseZeko(value); }

protected:
    void Start() override;
};

// The count of level rewards the player can claim now. A count of 0 hides the badge.
class PlayerLevelRewardsAlertController : public Controller {
public:
    engine::Ref<engine::Text> m_CircleAlertCounter;
    engine::Ref<engine::Image> m_Image;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    [[nodiscard]] static int Claimable(const Zentrik::LevelRewardCollection& rewards, const Profile& profile);

protected:
    void Start() override;
    void Update() override;

private:
    void Show(int count);
    std::shared_ptr<Zentrik::LevelRewardCollection> m_Pending;
};

}  // namespace zk
