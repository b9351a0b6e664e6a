/*
 * Checks asynchronous loading of templates, plain values, sprites and scenes, along with
 * initialisation, download accounting and shutdown. The fixture fills a small catalogue and hands
 * it to the static Addressables state, so a test starts from known keys, labels, guids and sizes.
 * A typical test requests an operation, steps engine frames until its handle is done, then reads
 * the status, result, error text or log. Failures and delays are set through Script() before the
 * call they should affect. Because the clock moves only when a test steps it, frame counts and
 * byte counts can be compared exactly.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetsFixture.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"

namespace {

using engine::Addressables;
using engine::AssetCatalogue;
using engine::AssetReference;
using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::Sprite;
using engine::TemplateAsset;

// A plain value asset. Its place in the unnamed namespace is part of an expected error text below,
// "(anonymous namespace)::Tuning", so moving or renaming it changes that message.
struct Tuning {
    int rounds = 0;
    std::string name;
};

// Supplies the shared catalogue. Its sizes and labels are the basis of the download figures:
// "default" covers 1000 + 500 bytes, "maps" covers 4000, and "scenes" has no declared size.
class AddressablesTest : public assetstest::AssetsFixture {
protected:
    void SetUp() override {
        // The base must run first: it starts the engine and resets the asset system, and the
        // catalogue is installed on top of that clean state.
        AssetsFixture::SetUp();
        AssetCatalogue catalogue;
        // The builder receives the root object and adds a child to it, which lets a test tell from
        // "Lid" that the builder really ran for an instance.
        catalogue.AddTemplate("Props/Crate", [](engine::GameObject& root) {
            engine::GameObject::Create("Lid", &root).AddComponent<engine::Text>("lid");
        }, {.labels = {"default"}, .size = 1000, .guid = "0f1e2d3c"});
        catalogue.AddAsset<Tuning>("Tuning/Duel", Tuning{3, "duel"}, {.labels = {"default"}, .size = 500});
        // The atlas maps sprite names to sprite ids. It carries the "default" label but gives no
        // size, so it adds nothing to that label's 1500 bytes.
        catalogue.AddSpriteAtlas("Atlas/Heroes", {{"SX_00", "heroes/sx_00"}, {"SX_01", "heroes/sx_01"}},
                                 {.labels = {"default"}, .guid = "a7a7a7a7"});
        catalogue.AddScene("Arena", [](engine::Scene& scene) { scene.CreateGameObject("Ground"); }, {.labels = {"maps"}, .size = 4000});
        // This scene leaves its size out on purpose for the sums: "scenes" is a known label whose
        // download size is 0, unlike an unknown label, which fails.
        catalogue.AddScene("Lobby", [](engine::Scene& scene) { scene.CreateGameObject("Menu"); }, {.labels = {"scenes"}});
        Addressables::SetCatalogue(std::move(catalogue));
    }
};

// ---- loads by key and by reference ----

TEST_F(AddressablesTest, ATemplateLoadsByKeyOnALaterFrameAndInstantiates) {
    EmptyScene();
    auto handle = Addressables::LoadAssetAsync<TemplateAsset>("Props/Crate");
    EXPECT_TRUE(handle.IsValid());
    EXPECT_FALSE(handle.IsDone());  // never inside the call
    // None is the status of a running operation, so a caller must not read it as success or
    // failure.
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::None);
    ASSERT_TRUE(Await(handle));
    ASSERT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
    ASSERT_NE(handle.Result(), nullptr);
    EXPECT_EQ(handle.Result()->Key(), "Props/Crate");
    EXPECT_EQ(handle.PercentComplete(), 1.0f);
    EXPECT_EQ(handle.OperationException(), nullptr);

    engine::GameObject* copy = handle.Result()->Instantiate();
    ASSERT_NE(copy, nullptr);
    // The instance is named after the last part of the key: "Props/Crate" gives "Crate".
    EXPECT_EQ(copy->Name(), "Crate");
    EXPECT_NE(copy->GetTransform().Find("Lid"), nullptr);
    EXPECT_TRUE(copy->ActiveSelf());
}

TEST_F(AddressablesTest, EveryLoadGivesItsOwnObjectAndAnInactiveTemplateGivesInactiveCopies) {
    EmptyScene();
    auto first = Addressables::LoadAssetAsync<TemplateAsset>("Props/Crate");
    auto second = Addressables::LoadAssetAsync<TemplateAsset>("Props/Crate");
    auto value = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    // Awaiting one handle steps the whole engine, so the other loads advance during the same
    // frames.
    ASSERT_TRUE(Await(first) && Await(second) && Await(value));
    EXPECT_NE(first.Result(), second.Result());
    // The counter goes up per call, not per distinct key: two crates and one tuning make 3.
    EXPECT_EQ(Addressables::LoadsStarted(), 3u);

    // Deactivating one loaded template must not reach the other, although both came from the same
    // key. That holds only while loads do not share an object.
    first.Result()->SetActive(false);
    EXPECT_FALSE(first.Result()->Instantiate()->ActiveSelf());
    EXPECT_TRUE(second.Result()->Instantiate()->ActiveSelf());

    ASSERT_NE(value.Result(), nullptr);
    EXPECT_EQ(value.Result()->rounds, 3);
    value.Result()->rounds = 99;  // a copy: the catalogue's value stays
    auto again = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    ASSERT_TRUE(Await(again));
    EXPECT_EQ(again.Result()->rounds, 3);
}

TEST_F(AddressablesTest, ReferencesResolveByGuidOrKeyAndSpritesByAtlasAndName) {
    struct Case {
        AssetReference reference;
        std::string expectedSpriteId;  // "" for the template case
    };
    auto crate = Addressables::LoadAssetAsync<TemplateAsset>(engine::AssetReferenceGameObject("0f1e2d3c"));
    auto byKey = Addressables::LoadAssetAsync<TemplateAsset>(AssetReference("Props/Crate"));
    // Covers both ways to name an atlas, by guid and by key, each paired with a sprite name.
    const std::vector<Case> sprites = {
        {engine::AssetReferenceAtlasedSprite("a7a7a7a7", "SX_01"), "heroes/sx_01"},
        {AssetReference("Atlas/Heroes", "SX_00"), "heroes/sx_00"},
    };
    std::vector<AsyncOperationHandle<std::shared_ptr<Sprite>>> handles;
    for (const auto& c : sprites) handles.push_back(Addressables::LoadAssetAsync<Sprite>(c.reference));
    // A plain string can name a sprite too: the atlas key followed by the sprite name in square
    // brackets.
    auto byKeySyntax = Addressables::LoadAssetAsync<Sprite>("Atlas/Heroes[SX_01]");
    // A fixed step instead of Await: two frames must be enough for all five loads requested above.
    Frames(2);

    ASSERT_EQ(crate.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(crate.Result()->Key(), "Props/Crate");
    ASSERT_EQ(byKey.Status(), AsyncOperationStatus::Succeeded);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        // An assertion comes first because Result() is dereferenced on the next line, and a failed
        // load gives a null result.
        ASSERT_EQ(handles[i].Status(), AsyncOperationStatus::Succeeded) << handles[i].Error();
        EXPECT_EQ(handles[i].Result()->id, sprites[i].expectedSpriteId);
    }
    ASSERT_EQ(byKeySyntax.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(byKeySyntax.Result()->id, "heroes/sx_01");
}

TEST_F(AddressablesTest, ReferencesCompareByValueAndTellWhetherTheyNameAnything) {
    EXPECT_FALSE(AssetReference().RuntimeKeyIsValid());
    // A key of nothing but white space counts as no key.
    EXPECT_FALSE(AssetReference(" ").RuntimeKeyIsValid());
    // Brackets are refused inside the key itself because they mark the sprite part, as
    // RuntimeKey() shows two lines down with "a7[SX_00]".
    EXPECT_FALSE(AssetReference("a[b]").RuntimeKeyIsValid());
    EXPECT_TRUE(AssetReference("0f1e2d3c").RuntimeKeyIsValid());
    EXPECT_EQ(AssetReference("a7", "SX_00").RuntimeKey(), "a7[SX_00]");
    EXPECT_EQ(AssetReference("x"), AssetReference("x"));
    // The sprite name takes part in equality, so two sprites of one atlas stay distinct.
    EXPECT_NE(AssetReference("x"), AssetReference("x", "s"));
    // Use as a std::map key needs a strict ordering as well as equality.
    std::map<AssetReference, int> map{{AssetReference("x"), 1}, {AssetReference("y"), 2}};
    EXPECT_EQ(map.at(AssetReference("y")), 2);
}

// ---- notices and the awaitable form ----

engine::Task<void> AwaitTuning(AsyncOperationHandle<std::shared_ptr<Tuning>> handle, std::shared_ptr<std::string> out) {
    // The handle and the output string are parameters taken by value, so the coroutine keeps them
    // alive while it is suspended, whatever the caller does with its own copies.
    try {
        // Resumes with the loaded value, or throws the operation's stored exception right here,
        // which is why the co_await stands inside the try block.
        std::shared_ptr<Tuning> tuning = co_await handle.Task();
        *out = "got " + tuning->name;
    } catch (const engine::InvalidKeyException& e) {
        *out = std::string("invalid key ") + e.Key();
    }
}

TEST_F(AddressablesTest, TheTaskFormGivesTheResultOrTheOperationsException) {
    auto good = std::make_shared<std::string>();
    auto bad = std::make_shared<std::string>();
    engine::Task<void> a = AwaitTuning(Addressables::LoadAssetAsync<Tuning>("Tuning/Duel"), good);
    engine::Task<void> b = AwaitTuning(Addressables::LoadAssetAsync<Tuning>("Tuning/Nope"), bad);
    // Both coroutines must finish, the failing one too: its exception is caught inside the
    // coroutine and turned into text.
    ASSERT_TRUE(Until([&] { return a.IsCompleted() && b.IsCompleted(); }));
    EXPECT_EQ(*good, "got duel");
    EXPECT_EQ(*bad, "invalid key Tuning/Nope");
    // An empty handle's task is faulted, not a crash.
    AsyncOperationHandle<std::shared_ptr<Tuning>> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(empty.Task().IsFaulted());
    EXPECT_EQ(empty.Result(), nullptr);
}

TEST_F(AddressablesTest, TheCompletionNoticeRunsOnceAndAtOnceWhenSubscribedLate) {
    auto handle = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    int early = 0;
    int late = 0;
    // Subscribed while the load is still running, so this callback has to wait for completion. It
    // also checks that the handle it receives already reports done.
    handle.OnCompleted([&early](const auto& h) {
        EXPECT_TRUE(h.IsDone());
        ++early;
    });
    ASSERT_TRUE(Await(handle));
    // Two more frames after completion would expose a notice that is raised again on later
    // updates.
    Frames(2);
    EXPECT_EQ(early, 1);
    // On a finished handle the callback runs inside the call itself. The returned 0 goes with
    // that: no subscription is left that could be removed later.
    EXPECT_EQ(handle.OnCompleted([&late](const auto&) { ++late; }), 0u);
    EXPECT_EQ(late, 1);
}

// ---- failures ----

TEST_F(AddressablesTest, BadKeysFailTheirHandleWithAClearErrorLine) {
    struct Case {
        std::string key;
        std::string fragment;
    };
    // Four ways to ask wrongly for a template: an unknown key, a key of another value type, a
    // scene key, and a sprite key. The last one reports the wrong type even though the atlas has
    // no SX_99, so the missing name does not show up in that message.
    const std::vector<Case> cases = {
        {"Props/Missing", "no asset is registered under the key 'Props/Missing'"},
        {"Tuning/Duel", "'Tuning/Duel' is a (anonymous namespace)::Tuning, not a engine::TemplateAsset"},
        {"Arena", "'Arena' is a scene; load it with LoadSceneAsync"},
        {"Atlas/Heroes[SX_99]", "'Atlas/Heroes[SX_99]' is a sprite, not a engine::TemplateAsset"},
    };
    std::vector<AsyncOperationHandle<std::shared_ptr<TemplateAsset>>> handles;
    for (const auto& c : cases) handles.push_back(Addressables::LoadAssetAsync<TemplateAsset>(c.key));
    // The same key requested with the right type gets past the type check and fails on the sprite
    // name instead.
    auto sprite = Addressables::LoadAssetAsync<Sprite>("Atlas/Heroes[SX_99]");
    auto invalidReference = Addressables::LoadAssetAsync<Sprite>(AssetReference(""));
    Frames(2);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Adds the key to failure messages, since the assertions in this loop are otherwise
        // identical for all cases.
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(handles[i].Status(), AsyncOperationStatus::Failed);
        EXPECT_EQ(handles[i].Result(), nullptr);
        // A failed handle carries both a null result and an exception, so callers can use either
        // the polling or the throwing style.
        EXPECT_NE(handles[i].OperationException(), nullptr);
        EXPECT_TRUE(Logged(cases[i].fragment));
    }
    EXPECT_EQ(sprite.Status(), AsyncOperationStatus::Failed);
    EXPECT_TRUE(Logged("the atlas 'Atlas/Heroes' has no sprite named 'SX_99'"));
    EXPECT_EQ(invalidReference.Status(), AsyncOperationStatus::Failed);
    EXPECT_TRUE(Logged("is not valid"));
    // Everything else still works.
    auto fine = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    ASSERT_TRUE(Await(fine));
    EXPECT_EQ(fine.Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(AddressablesTest, AScriptedMissingContentFailsLoadsAsARemoteFailure) {
    // The key is valid and registered. The scripted text takes the place of a network error, which
    // makes the load fail as a remote problem and not as a bad key.
    Script().FailLoadsOf("Props/Crate", "Cannot connect to destination host");
    auto handle = Addressables::LoadAssetAsync<TemplateAsset>("Props/Crate");
    ASSERT_TRUE(Await(handle));
    // Must be an assertion: std::rethrow_exception needs a non-null pointer, and a handle that
    // succeeded holds a null one.
    ASSERT_EQ(handle.Status(), AsyncOperationStatus::Failed);
    try {
        std::rethrow_exception(handle.OperationException());
    } catch (const engine::RemoteProviderException& e) {
        EXPECT_EQ(e.RequestResult().error, "Cannot connect to destination host");
        EXPECT_TRUE(e.RequestResult().ShouldRetryDownloadError());
    }
    EXPECT_TRUE(Logged("[assets] LoadAssetAsync('Props/Crate') failed: cannot download 'Props/Crate'"));
}

TEST_F(AddressablesTest, LoadDelaysCountFramesAndSecondsOfTheEnginesClock) {
    // The pair is frames, then seconds. With {3, 0} the load is pending after two frames and done
    // after the third.
    Script().loadDelay = {3, 0};
    auto byFrames = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    Frames(2);
    EXPECT_FALSE(byFrames.IsDone());
    Frames(1);
    EXPECT_TRUE(byFrames.IsDone());

    // Now only time counts: after 0.45 s the 0.5 s delay is still running, and after a total of
    // 0.55 s it has passed.
    Script().loadDelay = {0, 0.5};
    auto bySeconds = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    Seconds(0.45f);
    EXPECT_FALSE(bySeconds.IsDone());
    Seconds(0.1f);
    EXPECT_TRUE(bySeconds.IsDone());
}

// ---- initialisation ----

TEST_F(AddressablesTest, InitialisationSucceedsOnceAndLaterCallsAreAlreadyDone) {
    auto first = Addressables::InitializeAsync();
    // A second call during a running initialisation joins it, so awaiting the first handle is
    // enough to finish both.
    auto joined = Addressables::InitializeAsync();
    EXPECT_FALSE(first.IsDone());
    ASSERT_TRUE(Await(first));
    EXPECT_TRUE(joined.IsDone());
    EXPECT_TRUE(Addressables::IsInitialized());
    auto later = Addressables::InitializeAsync();
    // No frame is stepped between the call and this check: once initialised, the handle is
    // returned already done.
    EXPECT_TRUE(later.IsDone());
    EXPECT_EQ(later.Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(AddressablesTest, AFailedInitialisationFailsItsLoadsUntilAnotherAttemptSucceeds) {
    // The script applies to one attempt. The retry further down succeeds without anything being
    // reset here.
    Script().FailInitialization("catalogue unreachable");
    auto init = Addressables::InitializeAsync();
    // Requested while the initialisation is pending, so it shares that outcome and fails although
    // its key is valid.
    auto load = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    ASSERT_TRUE(Await(init));
    ASSERT_TRUE(Await(load));
    EXPECT_EQ(init.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(init.Error(), "the asset system failed to initialise: catalogue unreachable");
    EXPECT_EQ(load.Status(), AsyncOperationStatus::Failed);
    EXPECT_TRUE(Logged("the asset system failed to initialise (catalogue unreachable)"));
    EXPECT_FALSE(Addressables::IsInitialized());

    // The failure is not permanent, but recovery goes through a new attempt. Loads made after it
    // succeeds work normally.
    auto retry = Addressables::InitializeAsync();
    ASSERT_TRUE(Await(retry));
    EXPECT_EQ(retry.Status(), AsyncOperationStatus::Succeeded);
    auto after = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    ASSERT_TRUE(Await(after));
    EXPECT_EQ(after.Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(AddressablesTest, ALoadBeforeInitialisationStartsItAndWaitsForIt) {
    // Initialisation is held back for four frames, so after three the load cannot have finished.
    // No explicit InitializeAsync call is made; the load triggers it.
    Script().initDelay = {4, 0};
    auto load = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    Frames(3);
    EXPECT_FALSE(load.IsDone());
    ASSERT_TRUE(Await(load));
    EXPECT_EQ(load.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_TRUE(Addressables::IsInitialized());
}

// ---- download sizes and downloads ----

TEST_F(AddressablesTest, DownloadSizesSumWhatIsNotOnTheDeviceYet) {
    struct Case {
        std::string label;
        std::int64_t bytes;
    };
    // "default" is 1000 for the crate plus 500 for the tuning, and the atlas adds none. The last
    // case passes a key instead of a label and gets the size of that one entry.
    const std::vector<Case> cases = {{"default", 1500}, {"maps", 4000}, {"scenes", 0}, {"Props/Crate", 1000}};
    for (const auto& c : cases) {
        auto size = Addressables::GetDownloadSizeAsync(c.label);
        ASSERT_TRUE(Await(size));
        EXPECT_EQ(size.Result(), c.bytes) << c.label;
    }
    // Marks the 500-byte entry as present, so the next query for "default" falls from 1500 to
    // 1000.
    Addressables::SetDownloaded("Tuning/Duel", true);
    auto size = Addressables::GetDownloadSizeAsync("default");
    ASSERT_TRUE(Await(size));
    EXPECT_EQ(size.Result(), 1000);

    auto unknown = Addressables::GetDownloadSizeAsync("nothing");
    ASSERT_TRUE(Await(unknown));
    EXPECT_EQ(unknown.Status(), AsyncOperationStatus::Failed);
    EXPECT_TRUE(Logged("no label or key named 'nothing' is in the catalogue"));

    // Makes exactly one size query fail. The scripted reason ends up behind a prefix that names
    // the label.
    Script().FailNextSizeQueries(1, "timed out");
    auto failing = Addressables::GetDownloadSizeAsync("default");
    ASSERT_TRUE(Await(failing));
    EXPECT_EQ(failing.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(failing.Error(), "cannot get the download size of 'default': timed out");
}

TEST_F(AddressablesTest, ADownloadCountsItsBytesFrameByFrame) {
    // Initialise beforehand, so that the frames counted below belong to the download alone.
    Addressables::InitializeAsync();
    Frames(1);
    Script().downloadBytesPerFrame = 400;
    auto download = Addressables::DownloadDependenciesAsync("default");
    std::vector<std::int64_t> seen;
    // The bound of 20 steps keeps a download that never finishes from hanging the test.
    while (!download.IsDone() && seen.size() < 20) {
        Frames(1);
        seen.push_back(download.GetDownloadStatus().DownloadedBytes);
        // The total is known from the first step and stays fixed while the byte count rises.
        EXPECT_EQ(download.GetDownloadStatus().TotalBytes, 1500);
    }
    // The first frame lists what is missing; then 400 bytes a frame.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 400, 800, 1200, 1500}));
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_FLOAT_EQ(download.GetDownloadStatus().Percent(), 1.0f);
    EXPECT_TRUE(Addressables::IsDownloaded("Props/Crate"));
    EXPECT_TRUE(Addressables::IsDownloaded("Tuning/Duel"));

    // A label already on the device finishes at its first step, counting no bytes.
    auto again = Addressables::DownloadDependenciesAsync("default");
    Frames(1);
    EXPECT_TRUE(again.IsDone());
    EXPECT_EQ(again.GetDownloadStatus().TotalBytes, 0);
    auto size = Addressables::GetDownloadSizeAsync("default");
    ASSERT_TRUE(Await(size));
    EXPECT_EQ(size.Result(), 0);
}

TEST_F(AddressablesTest, ADownloadAtBytesPerSecondFollowsTheVirtualClock) {
    Script().downloadBytesPerSecond = 1000;  // "maps": 4000 bytes, 4 s
    auto download = Addressables::DownloadDependenciesAsync("maps");
    Seconds(2.0f);
    // Two seconds at 1000 bytes a second is about 2000 bytes. The tolerance of 40 allows for the
    // clock advancing in whole frames.
    EXPECT_NEAR(static_cast<double>(download.GetDownloadStatus().DownloadedBytes), 2000.0, 40.0);
    EXPECT_NEAR(download.PercentComplete(), 0.5, 0.01);
    // Brings the total to 4.1 s, just beyond the 4 s that the 4000 bytes need.
    Seconds(2.1f);
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(AddressablesTest, DownloadFailuresCarryTheRequestResultAndItsRetryVerdict) {
    struct Case {
        std::string error;
        bool retryable;
    };
    // An empty or unlisted error counts as worth retrying, while certain request errors are final.
    // The lower-case entry with a trailing space shows that case and that space do not matter.
    const std::vector<Case> cases = {
        {"", true},
        {"Cannot connect to destination host", true},
        {"Request timeout", true},
        {"Malformed URL", false},
        {"malformed url ", false},
        {"Request aborted", false},
        {"Unsupported Protocol", false},
        {"SSL CA certificate error", false},
        {"Header name contains invalid characters", false},
    };
    for (const auto& c : cases) {
        const engine::RemoteProviderResult result{.error = c.error};
        EXPECT_EQ(result.ShouldRetryDownloadError(), c.retryable) << c.error;
    }

    // The failure hits the first entry still to be fetched, so the log line names both that key
    // and the label that was requested.
    Script().FailNextDownloads(1, {.error = "Malformed URL", .responseCode = 400});
    auto download = Addressables::DownloadDependenciesAsync("default");
    ASSERT_TRUE(Await(download));
    ASSERT_EQ(download.Status(), AsyncOperationStatus::Failed);
    try {
        std::rethrow_exception(download.OperationException());
    } catch (const engine::RemoteProviderException& e) {
        EXPECT_EQ(e.RequestResult().error, "Malformed URL");
        EXPECT_EQ(e.RequestResult().responseCode, 400);
        EXPECT_FALSE(e.RequestResult().ShouldRetryDownloadError());
    }
    EXPECT_TRUE(Logged("cannot download 'Props/Crate' of 'default': Malformed URL (response code 400)"));

    // A failure of kind Other is reported without request details and must not surface as a
    // RemoteProviderException, or callers would read a retry verdict from it.
    Script().FailNextDownloads(1, {.kind = engine::DownloadFailure::Kind::Other, .error = "disk full"});
    auto other = Addressables::DownloadDependenciesAsync("default");
    ASSERT_TRUE(Await(other));
    ASSERT_EQ(other.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(other.Error(), "the download of 'default' failed: disk full");
    // Handlers are tried in order, so a remote exception lands in the first one and fails the test
    // before the general handler can accept it.
    try {
        std::rethrow_exception(other.OperationException());
    } catch (const engine::RemoteProviderException&) {
        ADD_FAILURE() << "an other failure is not a remote one";
    } catch (const engine::AssetException&) {
    }

    // The script is used up: the next download goes through.
    auto retry = Addressables::DownloadDependenciesAsync("default");
    ASSERT_TRUE(Await(retry));
    EXPECT_EQ(retry.Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(AddressablesTest, KeysCompletedBeforeAFailureStayOnTheDeviceAndFailuresCanTargetALabel) {
    // At 250 bytes a frame the crate is complete after four frames, with 1000 bytes, and the
    // failure at 1200 falls 200 bytes into the tuning.
    Script().downloadBytesPerFrame = 250;
    // Only "default" fails, after the crate's 1000 bytes.
    Script().FailNextDownloads(1, {.error = "Cannot resolve destination host", .afterBytes = 1200, .label = "default"});
    // Started before the failing download, and the scripted failure still passes it by because its
    // label differs.
    auto maps = Addressables::DownloadDependenciesAsync("maps");
    auto download = Addressables::DownloadDependenciesAsync("default");
    ASSERT_TRUE(Await(download));
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
    // The status keeps the bytes counted up to the failure, including the 200 of the unfinished
    // entry.
    EXPECT_EQ(download.GetDownloadStatus().DownloadedBytes, 1200);
    EXPECT_TRUE(Addressables::IsDownloaded("Props/Crate"));
    EXPECT_FALSE(Addressables::IsDownloaded("Tuning/Duel"));
    ASSERT_TRUE(Await(maps));
    EXPECT_EQ(maps.Status(), AsyncOperationStatus::Succeeded);

    auto rest = Addressables::GetDownloadSizeAsync("default");
    ASSERT_TRUE(Await(rest));
    // The 200 partial bytes earn no credit: the tuning is still wanted in full, so 500 remain.
    EXPECT_EQ(rest.Result(), 500);
}

TEST_F(AddressablesTest, AnAutoReleasedDownloadStopsBeingValidOnceDoneButItsTaskKeepsTheOutcome) {
    // The second argument asks for release on completion.
    auto download = Addressables::DownloadDependenciesAsync("default", true);
    // Taken before the download ends, while the handle is still valid; the task then keeps the
    // outcome on its own.
    engine::Task<bool> task = download.Task();
    EXPECT_TRUE(download.IsValid());
    ASSERT_TRUE(Await(download));
    EXPECT_FALSE(download.IsValid());
    // Losing validity does not wipe the status, so code that waited on the handle can still read
    // how it ended.
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded);
    ASSERT_TRUE(Until([&task] { return task.IsCompleted(); }));
    EXPECT_TRUE(task.Result());

    auto kept = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    ASSERT_TRUE(Await(kept));
    EXPECT_TRUE(kept.IsValid());
    // Without automatic release the handle stays valid until it is released by hand.
    Addressables::Release(kept);
    EXPECT_FALSE(kept.IsValid());
}

// ---- addressable scenes ----

TEST_F(AddressablesTest, AnAddressableSceneLoadsSingleOrAdditiveThroughTheSceneManager) {
    EmptyScene();
    auto lobby = Addressables::LoadSceneAsync("Lobby");
    // The result can be read while the load is running; it is an instance without a scene, not an
    // error.
    EXPECT_EQ(lobby.Result().GetScene(), nullptr);
    ASSERT_TRUE(Await(lobby));
    ASSERT_EQ(lobby.Status(), AsyncOperationStatus::Succeeded);
    engine::Scene* scene = lobby.Result().GetScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->Name(), "Lobby");
    EXPECT_EQ(Scenes().SceneCount(), 1);  // "Test" replaced
    EXPECT_EQ(Scenes().GetActiveScene(), scene);
    EXPECT_NE(engine::GameObject::Find("Menu"), nullptr);

    auto arena = Addressables::LoadSceneAsync("Arena", engine::LoadSceneMode::Additive);
    ASSERT_TRUE(Await(arena));
    ASSERT_EQ(arena.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(Scenes().SceneCount(), 2);
    // An additive load adds the scene but leaves the active one as it was.
    EXPECT_EQ(Scenes().GetActiveScene()->Name(), "Lobby");
    // Loading the scene also brought its content onto the device, with no separate download call.
    EXPECT_TRUE(Addressables::IsDownloaded("Arena"));

    auto unload = Addressables::UnloadSceneAsync(arena);
    ASSERT_TRUE(Await(unload));
    EXPECT_EQ(unload.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(Scenes().SceneCount(), 1);
    // The old handle no longer leads to the scene after unloading, so it cannot return a dangling
    // pointer.
    EXPECT_EQ(arena.Result().GetScene(), nullptr);
}

TEST_F(AddressablesTest, ASceneLoadedWithoutActivationWaitsUntilActivated) {
    EmptyScene();
    // The last two arguments turn activation off and set the priority to 100, which is read back
    // from the operation below.
    auto arena = Addressables::LoadSceneAsync("Arena", engine::LoadSceneMode::Additive, false, 100);
    ASSERT_TRUE(Await(arena));
    // With activation off, success means ready to activate: the handle is done although the scene
    // does not exist for the scene manager yet.
    ASSERT_EQ(arena.Status(), AsyncOperationStatus::Succeeded);
    engine::SceneInstance instance = arena.Result();
    EXPECT_FALSE(instance.IsActivated());
    EXPECT_EQ(instance.GetScene(), nullptr);
    EXPECT_EQ(instance.Operation()->priority, 100);
    Frames(5);
    EXPECT_EQ(Scenes().GetSceneByName("Arena"), nullptr);
    // Progress rests at 0.9 until activation; the remainder belongs to that step.
    EXPECT_FLOAT_EQ(instance.Operation()->Progress(), 0.9f);

    // Unloading a scene that is not active yet is refused, not a crash.
    auto early = Addressables::UnloadSceneAsync(instance);
    ASSERT_TRUE(Await(early));
    EXPECT_EQ(early.Status(), AsyncOperationStatus::Failed);

    auto activation = instance.ActivateAsync();
    ASSERT_TRUE(Until([&activation] { return activation->IsDone(); }));
    EXPECT_FALSE(activation->Failed());
    // The instance copied before activation now reports the scene, so it needs no refresh from the
    // handle.
    ASSERT_NE(instance.GetScene(), nullptr);
    EXPECT_EQ(instance.GetScene()->Name(), "Arena");
    EXPECT_EQ(Scenes().SceneCount(), 2);
}

TEST_F(AddressablesTest, BadSceneKeysFailTheirHandleAndLeaveTheScenesAlone) {
    EmptyScene();
    auto unknown = Addressables::LoadSceneAsync("Nowhere");
    auto notAScene = Addressables::LoadSceneAsync("Props/Crate");
    ASSERT_TRUE(Await(unknown) && Await(notAScene));
    EXPECT_EQ(unknown.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(notAScene.Status(), AsyncOperationStatus::Failed);
    EXPECT_TRUE(Logged("no scene is registered under the key 'Nowhere'"));
    EXPECT_TRUE(Logged("'Props/Crate' is a engine::TemplateAsset, not a scene"));
    EXPECT_EQ(Scenes().GetActiveScene()->Name(), "Test");

    // A default-made instance refers to no scene, and unloading it yields a failed handle.
    auto empty = Addressables::UnloadSceneAsync(engine::SceneInstance());
    ASSERT_TRUE(Await(empty));
    EXPECT_EQ(empty.Status(), AsyncOperationStatus::Failed);
    // Activating an empty instance still returns an operation object, so the result can be
    // dereferenced and reports failure.
    EXPECT_EQ(engine::SceneInstance().ActivateAsync()->Failed(), true);
}

TEST_F(AddressablesTest, ASceneThatFailsToBuildFailsItsHandle) {
    AssetCatalogue catalogue;
    // Replaces the fixture's catalogue with a single scene whose builder throws, to show that the
    // exception turns into a failed handle and does not escape the frame loop.
    catalogue.AddScene("Broken", [](engine::Scene&) { throw std::runtime_error("no ground"); });
    Addressables::SetCatalogue(std::move(catalogue));
    EmptyScene();
    auto broken = Addressables::LoadSceneAsync("Broken", engine::LoadSceneMode::Additive);
    ASSERT_TRUE(Await(broken));
    EXPECT_EQ(broken.Status(), AsyncOperationStatus::Failed);
    EXPECT_TRUE(Logged("the scene 'Broken' did not load"));
    // The scene that failed to build is not left behind; the count covers just the one that was
    // open before.
    EXPECT_EQ(Scenes().SceneCount(), 1);
}

// ---- the catalogue itself ----

TEST_F(AddressablesTest, TheCatalogueRefusesBadEntriesAndKeepsTheFirst) {
    AssetCatalogue catalogue;
    EXPECT_TRUE(catalogue.AddAsset<int>("A", 1, {.labels = {"x"}}));
    // The refusals come one by one: a repeated key, an empty key, a key with brackets, which would
    // clash with sprite syntax, and further down a guid already taken.
    EXPECT_FALSE(catalogue.AddAsset<int>("A", 2));
    EXPECT_FALSE(catalogue.AddAsset<int>("", 3));
    EXPECT_FALSE(catalogue.AddAsset<int>("B[1]", 4));
    EXPECT_TRUE(catalogue.AddAsset<int>("C", 5, {.labels = {"x", "y"}, .size = 10, .guid = "g1"}));
    EXPECT_FALSE(catalogue.AddAsset<int>("D", 6, {.guid = "g1"}));
    EXPECT_EQ(catalogue.Size(), 2u);
    // "x" is on two entries but is listed once.
    EXPECT_EQ(catalogue.Labels(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(catalogue.EntriesOf("x").size(), 2u);
    EXPECT_EQ(catalogue.FindByGuid("g1")->key, "C");
    // One error line per refused entry, four in all.
    EXPECT_EQ(Errors().size(), 4u);
    Addressables::SetCatalogue(std::move(catalogue));
    auto a = Addressables::LoadAssetAsync<int>("A");
    ASSERT_TRUE(Await(a));
    // Loading confirms that the refused second value, 2, did not overwrite the first.
    EXPECT_EQ(*a.Result(), 1);
}

// ---- engine shutdown ----

struct Flag {
    // Shares the caller's bool, which outlives this object and shows when the holder was
    // destroyed.
    explicit Flag(std::shared_ptr<bool> d) : destroyed(std::move(d)) {}
    // Moving empties the source pointer, so the destructor of a moved-from temporary leaves the
    // bool alone and only the final holder sets it.
    Flag(Flag&& other) noexcept : destroyed(std::move(other.destroyed)) {}
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;
    Flag& operator=(Flag&&) = delete;
    std::shared_ptr<bool> destroyed;
    ~Flag() {
        if (destroyed) *destroyed = true;
    }
};

// The flag is a parameter and so lives in the coroutine frame. Its destructor therefore marks the
// moment the suspended frame is freed.
engine::Task<void> AwaitForever(AsyncOperationHandle<std::shared_ptr<Tuning>> handle, Flag flag) {
    std::shared_ptr<Tuning> tuning = co_await handle.Task();
    (void)tuning;
    (void)flag;
}

TEST_F(AddressablesTest, OperationsInFlightAtShutdownReleaseTheirWaitersWithoutLeaking) {
    // A delay of 1000 frames keeps the load pending for the whole test.
    Script().loadDelay = {1000, 0};
    auto destroyed = std::make_shared<bool>(false);
    {
        engine::Task<void> waiting = AwaitForever(Addressables::LoadAssetAsync<Tuning>("Tuning/Duel"), Flag(destroyed));
        Frames(2);
        EXPECT_FALSE(waiting.IsCompleted());
    }
    EXPECT_EQ(Addressables::OperationsInFlight(), 1u);
    // The task object left its scope just above, yet the coroutine is still suspended and alive:
    // the pending operation keeps its waiter.
    EXPECT_FALSE(*destroyed);
    EngineFixture::TearDown();  // the engine goes: the load is abandoned and its waiter freed
    EXPECT_TRUE(*destroyed);
    EXPECT_EQ(Addressables::OperationsInFlight(), 0u);
    // Starts an engine again, so that the fixture's own TearDown finds one to take down.
    EngineFixture::SetUp();
}

TEST_F(AddressablesTest, WithoutAnEngineOperationsFailAtOnce) {
    EngineFixture::TearDown();
    auto load = Addressables::LoadAssetAsync<Tuning>("Tuning/Duel");
    auto size = Addressables::GetDownloadSizeAsync("default");
    // No frames are stepped: without an engine nothing could advance the operation, so it is
    // failed before the call returns.
    EXPECT_EQ(load.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(load.Error(), "no engine is running");
    EXPECT_EQ(size.Status(), AsyncOperationStatus::Failed);
    EngineFixture::SetUp();
}

}  // namespace
