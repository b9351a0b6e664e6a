/*
 * Assembles the game-mode picker under the lobby canvas: one pop-up for the categories and modes,
 * a second one for a single mode's details, and the service that fills them. BuildGameModeScreen
 * puts the unlock-reward use cases in the injector, builds both pop-ups, then wires the picker on
 * an inactive object that it activates near the end. The other Build functions are template
 * builders: each fills the root it is given, and the picker and the details pop-up hold the placed
 * results. GameModesOpening triggers the first build of the categories, and the picker goes back
 * to the caller.
 */
#include "content/scenes/GameModeScreen.hpp"

#include "backend/APIRequest.hpp"
#include "content/GameModes.hpp"
#include "content/scenes/RewardScreenParts.hpp"
#include "heroes/CategoryModeController.hpp"
#include "heroes/ChangeModeService.hpp"
#include "heroes/GameModesDataContainer.hpp"
#include "heroes/modes/GameModeWidgets.hpp"
#include "profile/ProfileRepository.hpp"
#include "shop/RewardTrackUseCases.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

void BuildCategoryButton(GameObject& root) {
    auto& button = root.AddComponent<zk::CategoryModeController>();
    button.m_Background = &root.AddComponent<engine::Image>();
    button.m_Icon = &GameObject::Create("Icon", &root).AddComponent<engine::Image>();
    button.m_CategoryName = &Label(root, "Label", "");
    button.m_CircleAlert = &Panel(root, "Alert", false);
    OnClick(root.AddComponent<engine::Button>(), button, &zk::CategoryModeController::Click);
}

// The "Soon", "UnlockAt" and "Claim" parts start inactive, so a fresh button shows just its name,
// art, "Select" and "Info". "Info" gets no action here, because a template builder has no access
// to the details pop-up; BuildGameModeScreen adds that action to each button the picker reports.
void BuildModeButton(GameObject& root) {
    root.SetName("Mode");
    auto& mode = root.AddComponent<zk::GameModeController>();
    mode.m_Background = &root.AddComponent<engine::Image>();
    mode.m_GameModeName = &Label(root, "Name", "");
    mode.m_SplashArt = &GameObject::Create("Art", &root).AddComponent<engine::Image>();
    mode.m_GameModeButton = &Button(root, "Select", "Play this mode");
    OnClick(*mode.m_GameModeButton, mode, &zk::GameModeController::Select);
    mode.m_Soon = &Panel(root, "Soon", false);
    Label(*mode.m_Soon, "Label", "Soon");
    GameObject& lock = Panel(root, "UnlockAt", false);
    // The controller and its text sit on the panel object itself, so switching the panel switches
    // both.
    auto& unlockAt = lock.AddComponent<zk::GameModeUnlockAtController>();
    unlockAt.m_Text = &lock.AddComponent<engine::Text>("");
    mode.m_GameModeUnlockAtController = &unlockAt;
    GameObject& claim = Panel(root, "Claim", false);
    auto& reward = claim.AddComponent<zk::GameModeUnlockClaimController>();
    reward.m_PrizeImage = &claim.AddComponent<engine::Image>();
    reward.m_RewardName = &Label(claim, "Name", "");
    reward.m_ClaimButton = &Button(claim, "Claim", "Claim");
    OnClick(*reward.m_ClaimButton, reward, &zk::GameModeUnlockClaimController::Claim);
    mode.m_GameModeUnlockClaimController = &reward;
    // The child name "Info" is a contract: the picker's callback finds this button with
    // Find("Info"), and a different name would leave it without an action.
    mode.m_InfoButton = &Button(root, "Info", "i").GetGameObject();
}

void BuildMapEntry(GameObject& root) {
    root.SetName("Map");
    auto& map = root.AddComponent<zk::MapItemController>();
    map.m_MapName = &Label(root, "Name", "");
    map.m_MapImage = &root.AddComponent<engine::Image>();
}

// Builds the categories once the lobby's objects have all woken.
class GameModesOpening : public zk::Core {
public:
    // Set while the object is still inactive, so it is filled before Start can run.
    engine::Ref<zk::ChangeModeService> m_Picker;

protected:
    // Before the first update: the first build, outside a team until the team observers say otherwise.
    void Start() override {
        if (m_Picker) m_Picker->SetTeam(nullptr);
    }
};

}  // namespace

zk::ChangeModeService& BuildGameModeScreen(GameObject& canvas, GameObject& services, zk::DependencyInjector& injector) {
    GameObject& cases = GameObject::Create("GameModeUseCases", &services);
    auto& profiles = cases.AddComponent<zk::APIProfileRepository>();
    // Takes whatever request is on `services` at this moment, so the APIRequest has to be added
    // there before this function is called.
    profiles._request = services.GetComponent<zk::APIRequest>();
    // Adds a finder just when the injector has none, so one registered earlier by another builder
    // stays the one in use. In that case the repository above serves the claimer alone.
    if (!injector.Get<zk::Zentrik::UnlockModeRewardsFinder>()) {
        auto& finder = cases.AddComponent<zk::Zentrik::UnlockModeRewardsFinder>();
        finder.m_Repository = &profiles;
        injector.m_Injections.emplace_back(&finder);
    }
    auto& claimer = cases.AddComponent<zk::Zentrik::UnlockModeRewardsClaimer>();
    claimer.m_Repository = &profiles;
    injector.m_Injections.emplace_back(&claimer);

    zk::PopupManager& popup = ScreenPopup(canvas, "GameModePopup", "Game mode");
    GameObject& box = *popup.m_PopupContainer;
    GameObject& categories = GameObject::Create("Categories", &box);
    GameObject& modes = GameObject::Create("Modes", &box);
    // An inactive holder: the placed templates stay hidden here, apart from the "Categories" and
    // "Modes" containers that receive the real buttons.
    GameObject& templates = Panel(box, "Templates", false);

    // The mode pop-up: its own container and Close.
    GameObject& infoBox = Panel(canvas, "GameModeInfo", false);
    // The manager has its own object beside the box, so hiding the box does not deactivate the
    // manager that opens it.
    auto& info = GameObject::Create("GameModeInfoManager", &canvas).AddComponent<zk::ChangeGameModePopupManager>();
    info.m_PopupContainer = &infoBox;
    info.m_TitleText = &Label(infoBox, "Title", "");
    info.m_DescriptionText = &Label(infoBox, "Description", "");
    info.m_MapContainer = &GameObject::Create("Maps", &infoBox);
    info.m_MapTemplate = &PlacedTemplate("GameModeMap", BuildMapEntry, templates);
    // The cast gives OnClick the same class in both arguments, since Close is named through the
    // base PopupManager.
    OnClick(Button(infoBox, "Close", "Close"), static_cast<zk::PopupManager&>(info), &zk::PopupManager::Close);

    GameObject& logic = GameObject::Create("Picker", &canvas);
    // Kept inactive while the fields are filled, so that no component on it wakes with a field
    // still unset; the matching SetActive(true) must stay after the last assignment.
    logic.SetActive(false);
    auto& picker = logic.AddComponent<zk::ChangeModeService>();
    picker.m_DependencyInjector = &injector;
    picker.m_GameModesDataContainer = &AddGameModes(logic);
    picker.m_CategoryContainer = &categories;
    picker.m_CategoryTemplate = &PlacedTemplate("GameModeCategory", BuildCategoryButton, templates);
    picker.m_GameModeContainer = &modes;
    picker.m_GameModeTemplate = &PlacedTemplate("GameModeButton", BuildModeButton, templates);
    engine::Ref<zk::ChangeGameModePopupManager> infoRef(&info);
    // Runs for a mode button the picker has made. It captures Refs, not raw pointers, and tests
    // both at press time, because the button or the pop-up may be gone by then.
    picker.m_OnModeButtonMade = [infoRef](zk::GameModeController& button) {
        engine::Transform* control = button.GetTransform().Find("Info");
        engine::Button* press = control ? control->GetGameObject().GetComponent<engine::Button>() : nullptr;
        if (!press) return;
        engine::Ref<zk::GameModeController> asking(&button);
        press->OnClick().AddPersistent(engine::Ref<engine::Object>(&button), [infoRef, asking] {
            if (infoRef && asking) infoRef->InitializeAndOpen(*asking);
        });
    };
    logic.AddComponent<GameModesOpening>().m_Picker = &picker;
    OnClick(Button(box, "Back", "Back"), picker, &zk::ChangeModeService::BackToCategories);
    logic.SetActive(true);

    // The path is relative to the canvas, so the menu must be built first; if it is not found,
    // nothing is wired. The button becomes interactable here, once there is a pop-up for it to
    // open.
    if (engine::Transform* found = canvas.GetTransform().Find("Menu/ChangeMode"))
        if (auto* open = found->GetGameObject().GetComponent<engine::Button>()) {
            open->SetInteractable(true);
            OnClick(*open, popup, &zk::PopupManager::Open);
        }
    return picker;
}

}  // namespace content
