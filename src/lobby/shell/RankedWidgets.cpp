/*
 * Chooses sprite ids for the ranked widgets from designer-set values and writes them to images.
 * The badge table is shared: PlayerBadgeData turns its list into a map in Start, and
 * PlayerBadgeController looks a category up through the static instance, so a badge initialized
 * before that Start gets its default sprite. The slider searches its own list instead, and the
 * button needs only the ranked itself.
 */
#include "lobby/shell/RankedWidgets.hpp"

#include "engine/GameObject.hpp"
#include "profile/Ranked.hpp"

namespace zk {

engine::Ref<PlayerBadgeData> PlayerBadgeData::instance;

void PlayerBadgeData::Start() {
    // Returning here leaves instance on the first object and builds no table for the duplicate.
    if (instance && instance.Get() != this) {
        engine::Destroy(&GetGameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
    for (const auto& entry : m_PlayerBadgeSettings)
        m_PlayerBadgeSettingsDictionary.emplace(entry.m_Ranked, entry.m_BadgeSprite);
}

std::string PlayerBadgeData::GetSprite(RankedCategory category) const {
    const auto it = m_PlayerBadgeSettingsDictionary.find(category);
    return it == m_PlayerBadgeSettingsDictionary.end() ? std::string() : it->second;
}

void PlayerBadgeController::Initialize(const ParamsPtr& params) {
    Controller::Initialize(params);
    const auto category = std::dynamic_pointer_cast<NativeTypeControllerParams<RankedCategory>>(params);
    const std::string sprite =
        category && PlayerBadgeData::instance ? PlayerBadgeData::instance->GetSprite(category->Param()) : std::string();
    // Empty covers parameters of another type, no PlayerBadgeData yet and a category without an
    // entry.
    if (sprite.empty())
        Default();
    else if (m_BadgeImage)
        m_BadgeImage->SetSpriteId(sprite);
}

void PlayerBadgeController::Default() {
    if (m_BadgeImage) m_BadgeImage->SetSpriteId(m_DefaultBadgeSprite);
}

void PlayerLevelSliderController::Initialize(const std::vector<ParamsPtr>& params) {
    Controller::Initialize(params);
    std::string sprite = m_DefaultSliderSprite;
    const auto participator =
        params.size() >= 2 ? std::dynamic_pointer_cast<RankedParticipator>(params.back()) : nullptr;
    // The participator names its ranked by id, and the first ranked with that id gives the
    // category. Without a participator, a matching id or an entry for the category, the default
    // sprite chosen above stays.
    if (participator) {
        for (const auto& param : params) {
            const auto ranked = std::dynamic_pointer_cast<Ranked>(param);
            if (!ranked || ranked->Id() != participator->RankedId()) continue;
            for (const auto& entry : m_PlayerLevelSliderSettings) {
                if (entry.m_Ranked != ranked->Category()) continue;
                sprite = entry.m_SliderSprite;
                break;
            }
            break;
        }
    }
    if (m_SliderFillImage) m_SliderFillImage->SetSpriteId(sprite);
}

void RankedButtonController::Initialize(const ParamsPtr& params) {
    const auto ranked = std::dynamic_pointer_cast<Ranked>(params);
    if (!ranked || !m_ButtonImage) return;
    m_ButtonImage->SetSpriteId(ranked->IsEnded() ? m_ButtonActivedSprite : m_ButtonUnactivedSprite);
}

}  // namespace zk
