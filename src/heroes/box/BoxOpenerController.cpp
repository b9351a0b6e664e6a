/*
 * Shows the model for an opened box and later passes its prizes on. Initialize stores the record
 * and starts the matching model; when BoxController::OnEnded fires, OnBoxEnded turns the rewards
 * in that stored record into a ShowCase, hands it to the showcase service and hides the view.
 * m_Params is the link between the two moments, so it must be set before the animation ends.
 */
#include "heroes/box/BoxOpenerController.hpp"

#include <exception>
#include <string>
#include <utility>

#include "engine/Log.hpp"
#include "shop/ShowCaseService.hpp"

namespace zk {

BoxController* BoxOpenerController::FindBox(std::int32_t boxId) const {
    // Designer order decides: if two models carry the same box id, the earlier one is used. Empty
    // slots are skipped.
    for (const engine::Ref<BoxController>& box : m_BoxControllers)
        if (BoxController* found = box.Get(); found && found->IsId(boxId)) return found;
    return nullptr;
}

void BoxOpenerController::SetCamerasEnabled(const engine::Ref<engine::Camera>& ui,
                                            const engine::Ref<engine::Camera>& box3d, bool enabled) {
    if (engine::Camera* camera = ui.Get()) camera->SetEnabled(enabled);
    if (engine::Camera* camera = box3d.Get()) camera->SetEnabled(enabled);
}

void BoxOpenerController::Initialize(const ParamsPtr& params) {
    auto opened = std::dynamic_pointer_cast<Zentrik::BoxOpenerParams>(params);
    if (!opened) return;
    SetCamerasEnabled(m_BoxUICamera, m_Box3DCamera, false);
    m_Params = opened;
    BoxController* box = FindBox(opened->BoxId());
    // OpenBoxService makes the same check before it sends its request, so this throw guards
    // callers that come here directly.
    if (!box) throw MissingBoxModel(opened->BoxId());
    m_CurrentBox = box;
    box->Initialize(std::make_shared<EmptyControllerParams>());
    SetCamerasEnabled(m_BoxUICamera, m_Box3DCamera, true);
}

std::shared_ptr<Zentrik::ShowCase> BoxOpenerController::BuildShowCase(const Zentrik::BoxRewards& rewards) {
    std::vector<Zentrik::InventoryItemPtr> items;
    std::vector<std::shared_ptr<Zentrik::HeroSkin>> skins;
    for (const Zentrik::InventoryItemPtr& item : rewards.Rewards) {
        // Splits the rewards in one pass, keeping their order within each list: item, skin, item
        // gives two items and one skin.
        if (!item->IsSkin()) {
            items.push_back(item);
            continue;
        }
        const auto& attributes = item->Attributes();
        // A skin is described by its serie, type and asset, all of which live in the attributes,
        // so without them no record can be built and the whole conversion stops.
        if (!attributes)
            throw Zentrik::MissingItemAttributes("[box] skin item " + std::to_string(item->ItemId()) +
                                                 " has no attributes");
        // An item with id 12 and no type becomes a skin with id "12" and type "".
        skins.push_back(std::make_shared<Zentrik::HeroSkin>(std::to_string(item->ItemId()), attributes->serie,
                                                            attributes->type.value_or(""), attributes->asset, ""));
    }
    return std::make_shared<Zentrik::ShowCase>(std::make_shared<Zentrik::RewardCollection>(std::move(items)),
                                               std::make_shared<Zentrik::HeroCollection>(rewards.Heros),
                                               std::make_shared<Zentrik::SkinCollection>(std::move(skins)));
}

void BoxOpenerController::Start() { m_EndedToken = BoxController::OnEnded.Add(this, &BoxOpenerController::OnBoxEnded); }

void BoxOpenerController::OnDestroy() {
    BoxController::OnEnded.Remove(m_EndedToken);
    m_EndedToken = 0;
}

void BoxOpenerController::OnBoxEnded() {
    // The event comes from any model and carries no data, so the contents are taken from the last
    // record given to Initialize; without rewards the view just closes.
    if (m_Params && m_Params->Rewards()) {
        try {
            HandToShowcase(BuildShowCase(*m_Params->Rewards()));
        } catch (const std::exception& failure) {
            engine::Log::Error(std::string("[box] the opened box's prizes cannot be shown: ") + failure.what());
        }
    }
    Deactivate();
}

void HandToShowcase(const std::shared_ptr<Zentrik::ShowCase>& showCase) {
    Zentrik::ShowCaseService* service = Zentrik::ShowCaseService::Instance.Get();
    if (!service) {
        engine::Log::Error("[box] the scene has no showcase service; the opened box's prizes are not shown");
        return;
    }
    service->Execute(showCase);
}

}  // namespace zk
