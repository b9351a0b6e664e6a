/*
 * Builds the level-reward and trophy-road pop-ups and loads them when the lobby starts. The two
 * differ in how their entries come about: the level track gets a fixed number of widgets here,
 * while the trophy road gets a hidden step template and an empty content object. Both services
 * live on one logic object under the canvas, which is kept inactive until they are wired. A small
 * opening component on the same object then starts the first load of both from its Start.
 */
#include "content/scenes/RewardTrackScreens.hpp"

#include <string>

#include "backend/APIRequest.hpp"
#include "content/scenes/RewardScreenParts.hpp"
#include "profile/ProfileRepository.hpp"
#include "shop/LevelRewardService.hpp"
#include "shop/RewardTrackUseCases.hpp"
#include "shop/TrophyRoadService.hpp"

namespace content {

using engine::GameObject;
using namespace parts;
using namespace zk::Zentrik;

namespace {

// The menu button opens the pop-up (the shell builds it dead until its screen exists).
void OpenFrom(GameObject& canvas, const char* menuButton, zk::PopupManager& popup) {
    // The button is looked up by its path under the canvas, so renaming it or moving it out of
    // "Menu" breaks the link. A missing object or Button component ends the function quietly,
    // leaving the pop-up without its menu entry.
    engine::Transform* found = canvas.GetTransform().Find(std::string("Menu/") + menuButton);
    engine::Button* button = found ? found->GetGameObject().GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    // Enabling goes together with wiring, so a menu button does not become clickable before it has
    // a pop-up to open.
    button->SetInteractable(true);
    OnClick(*button, popup, &zk::PopupManager::Open);
}

// Runs on the root of a new step. The image and the controller share that root, and the claimable,
// claimed, shadow and ray panels start hidden, so a new step shows none of these states until its
// controller sets them.
void BuildRoadStep(GameObject& step) {
    step.SetName("StepTemplate");
    auto& widget = step.AddComponent<TrophyRoadRewardController>();
    widget.m_PrizeImage = &step.AddComponent<engine::Image>();
    widget.m_RewardName = &Label(step, "Name", "");
    widget.m_TrophiesNeeded = &Label(step, "Needed", "");
    widget.m_ClaimButton = &Button(step, "Claim", "Claim");
    widget.m_ClaimButtonImage = &widget.m_ClaimButton->GetGameObject().AddComponent<engine::Image>();
    widget.m_Animator = &Panel(step, "Claimable", false);
    widget.m_ClaimedTick = &Panel(step, "Claimed", false);
    Label(*widget.m_ClaimedTick, "Mark", "claimed");
    widget.m_ShadowDeco = &Panel(step, "Shadow", false);
    widget.m_RotateDeco = &Panel(step, "Rays", false);
    // One colour per rarity line of the hero steps.
    widget.m_RarityItemIdColors = {{{0.7f, 0.7f, 0.7f, 1}, {42, 43}}, {{0.4f, 0.8f, 0.4f, 1}, {46, 49}},
                                   {{0.2f, 0.5f, 1, 1}, {38, 39}},    {{0.6f, 0.2f, 0.9f, 1}, {40, 41}},
                                   {{1, 0.6f, 0, 1}, {47, 50}},       {{1, 0, 0, 1}, {48, 51}}};
    OnClick(*widget.m_ClaimButton, widget, &TrophyRoadRewardController::Claim);
}

void AddLevelTrack(GameObject& canvas, GameObject& logic, zk::DependencyInjector& injector) {
    zk::PopupManager& popup = ScreenPopup(canvas, "LevelRewardsPopup", "Level rewards");
    GameObject& track = GameObject::Create("Track", popup.m_PopupContainer.Get());
    auto& panel = track.AddComponent<LevelRewardCollectionController>();
    panel.m_ScrollRect = &track.AddComponent<engine::ScrollRect>();
    auto& slider = GameObject::Create("Level", &track).AddComponent<engine::Slider>();
    // The end of the slider is tied to the widget count, so with 10 widgets it runs to 10, one
    // unit per level. It is display only and cannot be dragged.
    slider.SetMaxValue(static_cast<float>(kLevelRewardWidgets));
    slider.SetInteractable(false);
    panel.m_Slider = &slider;
    // Levels count from 1 but the panel's list counts from 0: level 1 is at index 0 and level 10
    // at index 9. Appending in rising order keeps that offset constant.
    for (int level = 1; level <= kLevelRewardWidgets; ++level) {
        GameObject& object = GameObject::Create("Level " + std::to_string(level), &track);
        auto& widget = object.AddComponent<LevelRewardController>();
        widget.m_Level = level;
        widget.m_PrizeImage = &object.AddComponent<engine::Image>();
        widget.m_RewardName = &Label(object, "Name", "");
        widget.m_ClaimedImage = &Panel(object, "Claimed", false);
        Label(*widget.m_ClaimedImage, "Mark", "claimed");
        widget.m_ClaimButton = &Button(object, "Claim", "Claim");
        // The handler is wired below, but the button starts locked, so a click cannot claim before
        // something unlocks it.
        widget.m_ClaimButton->SetInteractable(false);
        OnClick(*widget.m_ClaimButton, widget, &LevelRewardController::OnClaimClick);
        panel.m_RewardControllers.emplace_back(&widget);
    }
    // The service goes on the logic object, not into the pop-up, so it does not depend on the
    // pop-up being open. That object must still be inactive here, as the fields are filled after
    // the component is added.
    auto& service = logic.AddComponent<LevelRewardService>();
    service.m_DependencyInjector = &injector;
    service.m_Controller = &panel;
    OpenFrom(canvas, "LevelRewards", popup);
}

void AddTrophyRoad(GameObject& canvas, GameObject& logic, zk::DependencyInjector& injector) {
    zk::PopupManager& popup = ScreenPopup(canvas, "TrophyRoadPopup", "Trophy road");
    GameObject& road = GameObject::Create("Road", popup.m_PopupContainer.Get());
    auto& row = road.AddComponent<TrophyRoadRewardListController>();
    row.m_ScrollRect = &road.AddComponent<engine::ScrollRect>();
    row.m_Slider = &GameObject::Create("Progress", &road).AddComponent<engine::Slider>();
    row.m_Slider->SetInteractable(false);
    row.m_TrophiesCounter = &Label(road, "Trophies", "");
    GameObject& content = GameObject::Create("Content", &road);
    // The steps' parent is the content object, while the template below is placed under the road.
    // The hidden original is thus not among the children of the steps' parent.
    row.m_RewardParentTransform = &content.GetTransform();

    row.m_Template = &PlacedTemplate("TrophyRoadStep", BuildRoadStep, road);

    auto& service = logic.AddComponent<TrophyRoadService>();
    service.m_DependencyInjector = &injector;
    service.m_TrophyRoadRewardListController = &row;
    OpenFrom(canvas, "TrophyRoad", popup);
}

// Loads both tracks once the lobby's objects have all woken.
class RewardTracksOpening : public zk::Core {
public:
    // Both references are filled in by the build function before the logic object is activated,
    // and Start skips whichever is empty.
    engine::Ref<LevelRewardService> m_Levels;
    engine::Ref<TrophyRoadService> m_Road;

protected:
    // Before the first update: the first loads.
    void Start() override {
        if (m_Levels) m_Levels->Execute();
        if (m_Road) m_Road->Load();
    }
};

}  // namespace

void BuildRewardTrackScreens(GameObject& canvas, GameObject& services, zk::DependencyInjector& injector) {
    GameObject& cases = GameObject::Create("RewardTrackUseCases", &services);
    auto& profiles = cases.AddComponent<zk::APIProfileRepository>();
    profiles._request = services.GetComponent<zk::APIRequest>();
    auto& levels = cases.AddComponent<LevelRewardsFinder>();
    auto& levelClaimer = cases.AddComponent<LevelRewardClaimer>();
    auto& road = cases.AddComponent<TrophyRoadRewardFinder>();
    auto& roadClaimer = cases.AddComponent<TrophyRoadRewardClaimer>();
    // The four use cases have different types, so each pointer is cast to the shared base to fit
    // one list. That base also holds the repository field, which lets one loop wire them all.
    for (ProfileRewardUseCase* useCase :
         {static_cast<ProfileRewardUseCase*>(&levels), static_cast<ProfileRewardUseCase*>(&levelClaimer),
          static_cast<ProfileRewardUseCase*>(&road), static_cast<ProfileRewardUseCase*>(&roadClaimer)}) {
        useCase->m_Repository = &profiles;
        injector.m_Injections.emplace_back(useCase);
    }
    // Awake with their fields set: the services follow the claims from the start.
    GameObject& logic = GameObject::Create("RewardTracks", &canvas);
    // Must be off before the tracks are added, because both helper functions add a service first
    // and assign its references afterwards.
    logic.SetActive(false);
    AddLevelTrack(canvas, logic, injector);
    AddTrophyRoad(canvas, logic, injector);
    auto& opening = logic.AddComponent<RewardTracksOpening>();
    // The lookups find the services that the two calls above put on this object, so this block
    // cannot move in front of them.
    opening.m_Levels = logic.GetComponent<LevelRewardService>();
    opening.m_Road = logic.GetComponent<TrophyRoadService>();
    logic.SetActive(true);
}

}  // namespace content
