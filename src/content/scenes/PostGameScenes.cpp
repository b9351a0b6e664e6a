/*
 * Assembles the two post-game scenes from code: the match summary with its podium and best player,
 * and the card of a single player. Both builders keep their "Services" object inactive while they
 * add components and link them by pointer, and switch it on at the very end. The services reach
 * the use cases through one injector, which sits on the same object as the REST client and the
 * repositories. The widgets live on the canvas, while the display models get stands and anchors of
 * their own in the scene.
 */
#include "content/scenes/PostGameScenes.hpp"

#include <cstdint>
#include <string>

#include "backend/APIRequest.hpp"
#include "content/Catalogue.hpp"
#include "content/scenes/LobbyScenes.hpp"
#include "content/scenes/MatchMaps.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Templates.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/DependencyInjector.hpp"
#include "match/MatchRepository.hpp"
#include "match/hud/MatchFeed.hpp"
#include "match/postgame/PlayAgainChecks.hpp"
#include "match/postgame/PostGameClaim.hpp"
#include "match/postgame/PostGameResults.hpp"
#include "match/postgame/ShareMVPService.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "social/TeamServices.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

// Unit of the catalogue sizes below: 128 * kKiB is 131072 and 64 * kKiB is 65536.
constexpr std::int64_t kKiB = 1024;

// The backend side of both scenes: the REST client, the match and profile repositories and their use cases,
// all listed in the injector.
struct PostGameBackend {
    // Points at a component of the services object, which owns it; valid only as long as that
    // object lives.
    zk::DependencyInjector* injector = nullptr;
};

// Expects an inactive services object, since the components are added first and linked afterwards.
// Both repositories share the one request component. The team finder is the exception among the
// use cases: it takes the request directly instead of a repository.
PostGameBackend AddBackend(GameObject& services) {
    auto& request = services.AddComponent<zk::APIRequest>();
    auto& matches = services.AddComponent<zk::APIMatchRepository>();
    matches.m_Request = &request;
    auto& profiles = services.AddComponent<zk::APIProfileRepository>();
    profiles._request = &request;
    auto& claimer = services.AddComponent<zk::MatchClaimer>();
    auto& results = services.AddComponent<zk::MatchResultFinder>();
    auto& mvp = services.AddComponent<zk::MatchMVPFinder>();
    auto& player = services.AddComponent<zk::MatchPlayerFinder>();
    claimer.m_Repository = &matches;
    results.m_Repository = &matches;
    mvp.m_Repository = &matches;
    player.m_Repository = &matches;
    auto& profile = services.AddComponent<zk::ProfileFinder>();
    profile.m_ProfileRepository = &profiles;
    auto& team = services.AddComponent<zk::CurrentTeamFinder>();
    team.m_Request = &request;
    auto& injector = services.AddComponent<zk::DependencyInjector>();
    // This assigns the whole list, so a use case added to the injector earlier would be dropped. A
    // new use case has to be named here as well as created above, or the services that ask the
    // injector will not find it.
    injector.m_Injections = {&claimer, &results, &mvp, &player, &profile, &team};
    return {&injector};
}

// A label whose object starts switched off. The object is returned rather than the text, because
// the controllers that take it show or hide the whole thing.
GameObject& Hidden(GameObject& parent, const char* name, std::string text) {
    GameObject& object = Label(parent, name, std::move(text)).GetGameObject();
    object.SetActive(false);
    return object;
}

// An empty object used for its transform alone, as the place where a display model stands.
engine::Transform& Anchor(GameObject& parent, const char* name, engine::Vector3 at) {
    GameObject& anchor = GameObject::Create(name, &parent);
    anchor.GetTransform().SetPosition(at);
    return anchor.GetTransform();
}

// One reward of the list: its name and amount (and picture).
void BuildReward(GameObject& root) {
    // Switched off before the controller is added, so that it does not wake with its fields unset
    // and the template itself does not show up in the list.
    root.SetActive(false);
    auto& reward = root.AddComponent<zk::PostGameRewardController>();
    reward.m_PrizeImage = &GameObject::Create("Prize", &root).AddComponent<engine::Image>();
    reward.m_PrizeName = &Label(root, "Name", "");
    reward.m_PrizeAmount = &Label(root, "Amount", "");
}

// The card is the button's own object, which is why the MVP scene can later fetch the Button from
// the card with GetComponent. It is returned switched off and without a click handler; the caller
// adds one where a tap should do something.
zk::PostGamePlayerInfoController& Card(GameObject& parent, const char* name) {
    engine::Button& button = Button(parent, name, "");
    GameObject& object = button.GetGameObject();
    auto& card = object.AddComponent<zk::PostGamePlayerInfoController>();
    auto& nickname = object.AddComponent<zk::PostGamePlayerNicknameController>();
    nickname.m_Nickname = &Label(object, "Nickname", "");
    card.m_NicknameController = &nickname;
    card.m_KillsCounter = &Label(object, "Kills", "");
    card.m_DamageCounter = &Label(object, "Damage", "");
    object.SetActive(false);
    return card;
}

// The slot value tells the widget which of the hero's items it stands for; the three slots of a
// card are otherwise built alike.
zk::HeroArmySlotController& Slot(GameObject& parent, const char* name, zk::Zentrik::HeroArmySlot slot) {
    GameObject& object = GameObject::Create(name, &parent);
    auto& widget = object.AddComponent<zk::HeroArmySlotController>();
    widget.m_HeroArmySlot = slot;
    widget.m_Name = &Label(object, "Name", "");
    widget.m_Rarity = &Label(object, "Rarity", "");
    widget.m_HeroImage = &GameObject::Create("Picture", &object).AddComponent<engine::Image>();
    return widget;
}

// A template because the best player and the single player have separate controller types with the
// same field names. A further Controller needs all seven fields set here: four texts and three
// slots. The card comes back switched off.
template <typename Controller>
Controller& BestCard(GameObject& parent, const char* name) {
    GameObject& object = GameObject::Create(name, &parent);
    auto& card = object.AddComponent<Controller>();
    card.m_Nickname = &Label(object, "Nickname", "");
    card.m_Kills = &Label(object, "Kills", "");
    card.m_Damage = &Label(object, "Damage", "");
    card.m_Criticals = &Label(object, "Criticals", "");
    using zk::Zentrik::HeroArmySlot;
    card.m_PrimarySlotController = &Slot(object, "Primary", HeroArmySlot::PRIMARY);
    card.m_SecondarySlotController = &Slot(object, "Secondary", HeroArmySlot::SECONDARY);
    card.m_ComplementSlotController = &Slot(object, "Complement", HeroArmySlot::COMPLEMENT);
    object.SetActive(false);
    return card;
}

void BackToMain(GameObject& canvas, zk::SceneLoader& loader) {
    engine::Button& back = Button(canvas, "Back", "Back to the lobby");
    // Held as a Ref and tested on click, so a press after the loader is gone does nothing.
    engine::Ref<zk::SceneLoader> to(&loader);
    back.OnClick().AddPersistent(engine::Ref<engine::Object>(&loader), [to] {
        if (to) to->LoadAddressable(kMainSceneName);
    });
}

}  // namespace

// The order matters in three places: the keeper comes before the services, the services stay
// inactive until the last line, and the match entry is added before the Play button is looked up.
void BuildMvpScene(engine::Scene& scene) {
    scene.CreateGameObject("Main Camera");
    // First: keeping the match id (and leaving the room) comes before everything that reads it.
    GameObject& keeper = scene.CreateGameObject("PostGame");
    keeper.AddComponent<zk::PostGameService>();
    GameObject& services = scene.CreateGameObject("Services");
    // Off until the end of the function. Components added to an active object would wake at once,
    // with their injector and widget pointers still null.
    services.SetActive(false);
    zk::SceneLoader& loader = AddSceneLoader(scene, services);
    const PostGameBackend backend = AddBackend(services);

    GameObject& canvas = Screen(scene);
    Label(canvas, "Title", "Match over").SetFontSize(48);
    // Taken once while the scene is built. The outcome is optional: with none recorded the line
    // reads "No result".
    const auto outcome = zk::MatchOutcomeRecorder::Last();
    Label(canvas, "Result", outcome ? zk::MatchOutcomeRecorder::Describe(*outcome) : std::string("No result"));

    // The claimed position and the won items.
    GameObject& positionObject = GameObject::Create("Position", &canvas);
    auto& position = positionObject.AddComponent<zk::PostGamePositionController>();
    // Index is the place minus one: entry 0 is the first place medal, entry 2 the third.
    position.m_PlaceMedals = {&Hidden(positionObject, "Medal0", "1st place medal"),
                              &Hidden(positionObject, "Medal1", "2nd place medal"),
                              &Hidden(positionObject, "Medal2", "3rd place medal")};
    position.m_Victory = &Hidden(positionObject, "Victory", "Victory");
    position.m_Defeat = &Hidden(positionObject, "Defeat", "Defeat");
    position.m_Tie = &Hidden(positionObject, "Tie", "Tie");
    GameObject& rewardsObject = GameObject::Create("Rewards", &canvas);
    auto& rewards = rewardsObject.AddComponent<zk::PostGameRewardListController>();
    engine::InstantiateOptions inList;
    inList.parent = &rewardsObject;
    rewards.m_Reward = engine::Templates::InstantiateFrom("Reward", BuildReward, inList);
    auto& claim = services.AddComponent<zk::ClaimMatchService>();
    claim.m_DependencyInjector = backend.injector;
    claim.m_PostGamePositionController = &position;
    claim.m_PostGamePrizeListController = &rewards;

    // The podium of one team.
    GameObject& stands = scene.CreateGameObject("Podium");
    GameObject& podium = GameObject::Create("Podium", &canvas);
    auto& results = services.AddComponent<zk::GetMatchResultsService>();
    results.m_DependencyInjector = backend.injector;
    results.m_Parent = &stands;
    results.m_TeamLabel = &Label(podium, "Team", "");
    results.m_Loading = &Hidden(podium, "Loading", "Loading the results...");
    results.m_MainPosition = &Anchor(stands, "Main", {0, 0, 0});
    // The local player's card. Unlike the four below, it gets no click handler.
    results.m_MainPostGamePlayerInfoController = &Card(podium, "Main");
    auto& opener = services.AddComponent<zk::MatchPlayerInfoService>();
    opener.m_SceneLoader = &loader;
    // Each pass adds one anchor and one card, so the two lists stay the same length and index i
    // means the same player in both. Change them together.
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Card" + std::to_string(i);
        zk::PostGamePlayerInfoController& card = Card(podium, name.c_str());
        // Declared inside the loop and captured by value, so each button opens its own card's
        // player.
        engine::Ref<zk::PostGamePlayerInfoController> tapped(&card);
        engine::Ref<zk::MatchPlayerInfoService> open(&opener);
        card.GetGameObject().GetComponent<engine::Button>()->OnClick().AddPersistent(engine::Ref<engine::Object>(&card),
                                                                                     [tapped, open] {
                                                                                         if (tapped && open)
                                                                                             open->Check(*tapped);
                                                                                     });
        // Places fill outwards, alternating left and right of the main anchor and one unit back in
        // z. For i = 0, 1, 2, 3 the x values are -1.5, 1.5, -3 and 3; the integer division i / 2
        // is what puts two neighbours at the same distance.
        results.m_Positions.emplace_back(
            &Anchor(stands, ("Place" + std::to_string(i)).c_str(),
                    {static_cast<float>(i % 2 == 0 ? -(i / 2 + 1) : i / 2 + 1) * 1.5f, 0, -1}));
        results.m_PostGamePlayerInfoControllers.emplace_back(&card);
    }
    OnClick(Button(podium, "Previous", "Previous team"), results, &zk::GetMatchResultsService::PreviousTeam);
    OnClick(Button(podium, "Next", "Next team"), results, &zk::GetMatchResultsService::NextTeam);

    // The best player.
    GameObject& mvpStand = scene.CreateGameObject("MvpStand");
    // Clear of the podium, whose outermost anchor is at x = 3.
    mvpStand.GetTransform().SetPosition({6, 0, 0});
    auto& best = services.AddComponent<zk::ConfigureMVPDumbCharacterService>();
    best.m_DependencyInjector = backend.injector;
    best.m_MatchMVPController = &BestCard<zk::MatchMVPController>(canvas, "MVP");
    best.m_Parent = &mvpStand;
    best.m_Position = &mvpStand.GetTransform();

    auto& share = services.AddComponent<zk::ShareMVPService>();
    share.message = "My match in Zentrik";
    OnClick(Button(canvas, "Share", "Share"), share, &zk::ShareMVPService::TakeScreenshot);

    // The next match: the lobby's way in, checked for who may use it.
    AddMatchEntry(scene, canvas, loader);
    // The button is found by its name under the canvas, so it has to be called "Play" there.
    // Without one, both checks are left out and the rest of the scene still works.
    if (GameObject* play =
            canvas.GetTransform().Find("Play") ? &canvas.GetTransform().Find("Play")->GetGameObject() : nullptr) {
        auto& isNew = services.AddComponent<zk::PlayAgainCheckIsNew>();
        isNew.m_DependencyInjector = backend.injector;
        isNew.m_PlayButton = play->GetComponent<engine::Button>();
        // Acts on the same button as the check above, so the two rules add up on one Play button.
        auto& onTeam = services.AddComponent<zk::PlayAgainCheckOnTeam>();
        onTeam.m_DependencyInjector = backend.injector;
        onTeam.m_PlayButton = play->GetComponent<engine::Button>();
    }
    BackToMain(canvas, loader);
    // Last on purpose: the services wake here, with their links to the injector, the cards and the
    // anchors in place.
    services.SetActive(true);
}

// Follows the same inactive-then-active order as the MVP scene, but adds no PostGameService, claim
// or podium. The builder takes no player; finding out whom to show is left to the service and its
// use cases.
void BuildMatchPlayerScene(engine::Scene& scene) {
    scene.CreateGameObject("Main Camera");
    GameObject& services = scene.CreateGameObject("Services");
    services.SetActive(false);
    zk::SceneLoader& loader = AddSceneLoader(scene, services);
    const PostGameBackend backend = AddBackend(services);
    GameObject& canvas = Screen(scene);
    Label(canvas, "Title", "Player of the match").SetFontSize(48);
    GameObject& stand = scene.CreateGameObject("Stand");
    auto& shown = services.AddComponent<zk::ConfigureMatchPlayerDumbCharacterService>();
    shown.m_DependencyInjector = backend.injector;
    // Same card layout as the best player's, bound to the other controller type.
    shown.m_MatchPlayerController = &BestCard<zk::MatchPlayerController>(canvas, "Card");
    shown.m_Parent = &stand;
    shown.m_Position = &stand.GetTransform();
    BackToMain(canvas, loader);
    services.SetActive(true);
}

// Hands over the builder functions together with the label and size; nothing is built here.
void AddPostGameScenes(engine::AssetCatalogue& catalogue) {
    catalogue.AddScene(kMvpSceneName, BuildMvpScene, {.labels = {kScenesLabel}, .size = 128 * kKiB});
    catalogue.AddScene(kMatchPlayerSceneName, BuildMatchPlayerScene, {.labels = {kScenesLabel}, .size = 64 * kKiB});
}

}  // namespace content
