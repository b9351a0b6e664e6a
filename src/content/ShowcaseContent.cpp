#include "content/ShowcaseContent.hpp"

#include <memory>

#include "engine/Templates.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AnimatorController.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/LocalizationController.hpp"
#include "shop/ShowCaseController.hpp"

namespace content {

using engine::GameObject;
using namespace zk::Zentrik;

namespace {

engine::InstantiateOptions Hidden(GameObject& parent) {
    engine::InstantiateOptions options;
    options.parent = &parent;
    options.active = false;
    return options;
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> ClipTable(
    std::initializer_list<std::pair<const char*, const char*>> parameterToMethod, float seconds, const char* onStart) {
    auto clips = std::make_shared<engine::AnimatorController>();
    clips->AddState({.name = "Idle"});
    for (const auto& [parameter, method] : parameterToMethod) {
        clips->AddBool(parameter);
        clips->AddClipEvent({.parameter = parameter, .value = 1, .delay = seconds, .method = method});
    }
    if (onStart) clips->AddClipEvent({.state = "Idle", .delay = seconds, .method = onStart});
    return clips;
}

ShowCaseService& BuildShowcase(GameObject& canvas) {
    GameObject& root = GameObject::Create("ShowCase", &canvas);
    auto& camera = GameObject::Create("ShowcaseCamera", &root).AddComponent<engine::Camera>();
    camera.SetEnabled(false);

    GameObject& stepObject = GameObject::Create("Rewards", &root);
    auto& step = stepObject.AddComponent<RewardShowcaseController>();
    step.m_Animator = &stepObject.AddComponent<engine::Animator>();
    step.m_Animator->SetController(ClipTable({{"Close", "OnEnded"}}, kShowcaseClipSeconds, "OnCanInitialize"));
    step.m_RewardShowcaseItem = engine::Templates::InstantiateFrom(
        "Card",
        [](GameObject& card) {
            auto& controller = card.AddComponent<RewardShowcaseItemController>();
            controller.m_Animator = &card.AddComponent<engine::Animator>();
            controller.m_Animator->SetController(
                ClipTable({{"SlideOut", "AnimationEnd"}}, kShowcaseClipSeconds, "OnImpact"));
            controller.m_RewardAmount = &GameObject::Create("Amount", &card).AddComponent<engine::Text>("");
            GameObject& name = GameObject::Create("Name", &card);
            controller.m_RewardName = &name.AddComponent<zk::LocalizationController>();
            controller.m_RewardName->m_Text = &name.AddComponent<engine::Text>("");
            controller.m_RewardBackgroundImage = &GameObject::Create("Background", &card).AddComponent<engine::Image>();
            controller.m_RewardSettings = {RewardShowcaseSettings{}};
        },
        Hidden(stepObject));
    stepObject.SetActive(false);

    GameObject& stageObject = GameObject::Create("Hero", &root);
    auto& stage = stageObject.AddComponent<HeroShowcaseController>();
    stage.m_CanvasAnimator = &stageObject.AddComponent<engine::Animator>();
    stage.m_CanvasAnimator->SetController(ClipTable({{"Exit", "OnAnimationEnd"}}, kShowcaseClipSeconds));
    GameObject& model = GameObject::Create("Model", &stageObject);
    stage.m_HeroAnimator = &model.AddComponent<engine::Animator>();
    stage.m_HeroContainer = &model;
    stage.m_Parent = &model.GetTransform();
    stage.m_Position = &model.GetTransform();
    stage.m_HeroName = &GameObject::Create("Name", &stageObject).AddComponent<engine::Text>("");
    GameObject& weapon = GameObject::Create("Weapon", &stageObject);
    weapon.SetActive(false);
    stage.m_ConfigureDumbWeapon = &weapon;
    stageObject.SetActive(false);

    GameObject& counterObject = GameObject::Create("Remaining", &root);
    auto& counter = counterObject.AddComponent<RewardShowcaseRemainingController>();
    counter.m_RemainingAmount = &counterObject.AddComponent<engine::Text>("");

    GameObject& summaryObject = GameObject::Create("Summary", &root);
    auto& summary = summaryObject.AddComponent<ResumeShowcaseListController>();
    summary.m_ResumeRewardItemTemplate = engine::Templates::InstantiateFrom(
        "Row",
        [](GameObject& row) {
            row.AddComponent<ResumeItemController>().m_RewardAmount = &row.AddComponent<engine::Text>("");
        },
        Hidden(summaryObject));
    summary.m_ResumeHeroItemTemplate = engine::Templates::InstantiateFrom(
        "HeroRow",
        [](GameObject& row) {
            auto& controller = row.AddComponent<ResumeHeroController>();
            controller.m_HeroName = &row.AddComponent<engine::Text>("");
            controller.m_HeroRarity = &GameObject::Create("Rarity", &row).AddComponent<engine::Text>("");
        },
        Hidden(summaryObject));
    summaryObject.SetActive(false);

    auto& sequence = root.AddComponent<ShowCaseController>();
    sequence.m_RewardShowcaseController = &step;
    sequence.m_HeroShowcaseController = &stage;
    sequence.m_RewardShowcaseRemainingController = &counter;
    sequence.m_ResumeShowcaseListController = &summary;
    sequence.m_ShowcaseCamera = &camera;

    GameObject& next = GameObject::Create("Next", &root);
    next.AddComponent<engine::Text>("Next");
    next.AddComponent<engine::Button>().OnClick().AddPersistent(engine::Ref<ShowCaseController>(&sequence),
                                                                &ShowCaseController::Next);
    GameObject& skip = GameObject::Create("Skip", &root);
    skip.AddComponent<engine::Text>("Skip");
    skip.AddComponent<engine::Button>().OnClick().AddPersistent(engine::Ref<ShowCaseController>(&sequence),
                                                                &ShowCaseController::Resume);

    root.SetActive(false);
    auto& service = GameObject::Create("ShowCaseService", &canvas).AddComponent<ShowCaseService>();
    service.m_ShowCaseController = &sequence;
    return service;
}

}  // namespace content
