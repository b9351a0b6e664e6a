/*
 * Checks the static Localization registry: locales, string tables, the selected locale and
 * initialisation. The registry is shared by the whole process, so the fixture clears it before and
 * after each test and registers the same two locales and one table name in between. Table requests
 * return tasks that are still pending when handed out; the tests pass them to Load, which waits
 * for the end and gives back the table, or null after a failure. Refused input is observed through
 * the engine's error lines, which the tests count exactly, so an additional error line from the
 * registry breaks them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/localization/Localization.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::Localization;
using engine::StringTablePtr;

// Gives each test "UI" in English and Spanish. The Spanish table lists its keys in another order
// and has one key more, which is what lets the tests tell ids shared by key from ids handed out by
// position.
class LocalizationLayerTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Clears what an earlier test in the same process may have left; the base set-up comes
        // first, and TearDown undoes both in the reverse order.
        Localization::Reset();
        Localization::AddLocale({"en", "English"});
        Localization::AddLocale({"es", "Español"});
        Localization::AddTable("UI", "en", {{"play", "Play"}, {"quit", "Quit"}});
        Localization::AddTable("UI", "es", {{"quit", "Salir"}, {"play", "Jugar"}, {"only_es", "Solo"}});
    }
    void TearDown() override {
        Localization::Reset();
        EngineFixture::TearDown();
    }

    // Runs a table request to its end.
    StringTablePtr Load(engine::Task<StringTablePtr> task) {
        // The task must be fresh: one that has already completed fails here, so callers cannot
        // wait on it beforehand. EXPECT is used because ASSERT needs a function returning void.
        EXPECT_FALSE(task.IsCompleted()) << "a table request completes on a later frame";
        EXPECT_TRUE(Until([&] { return task.IsCompleted(); }, 5));
        return task.Result();
    }
};

TEST_F(LocalizationLayerTest, LocalesAreFoundByCodeAndReplacedBySameCode) {
    ASSERT_TRUE(Localization::GetLocale("es"));
    EXPECT_EQ(Localization::GetLocale("es")->name, "Español");
    EXPECT_FALSE(Localization::GetLocale("fr"));
    // Adding a code that exists overwrites the name and leaves the count at 2.
    Localization::AddLocale({"es", "Spanish"});
    ASSERT_EQ(Localization::AvailableLocales().size(), 2u);
    EXPECT_EQ(Localization::GetLocale("es")->name, "Spanish");
    // An empty code is refused with one error line, the only one of this test.
    Localization::AddLocale({"", "Nameless"});
    EXPECT_EQ(Localization::AvailableLocales().size(), 2u);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(LocalizationLayerTest, SelectionRaisesOneNoticePerChangeAndRefusesUnknownCodes) {
    std::vector<std::string> notices;
    // The listener writes to a local vector, so it has to be removed by its token before the
    // vector goes out of scope.
    auto token = Localization::OnSelectedLocaleChanged.Add([&](const engine::Locale& l) { notices.push_back(l.code); });
    EXPECT_FALSE(Localization::SelectedLocale());
    EXPECT_TRUE(Localization::SelectLocale("en"));
    EXPECT_TRUE(Localization::SelectLocale(engine::Locale{"en", "whatever name"}));  // same code: no change
    EXPECT_TRUE(Localization::SelectLocale("es"));
    EXPECT_FALSE(Localization::SelectLocale("fr"));
    // Five calls, two notices: the repeated "en" succeeds silently, and "fr" is refused without
    // touching the selection.
    EXPECT_EQ(notices, (std::vector<std::string>{"en", "es"}));
    EXPECT_EQ(Localization::SelectedLocale()->code, "es");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("'fr'"), std::string::npos);
    Localization::OnSelectedLocaleChanged.Remove(token);
}

TEST_F(LocalizationLayerTest, EntriesByKeyAndIdShareIdsAcrossLocales) {
    StringTablePtr en = Load(Localization::GetTableAsync("UI", "en"));
    StringTablePtr es = Load(Localization::GetTableAsync("UI", "es"));
    // Stops the test here if either table is null, since the lines below dereference both.
    ASSERT_TRUE(en && es);
    EXPECT_EQ(en->LocaleCode(), "en");
    EXPECT_EQ(en->TableName(), "UI");
    auto playId = Localization::KeyId("UI", "play");
    ASSERT_TRUE(playId);
    ASSERT_TRUE(en->GetEntry("play"));
    EXPECT_EQ(en->GetEntry("play")->value, "Play");
    EXPECT_EQ(en->GetEntry(*playId)->value, "Play");
    EXPECT_EQ(es->GetEntry(*playId)->value, "Jugar");  // es listed its keys in another order
    // "quit" is second in English and first in Spanish, yet both give the same id, because ids
    // belong to the table name and key, not to a position.
    EXPECT_EQ(es->GetEntry("quit")->id, en->GetEntry("quit")->id);
    EXPECT_EQ(*en->SharedData().KeyOf(*playId), "play");
    // A key of one locale only: known to the table name, missing from the other locale.
    EXPECT_TRUE(Localization::KeyId("UI", "only_es"));
    EXPECT_EQ(en->GetEntry("only_es"), nullptr);
    EXPECT_EQ(en->GetEntry("never"), nullptr);
    EXPECT_EQ(en->GetEntry(engine::TableKeyId{999}), nullptr);
    EXPECT_FALSE(Localization::KeyId("Other", "play"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LocalizationLayerTest, RequestTakesTheLocaleSelectedWhenAsked) {
    Localization::SelectLocale("es");
    engine::Task<StringTablePtr> task = Localization::GetTableAsync("UI");
    // Changes the selection while the request is pending. The Spanish table must still arrive, so
    // the locale is fixed at the call and not at completion.
    Localization::SelectLocale("en");
    StringTablePtr table = Load(std::move(task));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->LocaleCode(), "es");
}

TEST_F(LocalizationLayerTest, MissingTableOrNoLocaleCompletesEmptyWithOneErrorEach) {
    struct Case {
        const char* table;
        const char* locale;  // nullptr: the selected locale, none selected
        const char* errorHas;
    };
    for (Case c : {Case{"UI", "fr", "'fr'"}, Case{"Shop", "en", "'Shop'"}, Case{"UI", nullptr, "no locale"}}) {
        // Error lines add up over the three cases (1, 2, 3), so each case compares with the count
        // before its own request.
        std::size_t before = Errors().size();
        engine::Task<StringTablePtr> task =
            c.locale ? Localization::GetTableAsync(c.table, c.locale) : Localization::GetTableAsync(c.table);
        EXPECT_EQ(Load(std::move(task)), nullptr) << c.errorHas;
        // Runs on a little after completion so that a second error line for the same request would
        // be caught by the exact count.
        Frames(3);
        auto errors = Errors();
        ASSERT_EQ(errors.size(), before + 1) << c.errorHas;
        EXPECT_NE(errors.back().find(c.errorHas), std::string::npos) << errors.back();
    }
}

TEST_F(LocalizationLayerTest, TablesRegisteredBeforeTheRequestCompletesAreFound) {
    // Nothing named "Late" exists yet. The lookup happens when the request completes, so a table
    // added in between is found.
    engine::Task<StringTablePtr> task = Localization::GetTableAsync("Late", "en");
    Localization::AddTable("Late", "en", {{"k", "v"}});
    StringTablePtr table = Load(std::move(task));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetEntry("k")->value, "v");
}

TEST_F(LocalizationLayerTest, BadEntriesAreRefusedAndReRegistrationReplaces) {
    Localization::AddTable("UI", "en", {{"play", "Play!"}, {"", "nothing"}, {"play", "Again"}, {"new", "New"}});
    // One error for the empty key and one for the second "play". The good entries are still
    // registered, which is why Count is 2 further down: "play" and "new".
    EXPECT_EQ(Errors().size(), 2u);
    Localization::AddTable("", "en", {{"a", "b"}});
    EXPECT_EQ(Errors().size(), 3u);
    StringTablePtr en = Load(Localization::GetTableAsync("UI", "en"));
    ASSERT_TRUE(en);
    EXPECT_EQ(en->GetEntry("play")->value, "Play!");  // the first text of a repeated key
    EXPECT_EQ(en->GetEntry("quit"), nullptr);         // the new table replaced the old one
    EXPECT_EQ(en->Count(), 2u);
}

TEST_F(LocalizationLayerTest, InitialisationCompletesLaterAndSelectsTheStartupLocaleWhenNoneIs) {
    struct Case {
        const char* startup;
        const char* preselected;
        const char* expected;  // "" for none
    };
    for (Case c : {Case{"es", nullptr, "es"}, Case{"es", "en", "en"}, Case{"fr", nullptr, ""}, Case{"", nullptr, ""}}) {
        // Starts each case from nothing; otherwise the selection and the initialised state of the
        // case before would carry over.
        Localization::Reset();
        Localization::AddLocale({"en", "English"});
        Localization::AddLocale({"es", "Español"});
        Localization::SetStartupLocale(c.startup);
        // A selection made before initialisation wins over the startup locale: with startup "es"
        // and "en" preselected, "en" stays.
        if (c.preselected) Localization::SelectLocale(c.preselected);
        engine::Task<void> init = Localization::InitializeAsync();
        EXPECT_FALSE(init.IsCompleted());
        EXPECT_FALSE(Localization::IsInitialized());
        ASSERT_TRUE(Until([&] { return init.IsCompleted(); }, 5));
        EXPECT_TRUE(Localization::IsInitialized());
        auto selected = Localization::SelectedLocale();
        // An unknown startup code such as "fr" selects nothing but does not keep initialisation
        // from completing.
        EXPECT_EQ(selected ? selected->code : std::string(), c.expected) << c.startup;
        EXPECT_TRUE(Localization::InitializeAsync().IsCompleted()) << "a second call is already done";
    }
}

TEST_F(LocalizationLayerTest, EntryReferencesResolveToKeyNames) {
    auto shared = Localization::GetSharedTableData("UI");
    ASSERT_TRUE(shared);
    auto quitId = *Localization::KeyId("UI", "quit");
    EXPECT_EQ(engine::TableEntryReference::ByKey("play").ResolveKeyName(shared.get()), "play");
    // A reference by key already holds the name and needs no shared data. One by id needs it to
    // find the name, and gives an empty result without it or for an unknown id.
    EXPECT_EQ(engine::TableEntryReference::ByKey("play").ResolveKeyName(nullptr), "play");
    EXPECT_EQ(engine::TableEntryReference::ById(quitId).ResolveKeyName(shared.get()), "quit");
    EXPECT_FALSE(engine::TableEntryReference::ById(quitId).ResolveKeyName(nullptr));
    EXPECT_FALSE(engine::TableEntryReference::ById(12345).ResolveKeyName(shared.get()));
    EXPECT_FALSE(engine::TableEntryReference().ResolveKeyName(shared.get()));
    EXPECT_TRUE(engine::TableEntryReference().IsEmpty());
}

}  // namespace
