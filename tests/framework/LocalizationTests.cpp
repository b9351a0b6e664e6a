/*
 * Exercises the route from string tables to the texts on screen, and the screens and services that
 * choose the language. A label is given params, waits until a scene-bound holder has loaded the
 * table of the selected locale, then builds its text from prefix, translation and suffix.
 * Selecting another locale loads the other table and raises a change event, which refreshes
 * labels, registered texts, dropdowns and callbacks. Loading takes several frames, so cases step
 * the engine until a condition holds. The language cases add the stored preference, which has to
 * agree with the selected locale.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/localization/RegisterLocalization.hpp"
#include "content/localization/UiTable.hpp"
#include "engine/GameObject.hpp"
#include "engine/Preferences.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/DynamicLocalizator.hpp"
#include "framework/DynamicLocalizatorInitializer.hpp"
#include "framework/LanguageController.hpp"
#include "framework/LanguageFlagController.hpp"
#include "framework/LanguageSetterService.hpp"
#include "framework/LocalizationController.hpp"
#include "framework/SelectLanguageInitialService.hpp"
#include "framework/SelectLanguageService.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Localization;
using zk::DynamicLocalizator;
using zk::DynamicLocalizatorInitializer;
using zk::LocalizationController;
using zk::LocalizationParams;

// Returns a new object on each call. Fill recognises its own params by pointer, so this identity
// matters as much as the content.
std::shared_ptr<LocalizationParams> Params(const std::string& key, const std::string& prefix = "",
                                           const std::string& suffix = "") {
    return std::make_shared<LocalizationParams>(key, prefix, suffix);
}

// A scene with a localiser and the test's own tables (English and Spanish) selected in English.
class LocalizationTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Localization::Reset();
        // The loaded table is kept for the process, so without this a case would start with the
        // table an earlier one loaded and the waiting cases would have nothing to wait for.
        DynamicLocalizatorInitializer::ForgetLoadedTables();
        Localization::AddLocale({"en", "English"});
        Localization::AddLocale({"es", "Español"});
        // The tables differ on purpose: the English greeting holds {player} twice and the Spanish
        // one once, and only_en has no Spanish entry, which shows what a label does when a
        // translation is missing.
        Localization::AddTable(
            "UI", "en", {{"greeting", "Hello {player}, {player}!"}, {"play", "Play"}, {"only_en", "English only"}});
        Localization::AddTable("UI", "es", {{"greeting", "¡Hola {player}!"}, {"play", "Jugar"}});
        Localization::SelectLocale("en");
        // Both events are static and outlive the fixture, so the tokens are kept for TearDown to
        // unsubscribe with.
        m_TableLoads = DynamicLocalizatorInitializer::OnDynamicLocalizatorTableInitialized.Add([this] { ++m_Loads; });
        m_LocaleChanges = DynamicLocalizator::OnLocaleChange.Add([this] { ++m_Changes; });
        OpenScene("Lobby");
    }
    // The counters' lambdas hold this, so they are removed while the fixture still exists; left
    // subscribed, a later case's load would write into a destroyed object.
    void TearDown() override {
        DynamicLocalizatorInitializer::OnDynamicLocalizatorTableInitialized.Remove(m_TableLoads);
        DynamicLocalizator::OnLocaleChange.Remove(m_LocaleChanges);
        EngineFixture::TearDown();
        Localization::Reset();
    }

    // Also refreshes m_Localizator, because the localiser belongs to the scene being replaced.
    // Labels copy that reference when made, so labels for the new scene must be created after this
    // call.
    void OpenScene(const std::string& name) {
        LoadScene(name, [](engine::Scene& scene) {
            scene.CreateGameObject("Localizator").AddComponent<DynamicLocalizator>();
        });
        m_Localizator = Scenes().FindObjectOfType<DynamicLocalizator>();
    }

    // Wires by hand what a scene would provide. The text starts as "unset", which lets a case tell
    // a label that was never filled from one that shows a key or a translation.
    LocalizationController& Label(const std::string& name) {
        GameObject& object = GameObject::Create(name);
        auto& text = object.AddComponent<engine::Text>("unset");
        auto& label = object.AddComponent<LocalizationController>();
        label.m_Text = &text;
        label.m_DynamicLocalizator = m_Localizator;
        return label;
    }
    static std::string Shown(const LocalizationController& label) { return label.m_Text->GetText(); }

    // Fills the label and steps until the fill is over.
    std::string Fill(LocalizationController& label, const zk::ParamsPtr& params) {
        // The label adopts the params once a fill is over, so the wait compares pointers. Use a
        // fresh params object for each fill: one the label already holds would meet the condition
        // before the new fill has ended.
        label.Initialize(params);
        EXPECT_TRUE(Until([&] { return label.KeptParams() == params; }, 30)) << "the fill never ended";
        return Shown(label);
    }
    // Loads the table through a label, as the game does first.
    void LoadTable() { Fill(Label("Loader"), Params("play")); }

    engine::Ref<DynamicLocalizator> m_Localizator;
    // Counts table-load notices. It stays 0 when a table is missing or is loaded by calling
    // Initialize directly, so it is no measure of load attempts.
    int m_Loads = 0;
    // Counts completed locale changes. Cases wait on this rather than on the selected locale,
    // which switches before the new table has arrived.
    int m_Changes = 0;
    engine::EventToken m_TableLoads = 0;
    engine::EventToken m_LocaleChanges = 0;
};

TEST_F(LocalizationTest, LookupsByKeyAndIdBeforeAndAfterTheTable) {
    // No table taken yet: the instance lookup shows the key, the others give nothing or fail.
    EXPECT_EQ(m_Localizator->GetText("play"), "play");
    EXPECT_FALSE(DynamicLocalizator::GetTextStatic("play"));
    EXPECT_THROW((void)m_Localizator->GetText(engine::TableKeyId{1}), std::out_of_range);
    engine::Task<std::string> early = m_Localizator->GetTextAsync("play");
    // The asynchronous lookup doesn't throw at the call; the failure travels in the task, which is
    // already faulted without a frame having passed.
    EXPECT_TRUE(early.IsFaulted());
    EXPECT_TRUE(early.Exception());

    LoadTable();
    EXPECT_TRUE(DynamicLocalizator::IsInitialized());
    auto playId = Localization::KeyId("UI", "play");
    ASSERT_TRUE(playId);
    EXPECT_EQ(m_Localizator->GetText("play"), "Play");
    EXPECT_EQ(m_Localizator->GetText(*playId), "Play");
    EXPECT_EQ(DynamicLocalizator::GetTextStatic("play"), "Play");
    EXPECT_EQ(m_Localizator->GetTextAsync("play").Result(), "Play");
    // A missing key: the instance lookup shows it, the static one gives nothing, by id and async it fails.
    EXPECT_EQ(m_Localizator->GetText("missing"), "missing");
    EXPECT_FALSE(DynamicLocalizator::GetTextStatic("missing"));
    EXPECT_THROW((void)m_Localizator->GetText(engine::TableKeyId{9999}), std::out_of_range);
    engine::Task<std::string> missing = m_Localizator->GetTextAsync("missing");
    EXPECT_TRUE(missing.IsFaulted());
    // Asking a faulted task for its result rethrows the stored exception, of the same type as the
    // lookup by id throws.
    EXPECT_THROW((void)missing.Result(), std::out_of_range);
    // A missed lookup is reported to the caller alone and adds no error to the log.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LocalizationTest, InitializeAnswersTheTableOnceLoaded) {
    engine::Task<engine::StringTablePtr> first = m_Localizator->Initialize();
    ASSERT_TRUE(Until([&] { return first.IsCompleted(); }, 5));
    ASSERT_TRUE(first.Result());
    EXPECT_EQ(first.Result()->LocaleCode(), "en");
    EXPECT_EQ(DynamicLocalizator::GetTextStatic("play"), "Play");
    EXPECT_EQ(m_Loads, 0) << "Initialize raises no notice";
    // No frame is stepped between this call and the check, so the task must come back already
    // completed, carrying the same table object as the first one.
    engine::Task<engine::StringTablePtr> again = m_Localizator->Initialize();
    EXPECT_TRUE(again.IsCompleted()) << "the table is kept for the process";
    EXPECT_EQ(again.Result(), first.Result());
}

TEST_F(LocalizationTest, LabelBuildsPrefixTranslationSuffixAndPlaceholders) {
    struct Case {
        const char* key;
        const char* prefix;
        const char* suffix;
        // With nullopt SetParams isn't called at all, while an empty map is passed on. Both must
        // leave the placeholders in the text as they are.
        std::optional<LocalizationParams::PlaceholderMap> map;
        const char* expected;
    };
    // The parts are joined before placeholders are replaced. With n = 5, "{n}x " + "Play" + "
    // ({n})" becomes "{n}x Play ({n})" and then "5x Play (5)".
    const std::vector<Case> cases = {
        {"greeting", "<", ">", LocalizationParams::PlaceholderMap{{"player", "Blue"}}, "<Hello Blue, Blue!>"},
        {"greeting", "", "", LocalizationParams::PlaceholderMap{{"other", "x"}}, "Hello {player}, {player}!"},
        {"greeting", "", "", LocalizationParams::PlaceholderMap{}, "Hello {player}, {player}!"},
        {"greeting", "", "", std::nullopt, "Hello {player}, {player}!"},
        // Placeholders in the prefix and suffix are replaced too; a value holding its own placeholder stays.
        {"play", "{n}x ", " ({n})", LocalizationParams::PlaceholderMap{{"n", "5"}}, "5x Play (5)"},
        {"greeting", "", "", LocalizationParams::PlaceholderMap{{"player", "{player}!"}},
         "Hello {player}!, {player}!!"},
        // A key with no entry shows the key, between prefix and suffix.
        {"no_such_key", "[", "]", std::nullopt, "[no_such_key]"},
    };
    // Loaded up front so that the cases below test how the text is built and not the waiting.
    LoadTable();
    for (const Case& c : cases) {
        auto params = Params(c.key, c.prefix, c.suffix);
        if (c.map) params->SetParams(*c.map);
        EXPECT_EQ(Fill(Label(c.key), params), c.expected) << c.key << " " << c.prefix;
    }
}

// The name is given without braces. Replacement has to continue behind the inserted text: a value
// of "{a}{a}" for "{a}" contains the placeholder again, and rescanning it would never end.
TEST_F(LocalizationTest, ReplacePlaceholderReplacesEveryOccurrenceOnce) {
    EXPECT_EQ(LocalizationController::ReplacePlaceholder("{a}-{a}-{b}", "a", "1"), "1-1-{b}");
    EXPECT_EQ(LocalizationController::ReplacePlaceholder("{a}", "a", "{a}{a}"), "{a}{a}");
    EXPECT_EQ(LocalizationController::ReplacePlaceholder("{a}", "a", ""), "");
    EXPECT_EQ(LocalizationController::ReplacePlaceholder("no braces", "a", "1"), "no braces");
}

TEST_F(LocalizationTest, LabelsFilledBeforeTheTableAllWaitForOneLoad) {
    std::vector<LocalizationController*> labels;
    int announced = 0;
    auto token = zk::Controller::OnControllerLoaded.Add([&](zk::Controller&) { ++announced; });
    for (int i = 0; i < 5; ++i) {
        labels.push_back(&Label("Label" + std::to_string(i)));
        // A different prefix per label shows that each waiting fill keeps its own params: label 3
        // must end as "3:Play".
        labels.back()->Initialize(Params("play", std::to_string(i) + ":"));
    }
    EXPECT_EQ(Shown(*labels[0]), "unset") << "the table is not there yet";
    ASSERT_TRUE(Until([&] { return Shown(*labels[4]) != "unset"; }, 30));
    // The wait above looks at the last label alone, so a few more frames give the others time to
    // finish and any second load time to show up in the count.
    Frames(2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(*labels[static_cast<std::size_t>(i)]), std::to_string(i) + ":Play");
    EXPECT_EQ(m_Loads, 1);
    EXPECT_EQ(announced, 0) << "a localised label does not announce itself loaded";
    // Five requests must share one holder; a holder per label would load the same table five
    // times.
    EXPECT_EQ(Scenes().FindObjectsOfType<DynamicLocalizatorInitializer>().size(), 1u);
    zk::Controller::OnControllerLoaded.Remove(token);
}

TEST_F(LocalizationTest, MissingTableShowsKeysAndLogsOneError) {
    // Drops the tables from SetUp, so the French locale selected next has no UI table. The fill
    // must end all the same and fall back to the key, "> " + "play", instead of waiting forever.
    Localization::Reset();
    Localization::AddLocale({"fr", "Français"});
    Localization::SelectLocale("fr");
    auto& label = Label("Title");
    EXPECT_EQ(Fill(label, Params("play", "> ")), "> play");
    // Extra frames, so that a load retried and logged again each frame would push the error count
    // above one.
    Frames(5);
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'UI'"), std::string::npos);
    EXPECT_NE(errors[0].find("'fr'"), std::string::npos);
    EXPECT_FALSE(DynamicLocalizator::GetTextStatic("play"));
    EXPECT_EQ(m_Loads, 0);
}

TEST_F(LocalizationTest, LocaleChangeReachesLabelsRegisteredTextsAndCallbacks) {
    auto& label = Label("Greeting");
    auto params = Params("greeting", "", " :)");
    params->SetParams({{"player", "Blue"}});
    EXPECT_EQ(Fill(label, params), "Hello Blue, Blue! :)");
    auto& onlyEnglish = Label("OnlyEnglish");
    EXPECT_EQ(Fill(onlyEnglish, Params("only_en")), "English only");

    auto& registered = GameObject::Create("Registered").AddComponent<engine::Text>();
    // Registers a bare text with the localiser; it has no label component and is refreshed by the
    // localiser itself.
    m_Localizator->Localize("play", &registered);
    std::vector<std::string> trace;
    // The callback records the registered text at the moment it runs. "first Jugar" in the trace
    // therefore proves that texts are translated before callbacks are called, and "second" that
    // callbacks run in the order they were added.
    m_Localizator->OnTranslate([&] { trace.push_back("first " + registered.GetText()); });
    m_Localizator->OnTranslate([&] { trace.push_back("second"); });

    ASSERT_TRUE(Localization::SelectLocale("es"));
    ASSERT_TRUE(Until([&] { return m_Changes == 1; }, 30));
    EXPECT_EQ(Shown(label), "¡Hola Blue! :)");
    // A label that already shows a translation keeps it when the new table lacks the key. This
    // differs from a first fill, where an unknown key is shown as text.
    EXPECT_EQ(Shown(onlyEnglish), "English only") << "no Spanish entry: the label keeps its text";
    EXPECT_EQ(registered.GetText(), "Jugar");
    EXPECT_EQ(trace, (std::vector<std::string>{"first Jugar", "second"}));
    EXPECT_EQ(DynamicLocalizatorInitializer::LoadedStringTable()->LocaleCode(), "es");
    EXPECT_TRUE(DynamicLocalizator::IsInitialized());

    // And back, with the callbacks forgotten.
    m_Localizator->Dispose();
    ASSERT_TRUE(Localization::SelectLocale("en"));
    ASSERT_TRUE(Until([&] { return m_Changes == 2; }, 30));
    EXPECT_EQ(Shown(label), "Hello Blue, Blue! :)");
    EXPECT_EQ(registered.GetText(), "Play");
    // Still the two entries from the Spanish change: Dispose forgot the callbacks, while the
    // registered text above was translated again.
    EXPECT_EQ(trace.size(), 2u);
    EXPECT_TRUE(Errors().empty());
}

// Three changes are requested with no frame in between, so their loads overlap. Whatever order
// they finish in, label and loaded table must both match the last request. The number of change
// notices isn't fixed here.
TEST_F(LocalizationTest, QuickLocaleChangesEndInTheLastOne) {
    auto& label = Label("Play");
    EXPECT_EQ(Fill(label, Params("play")), "Play");
    Localization::SelectLocale("es");
    Localization::SelectLocale("en");
    Localization::SelectLocale("es");
    Frames(20);
    EXPECT_EQ(Shown(label), "Jugar");
    EXPECT_EQ(DynamicLocalizatorInitializer::LoadedStringTable()->LocaleCode(), "es");
}

TEST_F(LocalizationTest, ANewerFillSupersedesOneStillWaiting) {
    auto& label = Label("Status");
    label.Initialize(Params("greeting"));  // waits for the table
    // Localize fills at once instead of waiting, so with no table it shows prefix and key. It also
    // makes these params the label's current ones, which outdates the fill started above.
    label.Localize(*Params("play", "now "));
    EXPECT_EQ(Shown(label), "now play") << "built at once from no table";
    // Long enough for the table to arrive and the waiting fill to resume; it must notice that it
    // was overtaken and leave the text alone.
    Frames(10);
    EXPECT_EQ(Shown(label), "now play") << "the waiting fill must not put older params back";
    EXPECT_EQ(label.KeptParams()->I18Label(), "play");
    EXPECT_EQ(Fill(label, Params("greeting")), "Hello {player}, {player}!");
}

// Filling subscribes the label to locale changes, and a reused label is filled many times. Three
// fills must still leave one subscription, or each change would refresh the label repeatedly.
TEST_F(LocalizationTest, FollowsLocaleChangesOnceHoweverOftenFilled) {
    auto& label = Label("Reused");
    for (int i = 0; i < 3; ++i) Fill(label, Params("play"));
    Localization::SelectLocale("es");
    ASSERT_TRUE(Until([&] { return m_Changes == 1; }, 30));
    EXPECT_EQ(Shown(label), "Jugar");
    EXPECT_EQ(DynamicLocalizator::OnLocaleChange.Count(), 2u) << "the test's counter and one subscription of the label";
}

// Params of another type and null are both refused with one error each, and the text isn't
// touched.
TEST_F(LocalizationTest, WrongParamsChangeNothing) {
    auto& label = Label("Wrong");
    label.Initialize(std::make_shared<zk::StringParam>("play"));
    label.Initialize(nullptr);
    Frames(5);
    EXPECT_EQ(Shown(label), "unset");
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(LocalizationTest, AfterASceneChangeTheNextFillLoadsAgainInANewHolder) {
    LoadTable();
    ASSERT_EQ(m_Loads, 1);
    // Used just until the next OpenScene, as the holder sits in the Lobby scene and goes with it.
    DynamicLocalizatorInitializer* first = &DynamicLocalizatorInitializer::Instance();
    EXPECT_EQ(first->GetGameObject().Name(), DynamicLocalizatorInitializer::kObjectName);
    EXPECT_EQ(first->GetGameObject().GetScene()->Name(), "Lobby");

    OpenScene("Shop");
    auto& label = Label("Price");
    EXPECT_EQ(Fill(label, Params("play")), "Play");
    // The table was already loaded once, yet the new scene's holder loads for itself and raises
    // its own notice.
    EXPECT_EQ(m_Loads, 2);
    DynamicLocalizatorInitializer& second = DynamicLocalizatorInitializer::Instance();
    EXPECT_EQ(second.GetGameObject().GetScene()->Name(), "Shop");
    EXPECT_TRUE(second.IsInitializedInternal());
}

TEST_F(LocalizationTest, AHolderDestroyedOrSwitchedOffWithoutASceneChangeDoesNotStopLabels) {
    // Switched off before it loaded: the load still runs (as a task, routines need an active object).
    DynamicLocalizatorInitializer& holder = DynamicLocalizatorInitializer::Instance();
    // Asking for the instance created the holder before any label needed it, which gives the case
    // the chance to switch it off before its load begins.
    holder.GetGameObject().SetActive(false);
    auto& first = Label("First");
    first.m_DynamicLocalizator = nullptr;  // the lookups do not need the scene's localiser
    EXPECT_EQ(Fill(first, Params("play")), "Play");
    EXPECT_TRUE(holder.IsInitializedInternal());

    // Destroyed: the next fill makes a new holder instead of using the gone one.
    engine::Destroy(&holder.GetGameObject());
    // Destruction takes effect when the engine steps, so one frame has to pass before the search
    // below.
    Frames(1);
    // The holder was switched off, so the search has to include inactive objects; otherwise it
    // would find none even if the holder still existed.
    EXPECT_EQ(Scenes().FindObjectsOfType<DynamicLocalizatorInitializer>(true).size(), 0u);
    auto& second = Label("Second");
    EXPECT_EQ(Fill(second, Params("play")), "Play");
    EXPECT_EQ(Scenes().FindObjectsOfType<DynamicLocalizatorInitializer>().size(), 1u);
    // One load per holder: the one switched off and the one that replaced it.
    EXPECT_EQ(m_Loads, 2);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LocalizationTest, TheHolderLoadsForTheLocaleSelectedWhenItLoads) {
    LoadTable();
    OpenScene("Shop");
    Localization::SelectLocale("es");  // no label listens yet
    auto& label = Label("Price");
    // The first scene loaded the English table. Showing "Jugar" means that the new holder asked
    // for the locale selected now instead of reusing the older table.
    EXPECT_EQ(Fill(label, Params("play")), "Jugar");
}

TEST_F(LocalizationTest, RegisteringATextUnderASecondKeyMovesIt) {
    GameObject& object = GameObject::Create("Caption");
    auto& text = object.AddComponent<engine::Text>();
    auto& sibling = object.AddComponent<engine::Text>();
    m_Localizator->Localize("play", &text);
    // Repeating the same registration must not add the text twice.
    m_Localizator->Localize("play", &text);
    EXPECT_EQ(m_Localizator->TextsOf("play").size(), 1u);
    // A text belongs to one key at a time, so registering it here takes it off the list for
    // "play". Otherwise a translation would write it twice and the last key would win.
    m_Localizator->Localize("greeting", &text);
    EXPECT_TRUE(m_Localizator->TextsOf("play").empty());
    ASSERT_EQ(m_Localizator->TextsOf("greeting").size(), 1u);
    // Another widget of the same object takes its place.
    m_Localizator->Localize("play", &sibling);
    EXPECT_TRUE(m_Localizator->TextsOf("greeting").empty());
    EXPECT_EQ(m_Localizator->TextsOf("play"), (std::vector<engine::Text*>{&sibling}));
    m_Localizator->Localize("play", nullptr);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(LocalizationTest, TranslationFillsTextsAndDropdownsAndKeepsHiddenTextsHidden) {
    auto& shown = GameObject::Create("Shown").AddComponent<engine::Text>();
    auto& hidden = GameObject::Create("Hidden").AddComponent<engine::Text>();
    // Hidden before it is registered. Translation must fill it in, so that it is right when shown
    // later, but must not enable it.
    hidden.SetEnabled(false);
    m_Localizator->Localize("play", &shown);
    m_Localizator->Localize("greeting", &hidden);

    auto& dropdown = GameObject::Create("Modes").AddComponent<engine::Dropdown>();
    dropdown.AddOptions(std::vector<std::string>{"a", "b", "c", "d"});
    // Selects the second option, so the case can check that replacing option texts keeps the
    // selection and updates the visible caption.
    dropdown.SetValueWithoutNotify(1);
    zk::DropdownLocalizationSettings settings;
    settings.m_Dropdown = &dropdown;
    // Each entry maps an option's position to a table entry. Position 0 becomes "Play" by key and
    // position 1 "English only" by id. Position 2 has no setting, so "c" stays, and "d" stays at
    // position 3 because its id finds nothing.
    settings.m_Values = {
        {0, engine::TableEntryReference::ByKey("play")},
        {1, engine::TableEntryReference::ById(*Localization::KeyId("UI", "only_en"))},
        {1, engine::TableEntryReference::ByKey("greeting")},  // not the first for its position: unused
        {3, engine::TableEntryReference::ById(424242)},       // no such id: the option keeps its text
    };
    m_Localizator->m_Dropdowns.push_back(settings);

    LoadTable();  // the table notice re-translates
    EXPECT_EQ(shown.GetText(), "Play");
    EXPECT_EQ(hidden.GetText(), "Hello {player}, {player}!");
    EXPECT_FALSE(hidden.Enabled());
    EXPECT_TRUE(shown.Enabled());
    std::vector<std::string> options;
    for (const auto& o : dropdown.Options()) options.push_back(o.text);
    EXPECT_EQ(options, (std::vector<std::string>{"Play", "English only", "c", "d"}));
    EXPECT_EQ(dropdown.Value(), 1);
    EXPECT_EQ(dropdown.ShownText(), "English only");
}

TEST_F(LocalizationTest, ADestroyedLabelStopsFollowing) {
    auto& label = Label("Gone");
    Fill(label, Params("play"));
    std::size_t before = DynamicLocalizator::OnLocaleChange.Count();
    engine::Destroy(&label.GetGameObject());
    Frames(1);
    // The label must drop its subscription when destroyed. A remaining one would be called by the
    // locale change below on an object that is gone.
    EXPECT_EQ(DynamicLocalizator::OnLocaleChange.Count(), before - 1);
    Localization::SelectLocale("es");
    Frames(10);
    EXPECT_TRUE(Errors().empty());
}

// Language choice.

class LanguageTest : public LocalizationTest {
protected:
    static std::string Stored() { return engine::Preferences::GetString(zk::kLanguagePreference, "<none>"); }
    static std::string Selected() {
        auto locale = Localization::SelectedLocale();
        return locale ? locale->code : "<none>";
    }
};

TEST_F(LanguageTest, TheSetterAppliesTheStoredLanguageOrTheFallback) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        const char* selected;
    };
    auto& setter = GameObject::Create("Setter").AddComponent<zk::LanguageSetterService>();
    // The fallback differs from the locale selected before each round, so ending in "es" proves
    // that the fallback was applied and ending in "en" that the stored code was.
    setter.m_FallbackLocale = {"es", "Español"};
    for (Case c : {Case{"en", "en"}, Case{nullptr, "es"}, Case{"fr", "es"}, Case{"", "es"}}) {
        Localization::SelectLocale("en");
        if (c.stored)
            engine::Preferences::SetString(zk::kLanguagePreference, c.stored);
        else
            engine::Preferences::DeleteKey(zk::kLanguagePreference);
        setter.Execute();
        EXPECT_EQ(Selected(), c.selected) << (c.stored ? c.stored : "nothing");
        // Falling back doesn't write the preference: a stored "fr" remains, though "es" is
        // selected.
        EXPECT_EQ(Stored(), c.stored ? c.stored : "<none>") << "the stored code is left as it is";
    }
}

TEST_F(LanguageTest, TheStoredLanguageReachesTheLabels) {
    auto& label = Label("Play");
    EXPECT_EQ(Fill(label, Params("play")), "Play");
    engine::Preferences::SetString(zk::kLanguagePreference, "es");
    auto& setter = GameObject::Create("Setter").AddComponent<zk::LanguageSetterService>();
    // The fallback is the locale already in use, so the change to Spanish can just come from the
    // stored code.
    setter.m_FallbackLocale = {"en", "English"};
    setter.Execute();
    ASSERT_TRUE(Until([&] { return m_Changes == 1; }, 30));
    EXPECT_EQ(Shown(label), "Jugar");
}

// The pointers don't own anything; the objects belong to the scene. flags and checks run in
// parallel: checks[i] is the mark of flags[i], in the order the locales were given.
struct FirstRunScreen {
    zk::SelectLanguageInitialService* service = nullptr;
    std::vector<zk::LanguageFlagController*> flags;
    std::vector<GameObject*> checks;
};

FirstRunScreen BuildFirstRun(const std::vector<engine::Locale>& locales, const engine::Locale& fallback) {
    FirstRunScreen screen;
    GameObject& root = GameObject::Create("Languages");
    root.SetActive(false);  // wired before the service is created, as a scene file would be
    for (const auto& locale : locales) {
        GameObject& flagObject = GameObject::Create("Flag " + locale.code, &root);
        auto& flag = flagObject.AddComponent<zk::LanguageFlagController>();
        GameObject& check = GameObject::Create("Check", &flagObject);
        flag.m_Locale = locale;
        flag.m_IconCheck = &check;
        screen.flags.push_back(&flag);
        screen.checks.push_back(&check);
    }
    auto& service = root.AddComponent<zk::SelectLanguageInitialService>();
    // The flags and the fallback must be set before the root is activated, because the service
    // picks, marks and stores a language as it starts.
    for (auto* flag : screen.flags) service.m_Flags.emplace_back(flag);
    service.m_FallbackLocale = fallback;
    screen.service = &service;
    // Starts the service within this call, so cases can check selection, preference and marks on
    // return without stepping a frame.
    root.SetActive(true);
    return screen;
}

TEST_F(LanguageTest, FirstRunChecksTheSelectedLanguageAndStoresItAtOnce) {
    // SetUp has selected English; resetting and adding the locales again leaves none selected,
    // which is the condition for the fallback to be taken.
    Localization::Reset();
    Localization::AddLocale({"en", "English"});
    Localization::AddLocale({"es", "Español"});
    // Nothing selected: the fallback is taken, checked and stored before anything is touched.
    FirstRunScreen screen = BuildFirstRun({{"en", "English"}, {"es", "Español"}}, {"es", "Español"});
    EXPECT_EQ(Selected(), "es");
    EXPECT_EQ(Stored(), "es");
    EXPECT_FALSE(screen.checks[0]->ActiveSelf());
    EXPECT_TRUE(screen.checks[1]->ActiveSelf());

    // Choosing a flag moves the mark, stores the code and selects the locale together, so the
    // three can't drift apart.
    screen.service->SelectLanguage(screen.flags[0]);
    EXPECT_TRUE(screen.checks[0]->ActiveSelf());
    EXPECT_FALSE(screen.checks[1]->ActiveSelf());
    EXPECT_EQ(Stored(), "en");
    EXPECT_EQ(Selected(), "en");
}

// The fallback is Spanish but English is already selected, and the selection wins. It is stored as
// well, although the user hasn't chosen anything.
TEST_F(LanguageTest, FirstRunWithASelectedLocaleChecksIt) {
    FirstRunScreen screen = BuildFirstRun({{"en", "English"}, {"es", "Español"}}, {"es", "Español"});
    EXPECT_EQ(Selected(), "en");
    EXPECT_EQ(Stored(), "en");
    EXPECT_TRUE(screen.checks[0]->ActiveSelf());
    EXPECT_FALSE(screen.checks[1]->ActiveSelf());
}

// The screen offers a French flag, but no French locale was added. That flag and a null one are
// each refused with an error before mark, preference or selection change.
TEST_F(LanguageTest, AFlagOfAnUnavailableLanguageIsRefused) {
    FirstRunScreen screen = BuildFirstRun({{"en", "English"}, {"fr", "Français"}}, {"en", "English"});
    screen.service->SelectLanguage(screen.flags[1]);
    screen.service->SelectLanguage(nullptr);
    EXPECT_TRUE(screen.checks[0]->ActiveSelf()) << "nothing changed";
    EXPECT_FALSE(screen.checks[1]->ActiveSelf());
    EXPECT_EQ(Stored(), "en");
    EXPECT_EQ(Selected(), "en");
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(LanguageTest, TheLanguageScreenWithAndWithoutItsBackButton) {
    struct Case {
        bool canBack;
        bool backShown;
        const char* sceneAfter;
    };
    // The controller moves on to this scene by name, so it is registered, with nothing in it,
    // before a round can load it.
    Scenes().RegisterScene(zk::LanguageController::kNextScene, [](engine::Scene&) {});
    for (Case c : {Case{true, true, "Lobby"}, Case{false, false, "Auth"}}) {
        OpenScene("Lobby");
        // Set before the screen becomes active, since the controller reads it on activation to
        // show or hide the back button.
        zk::LanguageController::CanBack = c.canBack;
        GameObject& screen = GameObject::Create("Language");
        // Kept inactive while the back button and the scene loader are wired, so that the
        // controller finds both when it starts.
        screen.SetActive(false);
        GameObject& back = GameObject::Create("Back", &screen);
        auto& controller = screen.AddComponent<zk::LanguageController>();
        controller.m_Back = &back;
        controller.m_SceneLoader = &screen.AddComponent<zk::SceneLoader>();
        screen.SetActive(true);
        EXPECT_EQ(back.ActiveSelf(), c.backShown);

        controller.SelectLanguage({"es", "Español"});
        EXPECT_EQ(Stored(), "es");
        EXPECT_EQ(Selected(), "es");
        // A scene change needs frames to take effect. With CanBack true the Lobby stays; with
        // false the choice leads on to "Auth".
        Frames(2);
        EXPECT_EQ(Scenes().GetActiveScene()->Name(), c.sceneAfter) << c.canBack;
        // Puts preference and locale back, so the second round has to store and select Spanish
        // again rather than find it left over.
        engine::Preferences::DeleteKey(zk::kLanguagePreference);
        Localization::SelectLocale("en");
    }
    // CanBack is static and isn't reset by the fixture, so later cases depend on it being set back
    // here.
    zk::LanguageController::CanBack = true;
}

TEST_F(LanguageTest, TheLanguageScreenAppliesTheStoredCodeAndRefusesUnknownLocales) {
    auto& controller = GameObject::Create("Language").AddComponent<zk::LanguageController>();
    controller.SetLanguage();  // nothing stored: nothing happens
    EXPECT_EQ(Selected(), "en");
    engine::Preferences::SetString(zk::kLanguagePreference, "es");
    controller.SetLanguage();
    EXPECT_EQ(Selected(), "es");
    // "de" is no available locale: the selection stays Spanish and no error is logged, as the
    // single error counted at the end comes from the refused choice below.
    engine::Preferences::SetString(zk::kLanguagePreference, "de");
    controller.SetLanguage();
    EXPECT_EQ(Selected(), "es");

    // With CanBack false an accepted choice would leave the Lobby, so staying there shows that the
    // refusal also stops the scene change.
    zk::LanguageController::CanBack = false;
    controller.SelectLanguage({"fr", "Français"});
    Frames(2);
    EXPECT_EQ(Stored(), "de") << "an unknown locale is not stored";
    EXPECT_EQ(Scenes().GetActiveScene()->Name(), "Lobby") << "and the screen stays";
    zk::LanguageController::CanBack = true;
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(LanguageTest, ThePlainSelectionStoresTheLanguage) {
    auto& service = GameObject::Create("Select").AddComponent<zk::SelectLanguageService>();
    service.SelectLanguage({"es", "Español"});
    EXPECT_EQ(Stored(), "es");
    EXPECT_EQ(Selected(), "es");
    // A refused locale must leave the earlier choice intact in both places, preference and
    // selection, and log one error.
    service.SelectLanguage({"xx", "Nowhere"});
    EXPECT_EQ(Stored(), "es");
    EXPECT_EQ(Selected(), "es");
    EXPECT_EQ(Errors().size(), 1u);
}

// The game's own tables.

TEST_F(LocalizationTest, TheGameTablesHaveEveryKeyInBothLanguages) {
    // Removes the small test tables, so that what is checked below comes from the registration
    // alone.
    Localization::Reset();
    content::RegisterLocalization();
    content::RegisterLocalization();  // again: replaces, nothing doubles
    EXPECT_EQ(Localization::AvailableLocales().size(), 2u);
    EXPECT_TRUE(Errors().empty());
    for (const char* code : {"en", "es"}) {
        engine::Task<engine::StringTablePtr> task = Localization::GetTableAsync("UI", code);
        ASSERT_TRUE(Until([&] { return task.IsCompleted(); }, 5));
        ASSERT_TRUE(task.Result()) << code;
        // An equal count together with the lookup of each key below means that a table has neither
        // gaps nor extra entries.
        EXPECT_EQ(task.Result()->Count(), content::UiTexts().size()) << code;
        for (const content::UiText& text : content::UiTexts()) {
            const engine::StringTableEntry* entry = task.Result()->GetEntry(text.key);
            // Stops the case here, because the next line reads through the pointer.
            ASSERT_TRUE(entry) << code << " " << text.key;
            EXPECT_FALSE(entry->value.empty()) << code << " " << text.key;
        }
    }
    Localization::SelectLocale(content::SpanishLocale());
    auto& label = Label("Notice");
    EXPECT_EQ(Fill(label, Params("lucky_box", "x2 ")), "x2 Caja de la Suerte");
    // An unknown key made of punctuation is shown unchanged, just like any other key without an
    // entry.
    EXPECT_EQ(Fill(Label("Unknown"), Params("????")), "????");
}

}  // namespace
