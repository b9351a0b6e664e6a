/*
 * Assembles the lobby around one canvas: process-wide and scene services, the profile row, the
 * notification menu, the page tabs, the pop-ups and the larger screens that other builders supply.
 * The injector on the services object is the shared thread: services and screens append their use
 * cases to it, and without it those screens are left out. Order matters, because later steps find
 * earlier objects by path, such as the wallet under the profile row and the quest button under the
 * menu. The stored profile is read while building and may be absent, in which case the widgets are
 * created but not filled.
 */
#include "content/scenes/LobbyShell.hpp"

#include <memory>
#include <type_traits>

#include "backend/APIRequest.hpp"
#include "backend/LogoutService.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "content/BoxOpenerContent.hpp"
#include "content/ShowcaseContent.hpp"
#include "content/scenes/BattlePassScreen.hpp"
#include "content/scenes/FriendsScreen.hpp"
#include "content/scenes/GameModeScreen.hpp"
#include "content/scenes/HeroScreen.hpp"
#include "content/scenes/InventoryScreen.hpp"
#include "content/scenes/LeaderboardScreen.hpp"
#include "content/scenes/ProfileScreen.hpp"
#include "content/scenes/QuestScreen.hpp"
#include "content/scenes/RankedScreen.hpp"
#include "content/scenes/RewardTrackScreens.hpp"
#include "content/scenes/RouletteScreen.hpp"
#include "content/scenes/SceneParts.hpp"
#include "content/scenes/ShopScreen.hpp"
#include "engine/Engine.hpp"
#include "engine/Templates.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/AdConsentFormService.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/GameAudioManager.hpp"
#include "framework/MessagingTokenService.hpp"
#include "framework/PlayClip.hpp"
#include "framework/RewardedAdService.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "framework/SpriteHttpCache.hpp"
#include "framework/SpriteTables.hpp"
#include "framework/TemplateInitializer.hpp"
#include "lobby/settings/Graphics.hpp"
#include "lobby/settings/SettingsScreen.hpp"
#include "lobby/shell/NewsAndServerInfo.hpp"
#include "lobby/shell/NotificationButtons.hpp"
#include "lobby/shell/Popups.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "lobby/shell/Tabs.hpp"
#include "lobby/shell/UiUtilities.hpp"
#include "match/controls/MatchControls.hpp"
#include "profile/Profile.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileService.hpp"
#include "profile/quests/QuestScreen.hpp"
#include "shop/CollectorController.hpp"
#include "shop/LevelRewardService.hpp"
#include "shop/RewardTrackUseCases.hpp"
#include "shop/ShopRepository.hpp"

namespace content {

using engine::GameObject;
using engine::Ref;
using namespace parts;

namespace {

// Tabs that share an id form one group. These two keep the lobby's pages and the settings pages
// apart, and the leaderboard's type tabs use 7, so a new group needs an id none of them has.
constexpr int kLobbyTabGroup = 1;
constexpr int kSettingsTabGroup = 2;
// The item ids of the wallet's currencies.
constexpr std::int32_t kGemsItem = 1;
constexpr std::int32_t kKvItem = 2;

// The last argument picks whole steps, used for battle pass points and quality levels, or free
// movement, used for experience and the volumes.
engine::Slider& AddSlider(GameObject& parent, const char* name, float min, float max, bool whole) {
    auto& slider = GameObject::Create(name, &parent).AddComponent<engine::Slider>();
    slider.SetMinValue(min);
    slider.SetMaxValue(max);
    slider.SetWholeNumbers(whole);
    return slider;
}

engine::Toggle& AddToggle(GameObject& parent, const char* name, const char* label) {
    GameObject& object = GameObject::Create(name, &parent);
    auto& toggle = object.AddComponent<engine::Toggle>();
    Label(object, "Label", label);
    return toggle;
}

// The button runs fn on target while target lives.
template <typename T, typename Fn>
void OnClickDo(engine::Button& button, T& target, Fn fn) {
    Ref<T> ref(&target);
    // The event gets a reference to the target as its owner, and the lambda tests its own Ref
    // again before calling. This form serves calls that need an argument or more than one step; a
    // plain member function goes through OnClick.
    button.OnClick().AddPersistent(Ref<engine::Object>(&target), [ref, fn] {
        if (ref) fn(*ref);
    });
}

// A pop-up on its own object under the canvas, closed at first, with a Close button.
zk::PopupManager& AddPopup(GameObject& canvas, const char* name, const char* title) {
    GameObject& container = Panel(canvas, name, false);
    // The manager sits beside the container so that hiding the container leaves it running.
    auto& popup = GameObject::Create(std::string(name) + "Manager", &canvas).AddComponent<zk::PopupManager>();
    // Callers reach the box through this field to add their own content, so it must be set before
    // the manager is returned. For the name SettingsPopup the objects are SettingsPopup and
    // SettingsPopupManager.
    popup.m_PopupContainer = &container;
    Label(container, "Title", title);
    OnClick(Button(container, "Close", "Close"), popup, &zk::PopupManager::Close);
    return popup;
}

// Creates what the lobby needs beyond its widgets and appends three use cases to the injector: the
// token saver, the products finder and the unlock rewards finder. The REST client is taken from
// the services object, so the scene must have added it first. The roulette later looks up the
// rewarded advert service on the same object, which makes this call a precondition of that screen.
void AddServices(engine::Scene& scene, GameObject& services, zk::DependencyInjector& injector) {
    // The lobby's sound: the music and effects sources of the scene's manager, found by the tag "Music".
    GameObject& audio = scene.CreateGameObject("Audio");
    // The manager gets its two sources, the clip and the tag while its object sleeps, so it wakes
    // complete.
    audio.SetActive(false);
    audio.SetTag(zk::PlayClip::kManagerTag);
    auto& manager = audio.AddComponent<zk::GameAudioManager>();
    manager.m_Music = &GameObject::Create("Music", &audio).AddComponent<engine::AudioSource>();
    manager.m_Fx = &GameObject::Create("Fx", &audio).AddComponent<engine::AudioSource>();
    manager.m_Music->SetClip({"lobby_music", 120});
    audio.SetActive(true);

    // Process-wide: a later one (the Intro scene's came first) destroys its own object.
    scene.CreateGameObject("SpriteCache").AddComponent<zk::SpriteHttpCache>();

    GameObject& tables = scene.CreateGameObject("SpriteTables");
    tables.AddComponent<zk::BackgroundSprites>();
    tables.AddComponent<zk::IconClanSprites>();
    tables.AddComponent<zk::CharacterSprites>();
    auto& prizes = tables.AddComponent<zk::PrizeSprites>();
    auto& handler = tables.AddComponent<zk::TemplateInitializeHandler>();
    // The prize table is handed to the handler explicitly; the other three tables are plain
    // components without an initializer entry.
    handler.m_Initializers = {&prizes};

    auto& consent = services.AddComponent<zk::AdConsentFormService>();
    auto& adverts = services.AddComponent<zk::RewardedAdService>();
    // The advert service depends on the consent service, which is why consent is created first.
    adverts.m_AdConsentFormService = &consent;
    services.AddComponent<zk::PushController>();

    auto* request = services.GetComponent<zk::APIRequest>();
    // Shared by the token saver and the unlock rewards finder, so both go through one repository
    // and one REST client.
    auto& profiles = services.AddComponent<zk::APIProfileRepository>();
    profiles._request = request;
    auto& saver = services.AddComponent<zk::MessageTokenSaver>();
    saver.m_ProfileRepository = &profiles;
    injector.m_Injections.emplace_back(&saver);

    // What the notification buttons fetch: the shop's products and the game modes' unlock rewards.
    auto& shop = services.AddComponent<zk::Zentrik::APIShopRepository>();
    shop._request = request;
    auto& products = services.AddComponent<zk::Zentrik::ProductsFinder>();
    products.m_ShopRepository = &shop;
    auto& modeRewards = services.AddComponent<zk::Zentrik::UnlockModeRewardsFinder>();
    modeRewards.m_Repository = &profiles;
    injector.m_Injections.emplace_back(&products);
    injector.m_Injections.emplace_back(&modeRewards);
    // Its token road starts when it wakes: the injector must be set first.
    GameObject& messaging = GameObject::Create("MessagingToken", &services);
    messaging.SetActive(false);
    messaging.AddComponent<zk::MessagingTokenService>().m_DependencyInjector = &injector;
    messaging.SetActive(true);
}

// A wallet counter's prize collector: the pooled prizes of its item id fly into it when the lobby opens.
void AddCollector(GameObject& counter, std::int32_t prizeId) {
    GameObject& object = GameObject::Create("Collector", &counter);
    object.SetActive(false);
    auto& collector = object.AddComponent<zk::Zentrik::CollectorController>();
    GameObject& area = GameObject::Create("SpawnArea", &object);
    auto& rect = area.AddComponent<engine::RectTransform>();
    // The icons start inside an area of 120 by 60 units, eight of them by the amount set below.
    rect.SetSizeDelta({120, 60});
    engine::InstantiateOptions hidden;
    // The pattern icon is built directly from a lambda, not from a registered name, and stays
    // hidden under the collector.
    hidden.parent = &object;
    hidden.active = false;
    collector.m_ItemCollector = engine::Templates::InstantiateFrom(
        "PrizeIcon", [](GameObject& icon) { icon.AddComponent<zk::Zentrik::ItemCollectorController>(); }, hidden);
    collector.m_SpawnArea = &rect;
    collector.m_ItemCollectorTarget = &counter;
    collector.m_SpawnAmount = 8;
    collector.m_PrizeId = prizeId;
    object.SetActive(true);
}

// Nickname, level, experience, trophies, avatar, wallet and battle pass, filled from the stored profile.
void AddProfileRow(GameObject& canvas) {
    // A snapshot taken while the lobby is built. It can be null, so the nickname label falls back
    // to an empty text here and the fill at the end is skipped.
    const auto profile = zk::SharedData<zk::Profile>::Instance().GetStored(zk::SharedDataKeys::Profile);
    GameObject& row = GameObject::Create("ProfileRow", &canvas);
    auto& info = row.AddComponent<zk::PlayerInfoController>();

    // The nickname keeps its old place: the first thing the player sees of the lobby.
    auto& nickname = canvas.AddComponent<zk::PlayerNicknameController>();
    nickname.m_Nickname = &Label(canvas, "Player", profile ? profile->Nickname() : std::string());
    // The mark lives in the row although the controller sits on the canvas; the controller reaches
    // it through this pointer.
    nickname.m_Verified = &Panel(row, "Verified", false);
    Label(*nickname.m_Verified, "Mark", "verified");
    info.m_Nickname = &nickname;

    auto& level = row.AddComponent<zk::PlayerLevelController>();
    level.m_Level = &Label(row, "Level", "");
    info.m_Level = &level;
    auto& experience = row.AddComponent<zk::PlayerExperienceController>();
    experience.m_Slider = &AddSlider(row, "Experience", 0, 100, false);
    // A display of progress, not an input, so the player cannot drag it; the battle pass slider
    // below is locked for the same reason.
    experience.m_Slider->SetInteractable(false);
    info.m_Experience = &experience;
    auto& trophies = row.AddComponent<zk::PlayerTrohpiesController>();
    trophies.m_Trophies = &Label(row, "Trophies", "");
    info.m_Trophies = &trophies;

    GameObject& avatarObject = GameObject::Create("Avatar", &row);
    auto& avatar = avatarObject.AddComponent<zk::PlayerAvatarController>();
    avatar.m_Avatar = &avatarObject.AddComponent<engine::Image>();

    GameObject& walletObject = GameObject::Create("Wallet", &row);
    auto& wallet = walletObject.AddComponent<zk::WalletController>();
    wallet.m_GemsBalance = &Label(walletObject, "Gems", "");
    wallet.m_ZekoBalance = &Label(walletObject, "Zeko", "");
    wallet.m_KvBalance = &Label(walletObject, "Kv", "");
    AddCollector(wallet.m_GemsBalance->GetGameObject(), kGemsItem);
    AddCollector(wallet.m_KvBalance->GetGameObject(), kKvItem);

    GameObject& passObject = GameObject::Create("BattlePass", &row);
    auto& pass = passObject.AddComponent<zk::BattlePassButtonController>();
    // The upper bound comes from the controller's own field, so the slider's scale follows the
    // controller if that maximum changes.
    pass.m_Slider = &AddSlider(passObject, "Points", 0, static_cast<float>(pass.m_MaxBattlePassPoints), true);
    pass.m_Slider->SetInteractable(false);
    pass.m_Counter = &Label(passObject, "Counter", "");
    pass.m_ResetAtText = &Label(passObject, "ResetAt", "");
    info.m_BattlePass = &pass;

    if (profile) {
        // Runs after the level, experience, trophies, nickname and battle pass controllers have
        // been attached to info, because it passes the profile on to parts that must already
        // exist. The avatar is filled separately, and just when the profile has one.
        info.Initialize(profile);
        if (profile->Avatar()) avatar.Initialize(profile->Avatar());
    }
}

// Dresses a controller that is already on its object with what the counter and alert kinds share:
// a button, a label, an image with two sprites and a hidden alert circle. The button starts
// disabled; code that supplies a screen for it must enable it, as AddQuestDialog does for the
// quests.
void NotificationButton(zk::NotificationButtonController& button, const char* label) {
    GameObject& object = button.GetGameObject();
    engine::Button& click = object.AddComponent<engine::Button>();
    click.SetInteractable(false);  // the screens behind these buttons come with their own scenes
    Label(object, "Label", label);
    button.m_ButtonImage = &object.AddComponent<engine::Image>();
    button.m_ButtonActivedSprite = "button_active";
    button.m_ButtonUnactivedSprite = "button_inactive";
    button.m_CircleAlert = &Panel(object, "Alert", false);
}

// Creates the controller of the wanted kind and returns it typed, so the caller can store it in
// the matching field of the handler.
template <typename T>
T& Notification(GameObject& menu, const char* name, const char* label) {
    auto& button = GameObject::Create(name, &menu).AddComponent<T>();
    NotificationButton(button, label);
    // Decided at compile time, because the alert kind need not have a counter field. The count
    // label hangs under the alert circle and appears and disappears with it, so NotificationButton
    // has to create the circle first.
    if constexpr (std::is_same_v<T, zk::CounterNotificationButtonController>)
        button.m_CircleAlertCounter = &Label(*button.m_CircleAlert, "Count", "");
    return button;
}

// The object names matter here: AddQuestDialog finds the menu as Menu and the quest button as
// Menu/Quests. The injector may be null and is handed on as it is.
void AddNotificationMenu(GameObject& canvas, zk::DependencyInjector* injector) {
    GameObject& menu = GameObject::Create("Menu", &canvas);
    auto& handler = menu.AddComponent<zk::NotificationButtonHandler>();
    handler.m_DependencyInjector = injector;
    using Counter = zk::CounterNotificationButtonController;
    using Alert = zk::AlertNotificationButtonController;
    handler.m_QuestNotificationButtonController = &Notification<Counter>(menu, "Quests", "Quests");
    handler.m_LevelRewardsNotificationButtonController = &Notification<Counter>(menu, "LevelRewards", "Level rewards");
    handler.m_TrophyRoadRewardsNotificationButtonController = &Notification<Counter>(menu, "TrophyRoad", "Trophy road");
    handler.m_ShopNotificationButtonController = &Notification<Counter>(menu, "Shop", "Shop");
    handler.m_HeroesNotificationButtonController = &Notification<Alert>(menu, "Heroes", "Heroes");
    handler.m_ChangeModeNotificationButtonController = &Notification<Alert>(menu, "ChangeMode", "Game mode");

    GameObject& chat = GameObject::Create("Chat", &menu);
    auto& badge = chat.AddComponent<zk::ChatPopNotificationController>();
    badge.m_Image = &GameObject::Create("Badge", &chat).AddComponent<engine::Image>();
    badge.m_UnreadMessagesText = &Label(chat, "Unread", "");
}

// One tab: its button (with its TabController) in `bar` and its page under `pages`.
GameObject& AddTab(GameObject& bar, GameObject& pages, zk::MenuTabController& menu, int group, int index,
                   const char* name, const char* label) {
    engine::Button& button = Button(bar, name, label);
    GameObject& object = button.GetGameObject();
    auto& tab = object.AddComponent<zk::TabController>();
    tab.m_Index = index;
    tab.m_TabId = group;
    tab.m_TabImage = &object.AddComponent<engine::Image>();
    tab.m_ActiveTab = "tab_active";
    tab.m_InactiveTab = "tab_inactive";
    // The page with index 0 is the one that starts open, in the lobby and in the settings alike.
    // Button and page share a name but live under different parents, so a path has to start from
    // the right one.
    GameObject& page = Panel(pages, name, index == 0);
    tab.m_Child = &page;
    Ref<zk::TabController> tabRef(&tab);
    Ref<zk::MenuTabController> menuRef(&menu);
    button.OnClick().AddPersistent(Ref<engine::Object>(&tab), [tabRef, menuRef, index] {
        // The tab acts first and the menu is told the index afterwards. Both are held through Refs
        // and tested apart, so one of them being gone does not stop the other.
        if (tabRef) tabRef->Change();
        if (menuRef) menuRef->ChangeIndex(index);
    });
    return page;
}

void AddHomePage(GameObject& page) {
    GameObject& servers = GameObject::Create("Servers", &page);
    // One provider feeds the server text, the player count and the region line, so these three
    // draw on the same source of room data.
    auto& provider = servers.AddComponent<zk::RoomServerInfoProvider>();
    auto& info = servers.AddComponent<zk::ServerInfoController>();
    info.m_Info = &Label(servers, "ServerInfo", "");
    info.m_ServerInfoProvider = &provider;
    GameObject& players = GameObject::Create("PlayersOnline", &servers);
    // The text is added before the component that works with it, here and for the region and
    // season lines below.
    players.AddComponent<engine::Text>("");
    players.AddComponent<zk::SetPlayersOnline>().m_Provider = &provider;
    GameObject& region = GameObject::Create("RegionAndPing", &servers);
    region.AddComponent<engine::Text>("");
    region.AddComponent<zk::SetRegionAndPing>().m_Provider = &provider;

    GameObject& month = GameObject::Create("SeasonEndsIn", &page);
    month.AddComponent<engine::Text>("");
    month.AddComponent<zk::TimeController>();
    auto& manager = page.AddComponent<zk::MainManager>();
    OnClick(Button(page, "ReportBug", "Report a bug"), manager, &zk::MainManager::ReportBug);
}

constexpr const char* kNewsCardTemplate = "LobbyNewsCard";

// The builder for the registry. The open button starts disabled and is bound to OpenUrl already,
// so enabling it is all that is left to do once a card has something to open.
void BuildNewsCard(GameObject& card) {
    card.SetName("Card");
    auto& item = card.AddComponent<zk::NewsItemController>();
    item.m_NewsImage = &card.AddComponent<engine::Image>();
    item.m_DateText = &Label(card, "Date", "");
    item.m_NewsButton = &Button(card, "Open", "Read more");
    item.m_NewsButton->SetInteractable(false);
    OnClick(*item.m_NewsButton, item, &zk::NewsItemController::OpenUrl);
}

void AddNewsPage(GameObject& page, const std::string& origin) {
    auto& container = page.AddComponent<zk::NewsContainer>();
    // The container is filled before the list is attached to it, so the list finds its news ready.
    container.Load(LobbyNewsJson(origin));
    auto& list = page.AddComponent<zk::NewsListItemController>();
    list.m_NewsContainer = &container;
    list.m_NoNews = &Panel(page, "NoNews", false);
    Label(*list.m_NoNews, "Label", "No news today");
    // The card template stays hidden; its copies are shown as their images come in.
    engine::Templates& templates = engine::Engine::Current().GetTemplates();
    // Registered once per engine: a lobby built again finds the name and goes straight on to
    // instantiating.
    if (!templates.IsRegistered(kNewsCardTemplate)) templates.Register(kNewsCardTemplate, BuildNewsCard);
    GameObject& cards = GameObject::Create("Cards", &page);
    engine::InstantiateOptions options;
    options.parent = &cards;
    options.active = false;
    list.m_NewsItem = templates.Instantiate(kNewsCardTemplate, options);
}

// Fills the three parts of the page from the stored profile once their labels are set. Without a
// stored profile the labels stay empty. The page itself is later passed to BuildProfileScreen,
// which adds to the same object.
void AddProfilePage(GameObject& page) {
    const auto profile = zk::SharedData<zk::Profile>::Instance().GetStored(zk::SharedDataKeys::Profile);
    auto& stats = page.AddComponent<zk::PlayerStatsController>();
    stats.m_Trophies = &Label(page, "TotalTrophies", "");
    stats.m_Kills = &Label(page, "Kills", "");
    stats.m_Ratio = &Label(page, "Ratio", "");
    auto& tag = page.AddComponent<zk::PlayerTagController>();
    tag.m_Tag = &Label(page, "Tag", "");
    auto& text = page.AddComponent<zk::PlayerExperienceTextController>();
    text.m_Text = &Label(page, "ExperienceText", "");
    if (profile) {
        stats.Initialize(profile);
        tag.Initialize(profile);
        text.Initialize(profile);
    }
}

// Fills the settings box with three tabs and the buttons that open the other two pop-ups. All
// three managers must exist before the call, because the click targets are the graphics and
// account managers.
void AddSettingsPopup(zk::PopupManager& settings, zk::PopupManager& graphics, zk::PopupManager& account) {
    GameObject& box = *settings.m_PopupContainer;
    GameObject& bar = GameObject::Create("Tabs", &box);
    GameObject& pages = GameObject::Create("Pages", &box);
    auto& menu = bar.AddComponent<zk::MenuTabController>();
    GameObject& sensitivity = AddTab(bar, pages, menu, kSettingsTabGroup, 0, "Controls", "Controls");
    Label(sensitivity, "Note", "Match sensitivity comes with the match controls");
    GameObject& keys = AddTab(bar, pages, menu, kSettingsTabGroup, 1, "Keyboard", "Keyboard Settings");
    GameObject& sound = AddTab(bar, pages, menu, kSettingsTabGroup, 2, "Sound", "Sound");
    // Two layouts share the Keyboard page: the keyboard one starts shown and the touch one hidden.
    // Both go to the tab manager below.
    GameObject& keyboard = Panel(keys, "KeyboardLayout", true);
    Label(keyboard, "Note", "Key bindings come with the match controls");
    GameObject& mobile = Panel(keys, "MobileLayout", false);
    zk::AddTouchControlsSettings(mobile);

    auto& tabs = box.AddComponent<zk::MenuTabManager>();
    tabs.m_SensitivityOnGame = &sensitivity;
    tabs.m_KeyboardLayout = &keyboard;
    tabs.m_SoundSettings = &sound;
    tabs.m_MobileLayout = &mobile;
    tabs.m_SettingsPopup = &box;
    tabs.m_TabController = &menu;
    // Relies on the path made of the tab's name and its button's label child. If either is renamed
    // the lookup gives null and the field stays unset.
    if (engine::Transform* label = bar.GetTransform().Find("Keyboard/Label"))
        tabs.m_TabMobilePc = label->GetGameObject().GetComponent<engine::Text>();

    auto& audio = sound.AddComponent<zk::AudioSettingsService>();
    // Volumes run freely from 0 to 1, where 0 is silence and 1 is full volume.
    audio.m_SliderMusicVolume = &AddSlider(sound, "MusicVolume", 0, 1, false);
    audio.m_SliderEffectsVolume = &AddSlider(sound, "EffectsVolume", 0, 1, false);
    // The More and Less methods take the slider to move, so the lambda supplies it. The slider is
    // read from the service at the click, not captured.
    OnClickDo(Button(sound, "MusicMore", "Music +"), audio,
              [](zk::AudioSettingsService& s) { s.More(*s.m_SliderMusicVolume); });
    OnClickDo(Button(sound, "MusicLess", "Music -"), audio,
              [](zk::AudioSettingsService& s) { s.Less(*s.m_SliderMusicVolume); });
    OnClick(Button(sound, "Apply", "Apply"), audio, &zk::AudioSettingsService::SetSettings);

    // The two pop-ups are siblings of this box under the canvas, so hiding the settings does not
    // hide them as children.
    OnClick(Button(box, "Graphics", "Graphics"), graphics, &zk::PopupManager::Open);
    OnClick(Button(box, "Account", "Account"), account, &zk::PopupManager::Open);
}

void AddGraphicsPopup(zk::PopupManager& popup) {
    GameObject& box = *popup.m_PopupContainer;
    auto& selector = box.AddComponent<zk::SliderQualitySelector>();
    selector.m_Slider =
        &AddSlider(box, "Quality", 0, static_cast<float>(engine::QualitySettings::Levels().size() - 1), true);
    OnClick(Button(box, "Better", "Quality +"), selector, &zk::SliderQualitySelector::MoreQuality);
    OnClick(Button(box, "Faster", "Quality -"), selector, &zk::SliderQualitySelector::LessQuality);
    auto& fps = box.AddComponent<zk::FPSSettingsService>();
    fps.m_30FPSToggle = &AddToggle(box, "Fps50", "50 fps");
    fps.m_60FPSToggle = &AddToggle(box, "Fps60", "60 fps");
    auto& full = box.AddComponent<zk::FullScreenSettingsService>();
    full.m_FullScreenToggle = &AddToggle(box, "FullScreen", "Full screen");
    auto& effects = box.AddComponent<zk::EffectsSettingsService>();
    effects.m_MotionBlurEffectToggle = &AddToggle(box, "MotionBlur", "Motion blur");
}

void AddAccountPopup(zk::PopupManager& popup, zk::LogoutService& logout) {
    GameObject& box = *popup.m_PopupContainer;
    auto& manager = box.AddComponent<zk::MainSettingsManager>();
    // Set to false because these settings are opened from the lobby and not during a match.
    manager.m_InGame = false;
    manager.m_CrossPlatform = &AddToggle(box, "CrossPlay", "Cross-platform play");
    // The listeners call static functions and capture nothing, so they need no Ref to the manager.
    manager.m_CrossPlatform->OnValueChanged().AddListener(
        [](bool on) { zk::MainSettingsManager::SetCrossPlatform(on); });
    manager.m_PingLimit = &AddToggle(box, "PingLimit", "Limit ping");
    manager.m_PingLimit->OnValueChanged().AddListener([](bool on) { zk::MainSettingsManager::SetPingLimit(on); });
    OnClick(Button(box, "SignOut", "Sign out"), logout, &zk::LogoutService::Execute);
}

// The quest dialog, opened by the menu's quest button, whose counter follows every quest read.
void AddQuestDialog(GameObject& canvas, GameObject& services, zk::DependencyInjector& injector) {
    zk::PopupManager& dialog = AddPopup(canvas, "QuestsPopup", "Quests");
    BuildQuestScreen(*dialog.m_PopupContainer, services, injector);
    engine::Transform* menu = canvas.GetTransform().Find("Menu");
    // The event is static, so the handler subscribes without knowing which service raises it.
    if (auto* handler = menu ? menu->GetGameObject().GetComponent<zk::NotificationButtonHandler>() : nullptr)
        zk::GetQuestsService::OnQuestsReceived.Add(handler, &zk::NotificationButtonHandler::OnQuestsReceived);
    engine::Transform* button = canvas.GetTransform().Find("Menu/Quests");
    if (auto* click = button ? button->GetGameObject().GetComponent<engine::Button>() : nullptr) {
        // Undoes the disabling in NotificationButton now that this button has a dialog to open.
        click->SetInteractable(true);
        OnClick(*click, dialog, &zk::PopupManager::Open);
    }
}

std::string Origin(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const auto path = url.find('/', scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

}  // namespace

std::string LobbyNewsJson(const std::string& origin) {
    return R"([{"date": "27 Dec", "image": ")" + origin +
           R"(/static/avatars/1.png", "url": "https://zentrik.example/news/season"}, {"date": "20 Dec", "image": ")" +
           origin + R"(/static/avatars/2.png", "url": ""}])";
}

// Builds in dependency order, from services to widgets to screens. Each block that needs use cases
// is guarded by the injector. Without one, the Ranked and Leaderboard tabs are missing, the Shop,
// Heroes and Inventory pages stay empty, and the quest dialog, battle pass, roulette, reward
// tracks, game modes and friends are not built.
void BuildLobbyShell(engine::Scene& scene, GameObject& services, GameObject& canvas, zk::LogoutService& logout) {
    auto* injector = services.GetComponent<zk::DependencyInjector>();
    // Goes before the screens, because the roulette is handed the advert service that this call
    // adds.
    if (injector) AddServices(scene, services, *injector);
    services.AddComponent<zk::LimitFrameRate>();
    services.AddComponent<zk::SelectQualityService>();
    scene.CreateGameObject("Display").AddComponent<zk::ResolutionService>();

    // Creates the wallet that the shop looks up below, so it cannot move after the shop.
    AddProfileRow(canvas);
    AddNotificationMenu(canvas, injector);

    GameObject& bar = GameObject::Create("Tabs", &canvas);
    GameObject& pages = GameObject::Create("Pages", &canvas);
    auto& menu = bar.AddComponent<zk::MenuTabController>();
    AddHomePage(AddTab(bar, pages, menu, kLobbyTabGroup, 0, "Home", "Home"));
    AddNewsPage(AddTab(bar, pages, menu, kLobbyTabGroup, 1, "News", "News"), Origin(zk::ZentrikEnvironment::api()));
    GameObject& profile = AddTab(bar, pages, menu, kLobbyTabGroup, 2, "Profile", "Profile");
    AddProfilePage(profile);
    GameObject& shop = AddTab(bar, pages, menu, kLobbyTabGroup, 3, "Shop", "Shop");
    if (injector) {
        // A missing wallet is passed on as null instead of stopping the build.
        engine::Transform* wallet = canvas.GetTransform().Find("ProfileRow/Wallet");
        BuildShopScreen(shop, services, *injector,
                        wallet ? wallet->GetGameObject().GetComponent<zk::WalletController>() : nullptr);
        // The reveal of what a claim, a purchase or a spin won: a box opens first, then the showcase shows what
        // it gave.
        BuildShowcase(canvas);
        BuildBoxOpener(canvas, services, *injector);
        BuildProfileScreen(profile, canvas, services, *injector, logout.m_SceneLoader.Get());
        BuildRankedScreen(AddTab(bar, pages, menu, kLobbyTabGroup, 4, "Ranked", "Ranked"), services, *injector);
        BuildLeaderboardScreen(AddTab(bar, pages, menu, kLobbyTabGroup, 5, "Leaderboard", "Leaderboard"), services,
                               *injector);
    }
    // The indices are written out, not counted, so Heroes stays 6 and Inventory 7 even when tabs 4
    // and 5 are left out for want of an injector.
    GameObject& heroes = AddTab(bar, pages, menu, kLobbyTabGroup, 6, "Heroes", "Heroes");
    if (injector) BuildHeroScreen(heroes, services, *injector);
    GameObject& inventory = AddTab(bar, pages, menu, kLobbyTabGroup, 7, "Inventory", "Inventory");
    if (injector) BuildInventoryScreen(inventory, services, *injector);

    // The three pop-ups are created together before any is filled, since the settings box holds
    // buttons that open the other two.
    zk::PopupManager& settings = AddPopup(canvas, "SettingsPopup", "Settings");
    zk::PopupManager& graphics = AddPopup(canvas, "GraphicsPopup", "Graphics");
    zk::PopupManager& account = AddPopup(canvas, "AccountPopup", "Account");
    AddSettingsPopup(settings, graphics, account);
    AddGraphicsPopup(graphics);
    AddAccountPopup(account, logout);
    if (injector) AddQuestDialog(canvas, services, *injector);
    OnClick(Button(canvas, "Settings", "Settings"), settings, &zk::PopupManager::Open);

    if (injector) {
        BuildBattlePassScreen(canvas, services, *injector);
        BuildRouletteScreen(canvas, services, *injector, services.GetComponent<zk::RewardedAdService>());
        BuildRewardTrackScreens(canvas, services, *injector);
        // The profile's load reloads the level rewards, whose steps follow the player's level.
        auto* profileService = services.GetComponentInChildren<zk::ProfileService>(true);
        // The profile service is looked for under the services and the level rewards under the
        // canvas, both including inactive objects, since a closed page or pop-up would otherwise
        // be passed over. The search comes after the profile and reward track builders have run.
        // The link is made just when both are found.
        auto* levels = canvas.GetComponentInChildren<zk::Zentrik::LevelRewardService>(true);
        if (profileService && levels) profileService->m_LevelRewardService = levels;
        BuildGameModeScreen(canvas, services, *injector);
        BuildFriendsScreen(canvas, services, *injector);
    }
}

}  // namespace content
