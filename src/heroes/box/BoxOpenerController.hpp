#pragma once
// The box-opener view: shows the box model of the opened box id, and when its opening animation ends hands what
// the box gave to the showcase (items, heroes, skins) and hides itself.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/render/Camera.hpp"
#include "framework/Controller.hpp"
#include "heroes/BoxRepository.hpp"
#include "heroes/box/BoxController.hpp"
#include "shop/RewardCollections.hpp"

namespace zk {

// The view has no box model for a box id (designer data).
class MissingBoxModel : public std::runtime_error {
public:
    explicit MissingBoxModel(std::int32_t boxId)
        : std::runtime_error("[box] the box-opener view has no box model for box " + std::to_string(boxId)) {}
};

class BoxOpenerController : public Controller {
public:
    // Designer-set: one model per box id, and the view's two cameras.
    std::vector<engine::Ref<BoxController>> m_BoxControllers;
    engine::Ref<engine::Camera> m_BoxUICamera;
    engine::Ref<engine::Camera> m_Box3DCamera;

    // The first model standing for the box id, or nullptr.
    [[nodiscard]] BoxController* FindBox(std::int32_t boxId) const;

    using Controller::Initialize;
    // A BoxOpenerParams: keeps it and shows its box model between the cameras going off and on again. Throws
    // MissingBoxModel (cameras left off) when no model stands for its box id; other records are ignored. No loaded
    // report.
    void Initialize(const ParamsPtr& params) override;

    [[nodiscard]] const std::shared_ptr<Zentrik::BoxOpenerParams>& CurrentParams() const { return m_Params; }
    [[nodiscard]] BoxController* CurrentBox() const { return m_CurrentBox.Get(); }

    // What the showcase gets for a box's rewards: the items that are not skins, the heroes, and one skin record
    // per skin item (id "12", the item's serie, type and asset). Throws as ShowCase's constructor does.
    static std::shared_ptr<Zentrik::ShowCase> BuildShowCase(const Zentrik::BoxRewards& rewards);

protected:
    // Before the first update: listens for the end of a model's opening animation.
    void Start() override;
    // Once, when destroyed: stops listening.
    void OnDestroy() override;

private:
    void OnBoxEnded();
    static void SetCamerasEnabled(const engine::Ref<engine::Camera>& ui, const engine::Ref<engine::Camera>& box3d,
                                  bool enabled);

    engine::Ref<BoxController> m_CurrentBox;
    std::shared_ptr<Zentrik::BoxOpenerParams> m_Params;
    engine::EventToken m_EndedToken = 0;
};

// The one place where a box's contents are handed to the showcase: through the scene's showcase service.
// Logged and dropped when the scene has none.
void HandToShowcase(const std::shared_ptr<Zentrik::ShowCase>& showCase);

}  // namespace zk
