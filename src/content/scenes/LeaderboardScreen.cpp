/*
 * Builds the leaderboard tab: use cases for the injector, four type tabs, a header, a row list,
 * the player's own row and a hidden card for another player. A click on a type tab goes to the tab
 * and to the menu controller, and the leaderboard service is given the same tab group id so that
 * it can tell these tabs from the lobby's. A row's Profile button reaches the card through a scene
 * search, not through a stored pointer. The objects that hold services are kept inactive while
 * their fields are filled and are activated afterwards.
 */
#include "content/scenes/LeaderboardScreen.hpp"

#include <string>

#include "backend/APIRequest.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Templates.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "lobby/shell/Tabs.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileService.hpp"
#include "profile/ProfileUseCases.hpp"
#include "profile/screen/LeaderboardScreen.hpp"
#include "social/friends/FriendRepository.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

// Both the list's row pattern and the player's own row are made from this one template.
constexpr const char* kRowTemplate = "LeaderboardRow";

// Binds a member function without arguments. T is deduced from both the target and the method, so
// the method has to be declared in the target's own class; one inherited from a base gives a
// different T and does not compile.
template <typename T>
void OnClickOf(engine::Button& button, T& target, void (T::*method)()) {
    button.OnClick().AddPersistent(engine::Ref<T>(&target), method);
}

// Another player's card for the row's player: the card shows and its service loads it.
void OpenCard() {
    // Rows are built by a registered function that takes nothing but their root, so the card's
    // service is looked up at click time. Without a service or a card controller the click ends
    // here. The card is activated first and the load is started without waiting for it, so the
    // card can be visible before its data arrives.
    auto* card = engine::Scenes().FindObjectOfType<zk::PlayerProfileService>();
    if (!card || !card->m_PlayerProfileController) return;
    card->m_PlayerProfileController->GetGameObject().SetActive(true);
    engine::Forget(card->Load());
}

// Builds one row for the registry. The medals and the verified mark start hidden, and the labels
// start empty, so an unfilled row shows no player's data.
void BuildRow(GameObject& root) {
    root.SetName("Row");
    auto& row = root.AddComponent<zk::LeaderboardItemController>();
    row.m_Position = &Label(root, "Position", "");
    row.m_Nickname = &Label(root, "Nickname", "");
    row.m_Value = &Label(root, "Value", "");
    row.m_Icon = &GameObject::Create("Icon", &root).AddComponent<engine::Image>();
    // Pairs a sprite name with the leaderboard type it stands for; a new type needs its own pair
    // here to have an icon.
    row.m_IconData = {{"icon_trophies", zk::LeaderboardType::TROPHIES},
                      {"icon_kills", zk::LeaderboardType::KILLS},
                      {"icon_deaths", zk::LeaderboardType::DEATHS},
                      {"icon_kd", zk::LeaderboardType::KD}};
    row.m_GoldMedal = &Panel(root, "Gold", false);
    row.m_SilverMedal = &Panel(root, "Silver", false);
    row.m_BronzeMedal = &Panel(root, "Bronze", false);
    row.m_VerifiedIcon = &Panel(root, "Verified", false);

    GameObject& links = GameObject::Create("Social", &root);
    auto& social = links.AddComponent<zk::SocialNetworkController>();
    engine::Button& twitch = Button(links, "Twitch", "Twitch");
    engine::Button& tiktok = Button(links, "Tiktok", "TikTok");
    engine::Button& youtube = Button(links, "Youtube", "YouTube");
    social.m_TwitchIcon = &twitch.GetGameObject();
    social.m_TiktokIcon = &tiktok.GetGameObject();
    social.m_YoutubeIcon = &youtube.GetGameObject();
    OnClickOf(twitch, social, &zk::SocialNetworkController::OpenTwitch);
    OnClickOf(tiktok, social, &zk::SocialNetworkController::OpenTiktok);
    OnClickOf(youtube, social, &zk::SocialNetworkController::OpenYoutube);
    row.m_SocialNetworkController = &social;

    engine::Button& view = Button(root, "View", "Profile");
    engine::Ref<zk::LeaderboardItemController> ref(&row);
    // ViewProfile comes before OpenCard so that the row's player is chosen when the card's load
    // begins. The lambda holds a Ref and tests it, so a click after the row is gone does nothing.
    view.OnClick().AddPersistent(engine::Ref<engine::Object>(&row), [ref] {
        if (!ref) return;
        ref->ViewProfile();
        OpenCard();
    });
    OnClickOf(Button(root, "AddFriend", "Add friend"), row, &zk::LeaderboardItemController::SendFriendRequest);
}

// One profile repository serves both the page finder and the card finder, and the friend request
// sender has a repository of its own; both repositories share the scene's REST client. The client
// must already be on the services object, since it is fetched from there. The three use cases are
// appended to the injector, which keeps what other screens added.
void AddUseCases(GameObject& services, zk::DependencyInjector& injector) {
    auto* request = services.GetComponent<zk::APIRequest>();
    GameObject& cases = GameObject::Create("LeaderboardUseCases", &services);
    auto& profiles = cases.AddComponent<zk::APIProfileRepository>();
    profiles._request = request;
    auto& pages = cases.AddComponent<zk::LeaderboardV2Finder>();
    pages.m_ProfileRepository = &profiles;
    auto& card = cases.AddComponent<zk::PlayerProfileFinder>();
    card.m_ProfileRepository = &profiles;
    auto& friendships = cases.AddComponent<zk::Zentrik::APIFriendRepository>();
    friendships._request = request;
    auto& friends = cases.AddComponent<zk::Zentrik::FriendUserIdRequestSender>();
    friends.m_FriendRepository = &friendships;
    injector.m_Injections.emplace_back(&pages);
    injector.m_Injections.emplace_back(&card);
    injector.m_Injections.emplace_back(&friends);
}

void AddCard(GameObject& page, zk::DependencyInjector& injector) {
    // The service stays awake beside the card, which is hidden until a row's "Profile" fills it.
    GameObject& holder = GameObject::Create("PlayerCardLogic", &page);
    GameObject& box = Panel(page, "PlayerCard", false);
    auto& card = box.AddComponent<zk::PlayerProfileController>();
    card.m_Nickname = &Label(box, "Nickname", "");
    card.m_Verified = &Panel(box, "Verified", false);
    card.m_Parent = &box.GetTransform();
    card.m_Position = &box.GetTransform();
    // Inactive while the service is added and given its injector and card, so it wakes with both
    // set.
    holder.SetActive(false);
    auto& service = holder.AddComponent<zk::PlayerProfileService>();
    service.m_DependencyInjector = &injector;
    service.m_PlayerProfileController = &card;
    holder.SetActive(true);
    engine::Ref<GameObject> boxRef(&box);
    Button(box, "Close", "Close").OnClick().AddPersistent(engine::Ref<engine::Object>(&box), [boxRef] {
        // Hides the card alone; its service sits on the other object and can load the next player.
        if (boxRef) boxRef->SetActive(false);
    });
}

}  // namespace

void BuildLeaderboardScreen(GameObject& page, GameObject& services, zk::DependencyInjector& injector) {
    // Comes first, so the injector holds the leaderboard's use cases before the service wakes at
    // the end of this function.
    AddUseCases(services, injector);
    engine::Templates& templates = engine::Engine::Current().GetTemplates();
    if (!templates.IsRegistered(kRowTemplate)) templates.Register(kRowTemplate, BuildRow);

    GameObject& logic = GameObject::Create("LeaderboardLogic", &page);
    logic.SetActive(false);

    // The type tabs: a group of their own, so that the lobby's other tabs never change the type.
    GameObject& bar = GameObject::Create("Types", &page);
    auto& menu = bar.AddComponent<zk::MenuTabController>();
    const char* names[] = {"Trophies", "Kills", "Deaths", "KD"};
    // The position in names is the index that both the tab and the menu use: a click on Deaths
    // sends 2. Reordering the names therefore changes what each button selects, not just how the
    // bar looks.
    for (int index = 0; index < 4; ++index) {
        engine::Button& button = Button(bar, names[index], names[index]);
        auto& tab = button.GetGameObject().AddComponent<zk::TabController>();
        tab.m_Index = index;
        tab.m_TabId = kLeaderboardTabGroup;
        engine::Ref<zk::TabController> tabRef(&tab);
        engine::Ref<zk::MenuTabController> menuRef(&menu);
        button.OnClick().AddPersistent(engine::Ref<engine::Object>(&tab), [tabRef, menuRef, index] {
            if (tabRef) tabRef->Change();
            if (menuRef) menuRef->ChangeIndex(index);
        });
    }

    GameObject& header = GameObject::Create("Header", &page);
    // The header sleeps until the title has its localization controller and that controller has
    // its text.
    header.SetActive(false);
    auto& title = header.AddComponent<zk::SelectedLeaderboardController>();
    auto& text = header.AddComponent<zk::LocalizationController>();
    text.m_Text = &header.AddComponent<engine::Text>("");
    title.m_LocalizationController = &text;
    header.SetActive(true);

    GameObject& scroll = GameObject::Create("List", &page);
    auto& list = scroll.AddComponent<zk::LeaderboardListController>();
    GameObject& content = GameObject::Create("Content", &scroll);
    engine::InstantiateOptions options;
    options.parent = &content;
    options.active = false;
    list.m_ListItemTemplate = templates.Instantiate(kRowTemplate, options);
    GameObject& mine = GameObject::Create("Me", &page);
    engine::InstantiateOptions own;
    own.parent = &mine;
    own.active = false;
    list.m_MyLeaderboardItemController =
        templates.Instantiate(kRowTemplate, own)->GetComponent<zk::LeaderboardItemController>();

    AddCard(page, injector);

    auto& service = logic.AddComponent<zk::LeaderboardService>();
    service.m_DependencyInjector = &injector;
    service.m_LeaderboardListController = &list;
    service.m_SelectedLeaderboardController = &title;
    service.m_Scroll = &scroll.AddComponent<engine::ScrollRect>();
    // Must be the id given to the tabs above, or the service would listen for another group.
    service.m_TabGroup = kLeaderboardTabGroup;
    // The service wakes here, after the list, the header, the scroll and the card exist.
    logic.SetActive(true);
}

}  // namespace content
