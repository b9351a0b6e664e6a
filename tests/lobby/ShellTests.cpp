// The lobby shell's building blocks: tabs, pop-ups, usage timers, the countdown, profile widgets, badges,
// news and server info.
#include <gtest/gtest.h>

#include <chrono>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Preferences.hpp"
#include "engine/Templates.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "framework/SpriteHttpCache.hpp"
#include "lobby/shell/NewsAndServerInfo.hpp"
#include "lobby/shell/NotificationButtons.hpp"
#include "lobby/shell/Popups.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "lobby/shell/RankedWidgets.hpp"
#include "lobby/shell/Tabs.hpp"
#include "lobby/shell/UiUtilities.hpp"
#include "profile/Profile.hpp"
#include "shop/RewardTracks.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Preferences;

// Starts each test in an empty scene and removes the one shared object these tests store outside
// it, the player's profile.
class ShellTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
    void TearDown() override {
        // SharedData is a singleton, so a profile stored by one test would still be there for the
        // next. The reward badge test depends on beginning without one.
        zk::SharedData<zk::Profile>::Instance().Remove(zk::SharedDataKeys::Profile);
        EngineFixture::TearDown();
    }

    struct Tab {
        zk::TabController* tab;
        GameObject* page;
    };
    // Builds a tab and its page, tied together by m_Child. The group number goes into m_TabId,
    // which separates the tabs that switch together from the others. The caller has to run a frame
    // before the first page of each group is the only one shown.
    Tab MakeTab(int group, int index) {
        GameObject& object = GameObject::Create("Tab" + std::to_string(group) + std::to_string(index));
        auto& tab = object.AddComponent<zk::TabController>();
        tab.m_TabId = group;
        tab.m_Index = index;
        tab.m_TabImage = &object.AddComponent<engine::Image>();
        tab.m_ActiveTab = "on";
        tab.m_InactiveTab = "off";
        GameObject& page = GameObject::Create("Page" + std::to_string(group) + std::to_string(index));
        tab.m_Child = &page;
        return {&tab, &page};
    }

    // Only the level varies. The summary test also relies on the nickname ada and on the profile
    // being a verified one.
    static std::shared_ptr<zk::Profile> MakeProfile(int level) {
        return std::make_shared<zk::Profile>("id", "user", "e@example.com", "ada", 10, 0.5f, 20, level, false, true,
                                             std::make_shared<zk::ProfileTrophies>(5, 3, 1), "ab12", nullptr,
                                             std::vector<std::shared_ptr<zk::ProfileBattlePassSeasson>>{}, nullptr,
                                             zk::ProfileLeague(-1, 0, false), 0, false, false, nullptr,
                                             zk::ProfileStats(0, 0, 0, 0, "user"), false, 0);
    }
};

// Two groups share the same scene and partly the same indices. A switch in one must change neither
// the pages nor the listeners of the other.
TEST_F(ShellTest, ATabSwitchShowsOnlyItsPageAndLeavesOtherGroupsAndTheirListenersAlone) {
    std::vector<Tab> lobby = {MakeTab(1, 0), MakeTab(1, 1), MakeTab(1, 2)};
    std::vector<Tab> settings = {MakeTab(2, 0), MakeTab(2, 1)};
    auto& lobbyMenu = GameObject::Create("LobbyMenu").AddComponent<zk::MenuTabController>();
    auto& settingsMenu = GameObject::Create("SettingsMenu").AddComponent<zk::MenuTabController>();
    std::vector<int> lobbyHeard, settingsHeard;
    lobbyMenu.OnChange([&](int index) { lobbyHeard.push_back(index); });
    settingsMenu.OnChange([&](int index) { settingsHeard.push_back(index); });
    Frames(1);
    // The groups are copied into the list, but a Tab holds pointers, so the copies still look at
    // the same pages.
    for (const auto& group : {lobby, settings})
        for (std::size_t i = 0; i < group.size(); ++i) ASSERT_EQ(group[i].page->ActiveSelf(), i == 0);

    // A switch takes two calls here: one on the tab itself and one on its menu with the same
    // index. The lobby also has a tab 1, which must not react.
    settings[1].tab->Change();
    settingsMenu.ChangeIndex(1);
    EXPECT_FALSE(settings[0].page->ActiveSelf());
    EXPECT_TRUE(settings[1].page->ActiveSelf());
    EXPECT_EQ(settings[1].tab->m_TabImage->SpriteId(), "on");
    EXPECT_EQ(settings[0].tab->m_TabImage->SpriteId(), "off");
    for (std::size_t i = 0; i < lobby.size(); ++i) EXPECT_EQ(lobby[i].page->ActiveSelf(), i == 0) << i;
    // Compares the whole list, so a second notification for the same switch would fail as well.
    EXPECT_EQ(settingsHeard, std::vector<int>{1});
    EXPECT_TRUE(lobbyHeard.empty());

    lobby[2].tab->Change();
    lobbyMenu.ChangeIndex(2);
    EXPECT_EQ(lobbyHeard, std::vector<int>{2});
    EXPECT_TRUE(lobby[2].page->ActiveSelf());
    EXPECT_FALSE(lobby[0].page->ActiveSelf());
    EXPECT_TRUE(settings[1].page->ActiveSelf());

    // After Dispose the listener hears nothing more, but the menu still records the selected
    // index, which moves to 0.
    lobbyMenu.Dispose();
    lobbyMenu.ChangeIndex(0);
    EXPECT_EQ(lobbyHeard, std::vector<int>{2});
    EXPECT_EQ(lobbyMenu.m_SelectedTabIndex, 0);
}

// Open pop-ups form a stack. Opening one hides the box below it without taking it off the stack,
// and closing the top one shows that box again.
TEST_F(ShellTest, APopUpOpenedOverAnotherReturnsToItWhenClosed) {
    // The manager and its box are separate objects, so hiding the box does not switch off the
    // manager. The return type is spelled out because a lambda would otherwise try to return a
    // copy.
    auto popup = [](const char* name) -> zk::PopupManager& {
        auto& manager = GameObject::Create(std::string(name) + "Manager").AddComponent<zk::PopupManager>();
        GameObject& box = GameObject::Create(name);
        box.SetActive(false);
        manager.m_PopupContainer = &box;
        return manager;
    };
    zk::PopupManager& settings = popup("Settings");
    zk::PopupManager& graphics = popup("Graphics");

    settings.Open();
    settings.Open();  // already open: nothing more
    // The second Open added no entry. With two entries, the single Close at the end would leave
    // one behind and Top would not be null.
    EXPECT_EQ(zk::PopupManager::OpenStack().size(), 1u);
    graphics.Open();
    EXPECT_FALSE(settings.m_PopupContainer->ActiveSelf());
    EXPECT_TRUE(graphics.m_PopupContainer->ActiveSelf());
    EXPECT_EQ(zk::PopupManager::Top(), &graphics);

    graphics.Close();
    // The repeated Close must not take the settings pop-up off the stack in place of the one
    // already closed.
    graphics.Close();  // already closed
    EXPECT_FALSE(graphics.m_PopupContainer->ActiveSelf());
    EXPECT_TRUE(settings.m_PopupContainer->ActiveSelf());
    EXPECT_EQ(zk::PopupManager::Top(), &settings);
    EXPECT_TRUE(settings.IsOpen());

    settings.Close();
    EXPECT_FALSE(settings.m_PopupContainer->ActiveSelf());
    EXPECT_EQ(zk::PopupManager::Top(), nullptr);
}

TEST_F(ShellTest, AnimatedPopUpHidesOnlyWhenItsCloseAnimationEnds) {
    GameObject& object = GameObject::Create("Popup");
    auto& manager = object.AddComponent<zk::PopupManager>();
    // The animator is what delays the hiding. The managers in the test before have none, and their
    // boxes disappear as soon as Close is called.
    manager.m_Animator = &object.AddComponent<engine::Animator>();
    GameObject& box = GameObject::Create("Box");
    box.SetActive(false);
    manager.m_PopupContainer = &box;
    manager.Open();
    EXPECT_TRUE(manager.m_Animator->IsTriggerSet("Open"));
    // Close only sets the trigger, and the box stays visible while the animation would play.
    manager.Close();
    EXPECT_TRUE(manager.m_Animator->IsTriggerSet("Close"));
    EXPECT_TRUE(box.ActiveSelf());
    // No animation runs in the test, so its end is reported by hand.
    manager.OnCloseAnimationEnded();
    EXPECT_FALSE(box.ActiveSelf());
}

// Each timer counts its own time of use: one prompt's time never brings another's forward.
TEST_F(ShellTest, EachUsagePromptTimerKeepsItsOwnElapsedTime) {
    int rated = 0, shared = 0;
    // Creates a running timer with a limit of 20 seconds that counts its firings in the caller's
    // variable. The elapsed time is kept per id, so a second timer with the same id carries on
    // where the first stopped.
    auto timer = [](const char* id, int& fired) -> GameObject& {
        GameObject& object = GameObject::Create(id);
        auto& value = object.AddComponent<zk::ValueTimer>();
        value.m_TimerId = id;
        value.m_Activated = true;
        value.m_TimeForEvaluate = 20;
        value.m_Events->AddListener([&fired] { ++fired; });
        return object;
    };
    GameObject& first = timer("rate_prompt", rated);
    Seconds(15);
    // Destroys the timer at 15 of its 20 seconds. The frame after it lets the removal take effect
    // before the next timer starts.
    engine::Destroy(&first);
    Frames(1);
    EXPECT_EQ(rated, 0);

    timer("share_prompt", shared);
    // Had the timers shared one count, 15 + 10 = 25 would have passed the limit of 20. On its own
    // this timer is at 10.
    Seconds(10);
    EXPECT_EQ(shared, 0) << "the other prompt's 15 s were counted";
    // Now 10 + 11 = 21 seconds, just over the limit. Firing also stores a 1 under the timer's id.
    Seconds(11);
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(Preferences::GetInt("share_prompt"), 1);

    // The first prompt goes on from its own 15 s: 5 more.
    timer("rate_prompt", rated);
    // 15 + 4 = 19 stays under the limit, and two more seconds make 21.
    Seconds(4);
    EXPECT_EQ(rated, 0);
    Seconds(2);
    EXPECT_EQ(rated, 1);
}

TEST_F(ShellTest, AUsageTimerThatFiredNeverFiresAgainAndAnOverdueOneFiresAfterASecond) {
    // The two keys differ: the plain id marks a timer as fired, while ElapsedKey gives the key for
    // its seconds of use. The limit is left at its default, which the stored 25 already exceeds.
    Preferences::SetInt("done", 1);
    Preferences::SetInt(zk::ValueTimer::ElapsedKey("late"), 25);
    int done = 0, late = 0;
    // The first element names its pair type in full because the list's type cannot be deduced from
    // the bare braces of the second.
    for (auto [id, count] : {std::pair<const char*, int*>{"done", &done}, {"late", &late}}) {
        auto& value = GameObject::Create(id).AddComponent<zk::ValueTimer>();
        value.m_TimerId = id;
        value.m_Activated = true;
        // Copies the pointer into the listener. A reference to the loop's own variable would be
        // invalid by the time the timer fires.
        value.m_Events->AddListener([c = count] { ++*c; });
    }
    // An overdue timer does not fire at once but at its first evaluation after a second: not at
    // 0.9 s, but by 1.1 s.
    Seconds(0.9f);
    EXPECT_EQ(late, 0);
    Seconds(0.2f);
    EXPECT_EQ(late, 1);
    // Leaves the finished timer far more time than the other one needed, and it must still not
    // fire.
    Seconds(30);
    EXPECT_EQ(done, 0);
}

// The countdown runs to the last minute of the month, so each result is one minute short of
// midnight.
TEST_F(ShellTest, TheMonthEndCountdown) {
    using namespace std::chrono;
    const auto at = [](int y, unsigned m, unsigned d, int h, int min) {
        return sys_days{year{y} / month{m} / day{d}} + hours(h) + minutes(min);
    };
    // One hour is left before midnight, shown as 59 minutes. December also makes the end of the
    // month fall at the turn of the year.
    EXPECT_EQ(zk::TimeController::Countdown(at(2026, 12, 31, 23, 0)), "00d 00h 59min");
    // February 2024 has 29 days, so from its first minute there are 29 days less one minute. An
    // ordinary February would give 27d.
    EXPECT_EQ(zk::TimeController::Countdown(at(2024, 2, 1, 0, 0)), "28d 23h 59min");  // leap February
    // From 10:30 to midnight is 13 h 30 min, less the one minute.
    EXPECT_EQ(zk::TimeController::Countdown(at(2026, 4, 30, 10, 30)), "00d 13h 29min");
}

// A locale whose decimal point is a comma, as a phone set to German would install.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The byte value 3, not the digit, asks for groups of three. A stream that follows this locale
    // would write 999999 as 999.999.
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(ShellTest, WalletShortFormsReadTheSameInEveryLocale) {
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Numbers below a million stay whole, and from there one decimal and a letter are used. The
    // 2.25e12 entry fixes the rounding: it must read 2.2T, not 2.3T.
    const std::vector<std::pair<double, std::string>> gems = {{0, "0"},        {999999, "999999"}, {1e6, "1.0M"},
                                                              {1.5e9, "1.5B"}, {2.25e12, "2.2T"},  {7e15, "7.0Q"}};
    for (const auto& [value, text] : gems) EXPECT_EQ(zk::WalletController::ParseGems(value), text) << value;
    // Token amounts come in units of 1e-18. So 2e18 is 2 tokens, and 3e24 is 3,000,000 tokens,
    // which takes the short form 3.0M.
    const std::vector<std::pair<double, std::string>> tokens = {{0, "0"}, {2e18, "2"}, {3e24, "3.0M"}};
    for (const auto& [value, text] : tokens) EXPECT_EQ(zk::WalletController::ParseZeko(value), text) << value;
    // A zero divisor must not reach the division. Nothing over nothing reads 0.0, and 4 over 0
    // reads as the plain 4, while an ordinary ratio such as 3 over 2 gets two decimals.
    EXPECT_EQ(zk::PlayerStatsController::Ratio(0, 0), "0.0");
    EXPECT_EQ(zk::PlayerStatsController::Ratio(3, 2), "1.50");
    EXPECT_EQ(zk::PlayerStatsController::Ratio(4, 0), "4");
    std::locale::global(previous);
}

TEST_F(ShellTest, TheProfileSummaryFillsItsPartsAndReportsLoaded) {
    GameObject& row = GameObject::Create("Row");
    auto& info = row.AddComponent<zk::PlayerInfoController>();
    auto& level = row.AddComponent<zk::PlayerLevelController>();
    level.m_Level = &GameObject::Create("Level", &row).AddComponent<engine::Text>("");
    auto& nickname = row.AddComponent<zk::PlayerNicknameController>();
    nickname.m_Nickname = &GameObject::Create("Nick", &row).AddComponent<engine::Text>("");
    nickname.m_Verified = &GameObject::Create("Verified", &row);
    info.m_Level = &level;
    info.m_Nickname = &nickname;
    int loaded = 0;
    // Added before Initialize because the report comes from within that call. No frame is run
    // between the call and the checks.
    info.LocalOnControllerLoaded.Add([&loaded](zk::Controller&) { ++loaded; });

    info.Initialize(MakeProfile(7));
    EXPECT_EQ(level.m_Level->GetText(), "7");
    EXPECT_EQ(nickname.m_Nickname->GetText(), "ada");
    EXPECT_TRUE(nickname.m_Verified->ActiveSelf());
    // Filling two parts still gives a single report for the summary as a whole.
    EXPECT_EQ(loaded, 1);
}

// The badge counts the rewards that are unclaimed and within the player's level. It needs both the
// reward list and the profile, which can arrive in either order.
TEST_F(ShellTest, ALevelRewardBadgeWhoseCountDropsToZeroIsHiddenAndAnEmptyListClearsIt) {
    GameObject& object = GameObject::Create("Alert");
    auto& alert = object.AddComponent<zk::PlayerLevelRewardsAlertController>();
    alert.m_Image = &GameObject::Create("Circle", &object).AddComponent<engine::Image>();
    alert.m_CircleAlertCounter = &GameObject::Create("Count", &object).AddComponent<engine::Text>("");
    const auto reward = [](int level, bool claimed) {
        return std::make_shared<zk::Zentrik::LevelReward>(level, claimed, nullptr);
    };
    using Rewards = zk::Zentrik::LevelRewardCollection;
    alert.Initialize(
        std::make_shared<Rewards>(std::vector{reward(2, false), reward(3, false), reward(9, false), reward(1, true)}));
    // Several frames pass without a profile, so the level is unknown and the badge has to stay
    // hidden. It picks the profile up in the frame after it is stored.
    Frames(3);
    EXPECT_FALSE(alert.m_Image->GetGameObject().ActiveSelf()) << "shown before the profile is there";
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, MakeProfile(5));
    Frames(1);
    EXPECT_TRUE(alert.m_Image->GetGameObject().ActiveSelf());
    // At level 5 the rewards for levels 2 and 3 count. The one for level 9 is still out of reach
    // and the one for level 1 is already claimed.
    EXPECT_EQ(alert.m_CircleAlertCounter->GetText(), "2");

    // Level 2 is now claimed and level 9 is still too high, so the count falls from 2 to 0.
    alert.Initialize(std::make_shared<Rewards>(std::vector{reward(2, true), reward(9, false)}));
    Frames(1);
    EXPECT_FALSE(alert.m_Image->GetGameObject().ActiveSelf());
    EXPECT_FALSE(alert.m_CircleAlertCounter->GetGameObject().ActiveSelf());

    // Brings the badge back into view first, since hiding a badge that was already hidden would
    // prove nothing.
    alert.Initialize(std::make_shared<Rewards>(std::vector{reward(1, false)}));
    Frames(1);
    ASSERT_TRUE(alert.m_Image->GetGameObject().ActiveSelf());
    // No frame follows: an empty list must clear the badge within Initialize itself.
    alert.Initialize(std::make_shared<Rewards>(std::vector<std::shared_ptr<zk::Zentrik::LevelReward>>{}));
    EXPECT_FALSE(alert.m_Image->GetGameObject().ActiveSelf());
}

TEST_F(ShellTest, CounterButtonsHideTheirCircleWhenTheCountIsGoneAndKeepTheirLookWithoutSprites) {
    GameObject& object = GameObject::Create("Quests");
    auto& button = object.AddComponent<zk::CounterNotificationButtonController>();
    button.m_ButtonImage = &object.AddComponent<engine::Image>();
    button.m_ButtonImage->SetSpriteId("designer");
    button.m_CircleAlert = &GameObject::Create("Circle", &object);
    button.m_CircleAlertCounter =
        &GameObject::Create("Count", button.m_CircleAlert.Get()).AddComponent<engine::Text>("");
    // Packs the two parameters in the order the button reads them: first whether it is active,
    // then the count.
    const auto verdict = [](bool on, int n) {
        return std::vector<zk::ParamsPtr>{std::make_shared<zk::NativeTypeControllerParams<bool>>(on),
                                          std::make_shared<zk::NativeTypeControllerParams<int>>(n)};
    };
    button.Initialize(verdict(true, 3));
    EXPECT_TRUE(button.AlertShown());
    EXPECT_EQ(button.m_CircleAlertCounter->GetText(), "3");
    // No state sprites are set yet, so the button must keep the image it came with and not be
    // given an empty one.
    EXPECT_EQ(button.m_ButtonImage->SpriteId(), "designer");

    button.m_ButtonActivedSprite = "active";
    button.m_ButtonUnactivedSprite = "inactive";
    // The circle needs both an active flag and a count above zero. Active with 0 hides it and
    // switches to the inactive sprite, and the later call with false and 4 hides it as well.
    button.Initialize(verdict(true, 0));
    EXPECT_FALSE(button.AlertShown());
    EXPECT_EQ(button.m_ButtonImage->SpriteId(), "inactive");
    button.Initialize(verdict(true, 1));
    EXPECT_EQ(button.m_ButtonImage->SpriteId(), "active");
    button.Initialize(verdict(false, 4));
    EXPECT_FALSE(button.AlertShown());
}

TEST_F(ShellTest, TheChatBadgeCountsMessagesAndAnEmptyUnreadListClearsIt) {
    GameObject& object = GameObject::Create("Chat");
    auto& badge = object.AddComponent<zk::ChatPopNotificationController>();
    badge.m_Image = &GameObject::Create("Badge", &object).AddComponent<engine::Image>();
    badge.m_UnreadMessagesText = &GameObject::Create("Unread", &object).AddComponent<engine::Text>("");
    badge.OnChatMessage();
    badge.OnChatMessage();
    EXPECT_EQ(badge.m_UnreadMessagesText->GetText(), "2");
    EXPECT_TRUE(badge.m_Image->GetGameObject().ActiveSelf());
    // Clearing empties the text as well as hiding the image, so no 0 is left in the label.
    badge.SetUnread(0);
    EXPECT_FALSE(badge.m_Image->GetGameObject().ActiveSelf());
    EXPECT_EQ(badge.m_UnreadMessagesText->GetText(), "");
}

TEST_F(ShellTest, TheServerLabelsShowThePlayersOwnRegionNotAConstant) {
    // Stored before the components start, so the first text already has to name this region.
    Preferences::SetString("region", "sa");
    GameObject& object = GameObject::Create("RegionAndPing");
    auto& label = object.AddComponent<engine::Text>("");
    auto& provider = object.AddComponent<zk::RoomServerInfoProvider>();
    // The component is given a provider but no label: what it writes appears in the Text on its
    // own object.
    auto& region = object.AddComponent<zk::SetRegionAndPing>();
    region.m_Provider = &provider;
    Frames(1);
    region.UpdateText();
    EXPECT_EQ(label.GetText(), "sa - 0ms");
    EXPECT_EQ(provider.Formatted(), "sa - 0ms");

    auto& info = GameObject::Create("Info").AddComponent<zk::ServerInfoController>();
    info.m_Info = &GameObject::Create("Label").AddComponent<engine::Text>("");
    info.m_ServerInfoProvider = &provider;
    Frames(1);
    EXPECT_EQ(info.m_Info->GetText(), "sa - 0ms");
    // The label does not follow the change at once. It still shows the old region after 2 s and
    // the new one after 3.2 s, so its refresh falls between the two.
    Preferences::SetString("region", "eu");
    Seconds(2);
    EXPECT_EQ(info.m_Info->GetText(), "sa - 0ms");
    Seconds(1.2f);
    EXPECT_EQ(info.m_Info->GetText(), "eu - 0ms");
}

TEST_F(ShellTest, NewsThatDoesNotReadShowsOnlyTheNoNewsObjectWithOneErrorLine) {
    // Four answers that give no cards: broken JSON, an object where a list is expected, a date
    // that is a number, and a valid but empty list.
    for (const char* answer : {"{not json", "{\"date\": \"1 Jan\"}", "[{\"date\": 3, \"image\": \"x\"}]", "[]"}) {
        GameObject& page = GameObject::Create("News");
        auto& container = page.AddComponent<zk::NewsContainer>();
        // The error list keeps growing through the loop, so each pass compares against its own
        // starting count.
        const auto before = Errors().size();
        container.Load(answer);
        // An empty list is a proper answer and must not be reported, unlike the other three.
        EXPECT_EQ(Errors().size() - before, std::string(answer) == "[]" ? 0u : 1u) << answer;
        auto& list = page.AddComponent<zk::NewsListItemController>();
        list.m_NewsContainer = &container;
        list.m_NoNews = &GameObject::Create("NoNews", &page);
        // Hidden beforehand, so that finding it active shows that the list switched it on.
        list.m_NoNews->SetActive(false);
        GameObject& card = GameObject::Create("Card", &page);
        card.AddComponent<zk::NewsItemController>();
        list.m_NewsItem = &card;
        Frames(1);
        EXPECT_TRUE(list.m_NoNews->ActiveSelf()) << answer;
        EXPECT_TRUE(list.Cards().empty()) << answer;
        // Takes the container, the template card and the notice along with the page, so the next
        // answer starts from nothing.
        engine::Destroy(&page);
        Frames(1);
    }
}

TEST_F(ShellTest, AFailedAvatarDownloadLeavesTheImageAndIsNotCached) {
    GameObject::Create("Cache").AddComponent<zk::SpriteHttpCache>();
    GameObject& object = GameObject::Create("Avatar");
    auto& avatar = object.AddComponent<zk::PlayerAvatarController>();
    avatar.m_Avatar = &object.AddComponent<engine::Image>();
    // A known image from before the request, to show that the failure leaves it as it was.
    avatar.m_Avatar->SetSpriteId("placeholder");
    // Port 9 (discard) on loopback: nothing listens there.
    const std::string url = "http://127.0.0.1:9/avatar.png";
    avatar.Initialize(std::make_shared<zk::ProfileAvatar>(url, "7"));
    // The request finishes in the background, so the test keeps going until it has settled. It
    // stops here if that takes too long, since the checks below would then look at an unfinished
    // download.
    ASSERT_TRUE(Until([&] { return avatar.Settled(); }, 3000));
    EXPECT_EQ(avatar.m_Avatar->SpriteId(), "placeholder");
    // A failed address must not be stored, or later requests would be answered from the cache
    // without another try.
    EXPECT_EQ(zk::SpriteHttpCache::Instance()->cache.count(url), 0u);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ShellTest, TheAvatarListAddsOneActiveItemPerAvatarBesideTheTemplateAndKeepsEarlierOnes) {
    GameObject& list = GameObject::Create("List");
    engine::InstantiateOptions options;
    options.parent = &list;
    options.active = false;
    // Builds the template inactive inside the list, so it is a child like the copies and has to be
    // told apart from them.
    GameObject& item = *engine::Templates::InstantiateFrom(
        "Item",
        [](GameObject& root) {
            root.AddComponent<zk::PlayerAvatarController>().m_Avatar = &root.AddComponent<engine::Image>();
        },
        options);
    // A position and a turn away from zero, so that copies left at the origin or unrotated would
    // fail the comparison in shown.
    item.GetTransform().SetPositionAndRotation({3, 4, 0}, engine::Quaternion::Euler(0, 0, 30));
    auto& avatars = GameObject::Create("Avatars").AddComponent<zk::PlayerAvatarListController>();
    avatars.m_AvatarItem = &item;
    const auto collection = [](std::vector<std::string> ids) {
        std::vector<std::shared_ptr<zk::ProfileAvatar>> all;
        for (auto& id : ids) all.push_back(std::make_shared<zk::ProfileAvatar>("", id));
        return std::make_shared<zk::ProfileAvatarCollection>(std::move(all));
    };
    // Collects the ids of the visible items in child order. The hidden template is skipped, and
    // each item found is also compared with the template's position and rotation.
    const auto shown = [&] {
        std::vector<std::string> ids;
        for (const auto& child : list.Children()) {
            auto* avatar = child->GetComponent<zk::PlayerAvatarController>();
            if (!child->ActiveSelf() || !avatar->Avatar()) continue;
            ids.push_back(avatar->Avatar()->AvatarId());
            EXPECT_NEAR((child->GetTransform().Position() - item.GetTransform().Position()).Magnitude(), 0, 1e-4f);
            EXPECT_NEAR(child->GetTransform().Up().x, item.GetTransform().Up().x, 1e-4f);
        }
        return ids;
    };
    avatars.Initialize(collection({"a", "b"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(item.ActiveSelf()) << "the template stays hidden";
    // A second call adds to the list and does not replace it: a and b stay, and c comes after
    // them.
    avatars.Initialize(collection({"c"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ShellTest, ARankedCategoryWithoutABadgeShowsTheDefaultAndTheFirstEntryOfACategoryWins) {
    auto& data = GameObject::Create("Badges").AddComponent<zk::PlayerBadgeData>();
    // Two entries for the same category, of which the first must be used.
    data.m_PlayerBadgeSettings = {{zk::RankedCategory::GOLD, "gold"}, {zk::RankedCategory::GOLD, "gold2"}};
    GameObject& object = GameObject::Create("Badge");
    auto& badge = object.AddComponent<zk::PlayerBadgeController>();
    badge.m_BadgeImage = &object.AddComponent<engine::Image>();
    badge.m_DefaultBadgeSprite = "plain";
    // Lets the badge data start before the badge asks it for a sprite.
    Frames(1);
    const auto category = [](zk::RankedCategory c) {
        return std::make_shared<zk::NativeTypeControllerParams<zk::RankedCategory>>(c);
    };
    badge.Initialize(category(zk::RankedCategory::GOLD));
    EXPECT_EQ(badge.m_BadgeImage->SpriteId(), "gold");
    // There is no entry for this category. The default must replace the gold sprite, which would
    // otherwise stay from the call before.
    badge.Initialize(category(zk::RankedCategory::SILVER));
    EXPECT_EQ(badge.m_BadgeImage->SpriteId(), "plain");

    auto& slider = object.AddComponent<zk::PlayerLevelSliderController>();
    slider.m_SliderFillImage = &GameObject::Create("Fill", &object).AddComponent<engine::Image>();
    slider.m_DefaultSliderSprite = "fill";
    slider.m_PlayerLevelSliderSettings = {{zk::RankedCategory::GOLD, "gold_fill"}};
    // The parameters carry no category at all, so the slider must fall back to its default fill
    // even though it has an entry for gold.
    slider.Initialize(std::vector<zk::ParamsPtr>{std::make_shared<zk::EmptyControllerParams>()});
    EXPECT_EQ(slider.m_SliderFillImage->SpriteId(), "fill");
}

}  // namespace
