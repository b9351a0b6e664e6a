/*
 * Checks notification delivery from a process-wide bridge, through a presenter that listens to it,
 * to the panels a player sees and clicks. The first group of tests attaches lambdas straight to
 * the bridge and looks at order, arguments, errors and disposal. The second group loads a scene
 * with a presenter, sends through the bridge, then finds widgets by path and drives clicks, frames
 * and time. Panel paths end in an id that the presenter hands out from 0, so the path a test
 * expects depends on how many notices it has already sent.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/TextPresenter.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/FlashNotificationContainerController.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/NotificationContainerController.hpp"
#include "framework/NotificationController.hpp"
#include "framework/NotificationPanels.hpp"
#include "framework/NotificationSender.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::InputDriver;
using zk::LocalizationParams;
using zk::NotificationBridge;
using zk::NotificationController;

// The other two parts of the record stay empty, so with no table loaded I18Label() gives back the
// key itself and tests can compare against it.
std::shared_ptr<LocalizationParams> Key(const std::string& key) {
    return std::make_shared<LocalizationParams>(key, "", "");
}

// Adds panel templates and path lookups to the engine fixture. The lookups are static and go
// through InputDriver, so they work on whatever objects are live at the moment of the call.
class NotificationTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because the templates are registered with the engine that
        // Engine() returns.
        EngineFixture::SetUp();
        zk::NotificationPanels::RegisterTemplates(Engine().GetTemplates());
    }
    // The bridge lives for the process: drop this test's listeners for whatever runs next in it.
    void TearDown() override {
        // Dispose() comes last so that it also clears listeners still registered after the engine
        // fixture is down. Many test lambdas capture locals by reference; one left behind would
        // write to variables of a finished test on the next send.
        EngineFixture::TearDown();
        NotificationBridge::Instance().Dispose();
    }

    // A scene holding an event system and the standard presenter, which has started once this returns.
    NotificationController& StartPresenter(const std::string& scene = "Auth") {
        LoadScene(scene, [](engine::Scene& s) {
            s.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
            zk::NotificationPanels::CreatePresenter(s);
        });
        // A presenter outlives scene changes, so a second call can find two of them. Taking the
        // last one relies on newer objects being listed later. The list must not be empty, since
        // back() on an empty vector is undefined.
        return *Scenes().FindObjectsOfType<NotificationController>().back();
    }

    // Panel(1) looks for "Notifications/NotificationPanel 1". Null is how the tests see that a
    // panel has closed. Flash panels have another kind in their path, so the default argument does
    // not find them.
    static engine::GameObject* Panel(int id, const char* kind = "NotificationPanel") {
        return InputDriver::FindObject("Notifications/" + std::string(kind) + " " + std::to_string(id));
    }
    // A missing object or component comes back as a marker string, so a failed comparison prints
    // the path that was absent instead of dereferencing null.
    static std::string TextAt(const std::string& path) {
        engine::GameObject* object = InputDriver::FindObject(path);
        if (!object) return "<no object at " + path + ">";
        auto* text = object->GetComponent<engine::Text>();
        return text ? text->GetText() : "<no text at " + path + ">";
    }
    // What a presenter listing the visible widgets would print for this path, or nothing.
    static std::optional<std::string> Listed(const std::string& path) {
        // An empty optional means the path is not among the visible widgets, which stays distinct
        // from a widget whose value is an empty string.
        for (const engine::WidgetInfo& info : InputDriver::VisibleWidgets())
            if (info.path == path) return info.value;
        return std::nullopt;
    }
};

// ---- the bridge on its own ----

TEST_F(NotificationTest, EachSendReachesItsListInOrderWithItsFlashFlagAndAction) {
    auto& bridge = NotificationBridge::Instance();
    // One action object is shared by the whole table, so the later comparison is by pointer and
    // shows that listeners get the sender's own object, not a copy.
    auto action = std::make_shared<zk::NotificationAction>("Go", [](const std::any&) {});
    struct Heard {
        std::string who, title, message;
        std::optional<bool> flash;
        zk::NotificationActionPtr action;
    };
    std::vector<Heard> heard;
    for (const char* who : {"first", "second"}) {
        // Each name joins both the plain and the localised list, giving four listeners in all. The
        // name is captured by value because the loop variable changes, while the results vector
        // outlives the sends and is captured by reference.
        bridge.Listen(
            NotificationBridge::Listener([&heard, who](const std::string& t, const std::string& m,
                                                       std::optional<bool> f, const zk::NotificationActionPtr& a) {
                heard.push_back({who, t, m, f, a});
            }));
        bridge.Listen(NotificationBridge::LocalizedListener(
            [&heard, who](const zk::LocalizationParamsPtr& t, const zk::LocalizationParamsPtr& m, std::optional<bool> f,
                          const zk::NotificationActionPtr& a) {
                // Records are reduced to their labels so that both kinds of listener can share the
                // same checks. The suffix tells which list the call came through.
                heard.push_back({std::string(who) + " localised", t->I18Label(), m->I18Label(), f, a});
            }));
    }
    struct Case {
        const char* name;
        std::function<void()> send;
        bool localised;
        bool flash;
        bool withAction;
    };
    // Overloads that take no flash flag are expected to deliver false, and those that take no
    // action to deliver null.
    const Case cases[] = {
        {"Send(title, message)", [&] { bridge.Send("T", "M"); }, false, false, false},
        {"Send(title, message, true)", [&] { bridge.Send("T", "M", true); }, false, true, false},
        {"Send(title, message, false)", [&] { bridge.Send("T", "M", false); }, false, false, false},
        {"Send(title, message, action)", [&] { bridge.Send("T", "M", action); }, false, false, true},
        {"Send(records)", [&] { bridge.Send(Key("T"), Key("M")); }, true, false, false},
        {"Send(records, action)", [&] { bridge.Send(Key("T"), Key("M"), action); }, true, false, true},
        {"SendTranslate", [&] { bridge.SendTranslate("T", "M"); }, true, false, false},
    };
    for (const Case& c : cases) {
        // Results pile up across sends, so without this the second case would find four entries
        // instead of two.
        heard.clear();
        c.send();
        // Two calls out of four listeners means that one list was reached and the other left
        // alone. The assertion also guards the indexing below.
        ASSERT_EQ(heard.size(), 2u) << c.name;
        const std::string suffix = c.localised ? " localised" : "";
        EXPECT_EQ(heard[0].who, "first" + suffix) << c.name;
        EXPECT_EQ(heard[1].who, "second" + suffix) << c.name;
        for (const Heard& h : heard) {
            EXPECT_EQ(h.title, "T") << c.name;
            EXPECT_EQ(h.message, "M") << c.name;
            // This compares against an optional that holds a value, so a listener given an absent
            // flag would fail here even where false is expected.
            EXPECT_EQ(h.flash, std::optional<bool>(c.flash)) << c.name;
            EXPECT_EQ(h.action, c.withAction ? action : nullptr) << c.name;
        }
    }
}

// Separate records mean that a listener which alters its title cannot change what the next one
// sees. A send with ready-made records differs: there the caller's own object goes to both
// listeners.
TEST_F(NotificationTest, SendTranslateGivesEachListenerAFreshPairOfRecords) {
    auto& bridge = NotificationBridge::Instance();
    std::vector<zk::LocalizationParamsPtr> titles;
    for (int i = 0; i < 2; ++i)
        bridge.Listen(NotificationBridge::LocalizedListener(
            [&titles](const zk::LocalizationParamsPtr& t, const zk::LocalizationParamsPtr& m, std::optional<bool>,
                      const zk::NotificationActionPtr&) {
                EXPECT_EQ(m->I18Label(), "body");
                titles.push_back(t);
            }));
    bridge.SendTranslate("title", "body");
    ASSERT_EQ(titles.size(), 2u);
    // Both pointers are still held in the vector, so the first record cannot have been freed and
    // its address reused for the second.
    EXPECT_NE(titles[0], titles[1]);
    EXPECT_EQ(titles[0]->I18Label(), "title");
    EXPECT_EQ(titles[0]->Prepend(), "");
    EXPECT_EQ(titles[0]->Append(), "");

    // The same two listeners append again on the next send, so old entries must go before indexes
    // 0 and 1 are checked.
    titles.clear();
    auto shared = Key("same");
    bridge.Send(shared, Key("body"));
    EXPECT_EQ(titles[0], shared);
    EXPECT_EQ(titles[1], shared);
}

TEST_F(NotificationTest, AThrowingListenerStopsTheDeliveryAndReachesTheSender) {
    auto& bridge = NotificationBridge::Instance();
    int after = 0;
    bridge.Listen(NotificationBridge::Listener(
        [](const std::string&, const std::string&, std::optional<bool>, const zk::NotificationActionPtr&) {
            throw std::runtime_error("listener broke");
        }));
    // Registered after the throwing listener, because delivery follows registration order and this
    // one would be reached next if the exception were swallowed.
    bridge.Listen(NotificationBridge::Listener([&after](const std::string&, const std::string&, std::optional<bool>,
                                                        const zk::NotificationActionPtr&) { ++after; }));
    EXPECT_THROW(bridge.Send("T", "M"), std::runtime_error);
    EXPECT_EQ(after, 0);
}

TEST_F(NotificationTest, ListenersChangedDuringASendCountFromTheNextOne) {
    auto& bridge = NotificationBridge::Instance();
    int added = 0;
    int first = 0;
    bridge.Listen(NotificationBridge::Listener(
        [&](const std::string&, const std::string&, std::optional<bool>, const zk::NotificationActionPtr&) {
            ++first;
            // Adds a listener on the first call alone. Without the condition the second send would
            // add another, and the count checked below would be 3 instead of 2.
            if (first == 1)
                bridge.Listen(
                    NotificationBridge::Listener([&added](const std::string&, const std::string&, std::optional<bool>,
                                                          const zk::NotificationActionPtr&) { ++added; }));
        }));
    bridge.Send("T", "M");
    // The new listener was registered while this send was running and is not called by it. The
    // second send reaches both, taking the first counter to 2 and the added one to 1.
    EXPECT_EQ(added, 0);
    bridge.Send("T", "M");
    EXPECT_EQ(added, 1);
    EXPECT_EQ(bridge.ListenerCount(), 2u);
    bridge.Dispose();
    EXPECT_EQ(bridge.ListenerCount(), 0u);
    // After disposal nobody hears this send, so the first counter stays at 2.
    bridge.Send("T", "M");
    EXPECT_EQ(first, 2);
}

TEST_F(NotificationTest, MissingRecordsAndListenersAreRefusedWithErrorLines) {
    auto& bridge = NotificationBridge::Instance();
    // A listener wrapping no function is refused with 0 and an error line instead of being stored
    // and failing at the next send.
    EXPECT_EQ(bridge.Listen(NotificationBridge::Listener()), 0u);
    // Starts with a value that differs from the empty title expected later, so a listener that was
    // not called at all is noticed.
    std::string heardTitle = "unset";
    bridge.Listen(NotificationBridge::LocalizedListener([&](const zk::LocalizationParamsPtr& t,
                                                            const zk::LocalizationParamsPtr& m, std::optional<bool>,
                                                            const zk::NotificationActionPtr&) {
        // A failed assertion inside a lambda leaves just the lambda. The title would then keep its
        // starting value, and the check after the send would fail as well.
        ASSERT_TRUE(t && m);
        heardTitle = t->I18Label();
    }));
    // The second argument selects the overload for records. A null title does not stop delivery:
    // the listener receives a non-null record with an empty label, and the problem is logged.
    bridge.Send(nullptr, Key("body"));
    EXPECT_EQ(heardTitle, "");
    EXPECT_TRUE(Logged("[notifications] empty listener"));
    EXPECT_TRUE(Logged("[notifications] a localised notification came without a title record"));
}

TEST_F(NotificationTest, WithNoPresenterSendsDoNothing) {
    auto& bridge = NotificationBridge::Instance();
    EXPECT_NO_THROW({
        bridge.Send("T", "M");
        bridge.Send("T", "M", true);
        bridge.SendTranslate("t", "m");
        bridge.Send(Key("t"), Key("m"), nullptr);
    });
    // Having no listener counts as a normal state, so it leaves no error line.
    EXPECT_TRUE(Errors().empty());
}

// ---- the presenter and its panels ----

TEST_F(NotificationTest, APlainNoticeOpensANotificationPanelWithItsActionHidden) {
    auto& presenter = StartPresenter();
    NotificationBridge::Instance().Send("Error", "No connection");
    ASSERT_NE(Panel(0), nullptr);
    EXPECT_EQ(Listed("Notifications/NotificationPanel 0/Title"), "Error");
    EXPECT_EQ(Listed("Notifications/NotificationPanel 0/Message"), "No connection");
    EXPECT_EQ(Listed("Notifications/NotificationPanel 0/Close"), "Close");
    // The button of a notice without an action is inactive, and the lookup does not return it.
    EXPECT_EQ(InputDriver::FindObject("Notifications/NotificationPanel 0/Action"), nullptr);
    EXPECT_EQ(presenter.containerClonePool.size(), 1u);
    // This holds the id for the next panel, so it reads 1 once panel 0 is open.
    EXPECT_EQ(presenter.notificationId, 1);
    // The presenter survives scene changes, with its panel.
    LoadScene("Main", [](engine::Scene& s) { s.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>(); });
    EXPECT_EQ(TextAt("Notifications/NotificationPanel 0/Message"), "No connection");
    ASSERT_TRUE(InputDriver::Click("Notifications/NotificationPanel 0/Close").Ok());
    // Closing takes effect over a frame, so the lookup for the removed panel has to wait for one.
    Frames(1);
    EXPECT_EQ(Panel(0), nullptr);
    EXPECT_TRUE(presenter.containerClonePool.empty());
}

TEST_F(NotificationTest, TheTextPresenterPrintsAnOpenNotification) {
    StartPresenter();
    // An action with a label but no callback still shows its button, which is what the listing
    // needs here.
    NotificationBridge::Instance().Send("Error", "No connection",
                                        std::make_shared<zk::NotificationAction>("Retry", nullptr));
    std::ostringstream out;
    std::ostringstream err;
    engine::TextPresenter presenter(out, err);
    presenter.PrintWidgets();
    const std::string listing = out.str();
    // Each fragment is searched for separately, so the test does not fix the order or layout of
    // the listing. Texts are matched with the quotes the presenter prints around them.
    for (const char* line :
         {"Notifications/NotificationPanel 0/Title", "\"Error\"", "\"No connection\"",
          "Notifications/NotificationPanel 0/Action", "\"Retry\"", "Notifications/NotificationPanel 0/Close"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << " in\n" << listing;
    EXPECT_EQ(err.str(), "");
}

TEST_F(NotificationTest, AFlashNoticeShowsTheMessageAloneThenFadesAndGoes) {
    auto& presenter = StartPresenter();
    NotificationBridge::Instance().Send("dropped title", "Saved", true);
    const std::string message = "Notifications/FlashNotificationPanel 0/Message";
    EXPECT_EQ(Listed(message), "Saved");
    // The flash panel also has id 0, so this confirms that no ordinary panel was opened beside it.
    EXPECT_EQ(Panel(0), nullptr);
    // The pointer is valid just while the panel lives, so the colour checks stop before the panel
    // is expected to go.
    auto* label = InputDriver::FindObject(message)->GetComponent<engine::Text>();
    // The steps add up to 2.9, 3.5 and 4.1 seconds: still opaque, half faded, and gone. That
    // places the fade between 3 and 4 seconds, and the tolerance of 0.1 allows for frame steps
    // that do not land exactly on the middle.
    Seconds(2.9f);
    EXPECT_EQ(label->GetColor().a, 1.0f);
    Seconds(0.6f);  // half way through the fade
    ASSERT_TRUE(Listed(message).has_value());
    EXPECT_NEAR(label->GetColor().a, 0.5f, 0.1f);
    Seconds(0.6f);  // past 4 seconds
    EXPECT_FALSE(Listed(message).has_value());
    EXPECT_TRUE(presenter.containerClonePool.empty());
}

TEST_F(NotificationTest, ALocalisedNoticeWithAnActionRunsItAndCloses) {
    // Clears the localisation state first, so the texts can come from no other table than the one
    // added here.
    engine::Localization::Reset();
    engine::Localization::AddLocale({"en", "English"});
    engine::Localization::AddTable("UI", "en", {{"offer_title", "Special offer"}, {"offer_body", "Gems for {who}"}});
    engine::Localization::SelectLocale("en");
    StartPresenter();
    int pressed = 0;
    // The callback takes an argument, but a press on the panel passes an empty one.
    auto action = std::make_shared<zk::NotificationAction>("Buy", [&pressed](const std::any& argument) {
        EXPECT_FALSE(argument.has_value());
        ++pressed;
    });
    auto body = Key("offer_body");
    // Fills the {who} placeholder of the table entry, turning "Gems for {who}" into "Gems for
    // you".
    body->SetParams({{"who", "you"}});
    NotificationBridge::Instance().Send(Key("offer_title"), body, action);
    // Localised text may arrive some frames after the panel opens, so the test waits for it,
    // whereas the plain notices above are read straight after the send.
    ASSERT_TRUE(Until([] { return TextAt("Notifications/NotificationPanel 0/Title") == "Special offer"; }));
    EXPECT_EQ(Listed("Notifications/NotificationPanel 0/Message"), "Gems for you");
    EXPECT_EQ(Listed("Notifications/NotificationPanel 0/Action"), "Buy");
    ASSERT_TRUE(InputDriver::Click("Notifications/NotificationPanel 0/Action").Ok());
    // The callback has already run when the click returns. Only the removal of the panel needs the
    // frame that follows.
    EXPECT_EQ(pressed, 1);
    Frames(1);
    EXPECT_EQ(Panel(0), nullptr);
}

TEST_F(NotificationTest, ALocalisedNoticeWithoutATableShowsItsKeys) {
    // With no locale or table left, a lookup has nothing to find and the key itself becomes the
    // text.
    engine::Localization::Reset();
    StartPresenter();
    auto& sender = engine::GameObject::Create("Ranked").AddComponent<zk::NotificationSender>();
    sender.Send();
    ASSERT_TRUE(
        Until([] { return TextAt("Notifications/NotificationPanel 0/Title") == zk::NotificationSender::kTitleKey; }));
    EXPECT_EQ(TextAt("Notifications/NotificationPanel 0/Message"), zk::NotificationSender::kMessageKey);
    EXPECT_EQ(InputDriver::FindObject("Notifications/NotificationPanel 0/Action"), nullptr);
}

TEST_F(NotificationTest, PanelsPileUpAndCloseOneByOne) {
    auto& presenter = StartPresenter();
    for (const char* text : {"one", "two", "three"}) NotificationBridge::Instance().Send("Note", text);
    for (int id : {0, 1, 2}) ASSERT_NE(Panel(id), nullptr) << id;
    // Newer panels come later among the presenter's children, so they lie over older ones.
    EXPECT_EQ(presenter.GetTransform().GetChild(2)->GetGameObject().Name(), "NotificationPanel 2");
    // Closing the middle panel shows that ids, not positions, pick the panel: 0 and 2 keep their
    // names and are not renumbered.
    ASSERT_TRUE(InputDriver::Click("Notifications/NotificationPanel 1/Close").Ok());
    Frames(1);
    EXPECT_NE(Panel(0), nullptr);
    EXPECT_EQ(Panel(1), nullptr);
    EXPECT_NE(Panel(2), nullptr);
    std::vector<int> open;
    for (const auto& [id, panel] : presenter.containerClonePool) open.push_back(id);
    // Comparing with an ordered list relies on the pool being walked by rising id.
    EXPECT_EQ(open, (std::vector<int>{0, 2}));
    presenter.CloseNotification(7);  // unknown: nothing
    presenter.CloseNotification(0);
    Frames(1);
    EXPECT_EQ(Panel(0), nullptr);
}

TEST_F(NotificationTest, OnlyTheNewestPresenterReceives) {
    auto& first = StartPresenter("Auth");
    NotificationBridge::Instance().Send("Old", "kept");
    // A Ref can tell whether its object still exists, which a plain reference cannot. It is tested
    // after the second scene load and before the older presenter's pool is read.
    engine::Ref<NotificationController> older(&first);
    auto& second = StartPresenter("Main");
    ASSERT_NE(&second, &first);
    ASSERT_TRUE(older);
    NotificationBridge::Instance().Send("New", "only here");
    // The first presenter keeps just its "Old" panel. Had it also heard the second send, its pool
    // would hold 2.
    EXPECT_EQ(first.containerClonePool.size(), 1u);
    EXPECT_EQ(second.containerClonePool.size(), 1u);
    // One listener in each list shows that the second presenter's registration replaced the first
    // one's instead of joining it.
    EXPECT_EQ(NotificationBridge::Instance().ListenerCount(), 1u);
    EXPECT_EQ(NotificationBridge::Instance().LocalizedListenerCount(), 1u);
}

TEST_F(NotificationTest, APresenterThatGoesTakesItsListenersWithIt) {
    auto& presenter = StartPresenter();
    engine::Destroy(&presenter.GetGameObject());
    Frames(1);
    // Both lists have to be empty by now, since a listener left behind would send the next notice
    // into a destroyed presenter.
    EXPECT_EQ(NotificationBridge::Instance().ListenerCount(), 0u);
    EXPECT_EQ(NotificationBridge::Instance().LocalizedListenerCount(), 0u);
    EXPECT_NO_THROW(NotificationBridge::Instance().Send("T", "M"));
}

TEST_F(NotificationTest, TheFlashFlagDecidesForPlainNoticesOnly) {
    auto& presenter = StartPresenter();
    // Calls the handler directly, because the bridge's plain sends deliver a flag that is set. An
    // absent flag is treated as a flash notice.
    presenter.OnNotification("T", "absent flag", std::nullopt, nullptr);
    EXPECT_EQ(TextAt("Notifications/FlashNotificationPanel 0/Message"), "absent flag");
    // The localised handler opens an ordinary panel even when the flag is true. Its id is 1
    // because both kinds draw from the same counter and the flash panel took 0.
    presenter.OnNotificationLocalized(Key("t"), Key("m"), true, nullptr);
    EXPECT_NE(Panel(1), nullptr);
}

TEST_F(NotificationTest, AMissingTemplateDropsTheMessageWithAnErrorLine) {
    auto& presenter = StartPresenter();
    // Two separate failures: a reference that names no template, and one whose name was not
    // registered. They produce different error lines, and the second includes the name.
    presenter.m_NotificationTemplate = engine::TemplateRef{};
    presenter.m_FlashNotificationTemplate = engine::TemplateRef{"NoSuchPanel"};
    NotificationBridge::Instance().Send("T", "M");
    NotificationBridge::Instance().Send("T", "M", true);
    // A message that could not be shown uses up no id, so the next good one would still become
    // panel 0.
    EXPECT_EQ(presenter.notificationId, 0);
    EXPECT_TRUE(presenter.containerClonePool.empty());
    EXPECT_TRUE(Logged("[notifications] no notification template is set"));
    EXPECT_TRUE(Logged("[notifications] the flash notification template 'NoSuchPanel' could not be made"));

    // A template without the panel component.
    Engine().GetTemplates().Register("Bare", [](engine::GameObject&) {});
    presenter.m_NotificationTemplate = engine::TemplateRef{"Bare"};
    NotificationBridge::Instance().Send("T", "M");
    // The object made from the bare template has to be discarded again. The frame lets that finish
    // before the children are counted.
    Frames(1);
    EXPECT_EQ(presenter.notificationId, 0);
    EXPECT_TRUE(Logged("has no NotificationContainerController"));
    EXPECT_EQ(presenter.GetTransform().ChildCount(), 0u);
}

TEST_F(NotificationTest, AFailingActionIsLoggedAndLeavesThePanelOpen) {
    StartPresenter();
    // The exception is caught and logged on the way out of the press, so the click itself still
    // reports success. The panel stays, and the action can be pressed again.
    auto action = std::make_shared<zk::NotificationAction>(
        "Retry", [](const std::any&) { throw std::runtime_error("server down"); });
    NotificationBridge::Instance().Send("Oops", "Try again", action);
    ASSERT_TRUE(InputDriver::Click("Notifications/NotificationPanel 0/Action").Ok());
    Frames(1);
    EXPECT_NE(Panel(0), nullptr);
    EXPECT_TRUE(Logged("the action 'Retry' of notification 0 failed: server down"));

    // An action without a callback just closes.
    NotificationBridge::Instance().Send("Info", "Done", std::make_shared<zk::NotificationAction>("OK", nullptr));
    // Panel 0 is still open after its failure, so this second notice has id 1.
    ASSERT_TRUE(InputDriver::Click("Notifications/NotificationPanel 1/Action").Ok());
    Frames(1);
    EXPECT_EQ(Panel(1), nullptr);
}

TEST_F(NotificationTest, APanelCanBeReconfiguredWithOrWithoutAnAction) {
    auto& presenter = StartPresenter();
    NotificationBridge::Instance().Send("T", "M", std::make_shared<zk::NotificationAction>("Go", nullptr));
    auto* container = Panel(0)->GetComponent<zk::NotificationContainerController>();
    ASSERT_NE(container, nullptr);
    auto* button = container->action->GetComponent<engine::Button>();
    EXPECT_EQ(button->OnClick().ListenerCount(), 1u);
    // Configuring again replaces the press handler instead of adding one.
    container->Configure(0, "T2", "M2", nullptr, std::make_shared<zk::NotificationAction>("Again", nullptr));
    EXPECT_EQ(button->OnClick().ListenerCount(), 1u);
    EXPECT_EQ(container->actionText->GetText(), "Again");
    // A null action hides the button and also empties its label, so "Again" does not linger from
    // the earlier configuration.
    container->Configure(0, "T3", "M3", nullptr, nullptr);
    EXPECT_FALSE(container->action->ActiveSelf());
    EXPECT_EQ(container->actionText->GetText(), "");
    container->UpdateText("T4", "M4");
    EXPECT_EQ(TextAt("Notifications/NotificationPanel 0/Title"), "T4");
    container->Close();  // no close callback any more: nothing
    Frames(1);
    // The null close callback replaced the one from the presenter, so Close() no longer reaches
    // the pool and the entry remains.
    EXPECT_EQ(presenter.containerClonePool.size(), 1u);
}

TEST_F(NotificationTest, TheActionReplacesEveryEarlierPressHandlerDesignerSetOnesToo) {
    StartPresenter();
    NotificationBridge::Instance().Send("T", "M", std::make_shared<zk::NotificationAction>("First", nullptr));
    auto* container = Panel(0)->GetComponent<zk::NotificationContainerController>();
    ASSERT_NE(container, nullptr);
    auto* button = container->action->GetComponent<engine::Button>();
    int designerCalls = 0;
    // Persistent handlers are counted apart from the ones added at run time, which is why both
    // counts are checked after the reconfiguration.
    button->OnClick().AddPersistent(engine::Ref<engine::Object>(button), [&designerCalls] { ++designerCalls; });
    int actionCalls = 0;
    container->Configure(
        0, "T", "M", nullptr,
        std::make_shared<zk::NotificationAction>("Go", [&actionCalls](const std::any&) { ++actionCalls; }));
    // The old run-time handler and the persistent one are both gone, and the single listener left
    // belongs to the new action.
    EXPECT_EQ(button->OnClick().PersistentCount(), 0u);
    EXPECT_EQ(button->OnClick().ListenerCount(), 1u);
    ASSERT_TRUE(InputDriver::Click("Notifications/NotificationPanel 0/Action").Ok());
    // One press runs the new callback once and leaves the designer's counter at 0, confirming by
    // behaviour what the counts say.
    EXPECT_EQ(actionCalls, 1);
    EXPECT_EQ(designerCalls, 0);
}

}  // namespace
