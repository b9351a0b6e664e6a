#pragma once
// The ranked look of a player: the badge of a ranked category (from the process-wide PlayerBadgeData), the
// level slider's fill of the player's current ranked, and the ranked button (season running or ended).
#include <map>
#include <string>
#include <vector>

#include "characters/records/RankedCategory.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"

namespace zk {

struct PlayerBadgeSettings {
    RankedCategory m_Ranked = RankedCategory::DEFAULT;
    std::string m_BadgeSprite;
};

// The first instance lives for the whole process; a later one destroys its own object.
class PlayerBadgeData : public engine::Behaviour {
public:
    static engine::Ref<PlayerBadgeData> instance;
    std::vector<PlayerBadgeSettings> m_PlayerBadgeSettings;  // designer-set; the first entry of a category wins
    // The category's sprite, or "".
    [[nodiscard]] std::string GetSprite(RankedCategory category) const;

protected:
    void Start() override;

private:
    std::map<RankedCategory, std::string> m_PlayerBadgeSettingsDictionary;
};

// Initialize(NativeTypeControllerParams<RankedCategory>): the category's badge, or the default one.
class PlayerBadgeController : public Controller {
public:
    engine::Ref<engine::Image> m_BadgeImage;
    std::string m_DefaultBadgeSprite;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    void Default();
};

struct PlayerLevelSliderSettings {
    RankedCategory m_Ranked = RankedCategory::DEFAULT;
    std::string m_SliderSprite;
};

// Initialize([list of Ranked..., RankedParticipator]): the fill of the participator's ranked's category.
class PlayerLevelSliderController : public Controller {
public:
    engine::Ref<engine::Image> m_SliderFillImage;
    std::string m_DefaultSliderSprite;
    std::vector<PlayerLevelSliderSettings> m_PlayerLevelSliderSettings;
    using Controller::Initialize;
    void Initialize(const std::vector<ParamsPtr>& params) override;
};

class RankedButtonController : public Controller {
public:
    engine::Ref<engine::Image> m_ButtonImage;
    std::string m_ButtonActivedSprite;
    std::string m_ButtonUnactivedSprite;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

}  // namespace zk
