// The process-wide template caches: single instance, first value wins, loads by key, reference and routine,
// built-in resources and materials.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "assets/AssetsFixture.hpp"
#include "engine/GameObject.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"
#include "engine/Task.hpp"
#include "engine/assets/AssetExceptions.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/ResourcesCache.hpp"
#include "framework/SpriteHttpCache.hpp"

namespace {

using engine::Addressables;
using engine::AssetReference;
using engine::Resources;
using engine::TemplateAsset;
using zk::AddressablesCache;
using zk::ResourcesCache;
using TemplatePtr = std::shared_ptr<TemplateAsset>;

// A plain struct is enough as a resource: the registry takes values of different types, and the
// shader text lets a test recognise the one it stored.
struct Material {
    std::string shader;
};
// No resource of this type is registered; it is only asked for, to provoke a type mismatch.
struct Mesh {};

// Fixture with one addressable template, one built-in template and one built-in material. The
// templates build nothing, as the tests look at which pointer is returned and how many loads were
// started, not at the objects made from it.
class CacheTest : public assetstest::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        engine::AssetCatalogue catalogue;
        // One entry that can be reached in two ways, by its key and by its guid, which the
        // reference test relies on.
        catalogue.AddTemplate("SmartCharacter/S0/S0_01", [](engine::GameObject&) {}, {.guid = "c0ffee01"});
        Addressables::SetCatalogue(std::move(catalogue));
        Resources::RegisterTemplate("Drops/Medkit", [](engine::GameObject&) {});
        Resources::Register<Material>("Materials/Storm", Material{"storm"});
    }

    // A scene with the cache component on its own object, which leaves for the persistent scene.
    // Empty when the component has been destroyed meanwhile.
    template <typename T>
    engine::Ref<T> CacheRefInScene(const std::string& sceneName) {
        // A Ref turns empty when its component is destroyed, so the caller can safely ask whether
        // a surplus cache has removed itself. A plain reference would dangle in that case.
        engine::Ref<T> made;
        LoadScene(sceneName,
                  [&made](engine::Scene& scene) { made = &scene.CreateGameObject("Caches").AddComponent<T>(); });
        return made;
    }
    template <typename T>
    T& CacheInScene(const std::string& sceneName) {
        engine::Ref<T> made = CacheRefInScene<T>(sceneName);
        if (!made) throw std::runtime_error("the cache did not survive its scene's load");
        // The reference stays usable after later scene loads because the cache has moved to the
        // persistent scene.
        return *made;
    }

    // Each call makes a new object, so two templates with the same key can still be told apart by
    // pointer.
    static TemplatePtr Template(const std::string& key) {
        return std::make_shared<TemplateAsset>(key, [](engine::GameObject&) {});
    }
};

// ---- single instance ----

template <typename T>
class CacheInstanceTest : public CacheTest {};
using CacheTypes = ::testing::Types<AddressablesCache, ResourcesCache, zk::SpriteHttpCache>;
// Runs the instance test once for each of the three cache types, so all of them must keep the same
// rule.
TYPED_TEST_SUITE(CacheInstanceTest, CacheTypes);

TYPED_TEST(CacheInstanceTest, TheFirstCacheSurvivesSceneChangesAndALaterOneDestroysItself) {
    // The fixture's base depends on the type parameter, so its members are found only through
    // this->, and the template keyword is needed before the explicit argument.
    auto& first = this->template CacheInScene<TypeParam>("Boot");
    // The entry serves as a mark: finding it again at the end shows that the first cache kept its
    // contents and was not replaced by an empty one.
    first.cache.emplace("kept", nullptr);
    EXPECT_EQ(TypeParam::Instance(), &first);
    EXPECT_TRUE(first.GetGameObject().GetScene()->IsPersistent());

    // Takes the Ref form because this cache is expected to vanish; CacheInScene would throw.
    engine::Ref<TypeParam> second = this->template CacheRefInScene<TypeParam>("Auth");
    this->Frames(1);
    EXPECT_FALSE(second);
    ASSERT_NE(TypeParam::Instance(), nullptr);
    // The second cache must not clear or take over the instance on its way out.
    EXPECT_EQ(TypeParam::Instance(), &first);
    EXPECT_EQ(first.cache.size(), 1u);
    EXPECT_EQ(first.cache.count("kept"), 1u);
}

// ---- addressable templates ----

TEST_F(CacheTest, AddKeepsTheFirstValueAndLoadSyncNeverLoads) {
    auto& cache = CacheInScene<AddressablesCache>("Boot");
    TemplatePtr first = Template("A");
    cache.Add("SmartCharacter/S0/S0_01", first);
    // The second Add is ignored without an error, so holders of the first template and later
    // callers share the same one.
    cache.Add("SmartCharacter/S0/S0_01", Template("B"));
    EXPECT_TRUE(cache.Contains("SmartCharacter/S0/S0_01"));
    EXPECT_EQ(cache.LoadSync("SmartCharacter/S0/S0_01"), first);

    EXPECT_EQ(cache.LoadSync("SmartCharacter/S1/S1_01"), nullptr);
    // A miss in LoadSync answers null and leaves no entry, so a later real load of that key is
    // still possible.
    EXPECT_FALSE(cache.Contains("SmartCharacter/S1/S1_01"));
    EXPECT_EQ(Addressables::LoadsStarted(), 0u);
}

TEST_F(CacheTest, ACachedKeyCompletesAtOnceWithoutALoadEvenWhenItsEntryIsEmpty) {
    auto& cache = CacheInScene<AddressablesCache>("Boot");
    TemplatePtr stored = Template("A");
    cache.Add("Full", stored);
    // An entry may hold null. Whether a key is cached depends on the key being there, not on its
    // value.
    cache.Add("Empty", nullptr);

    auto full = cache.LoadTask("Full");
    auto empty = cache.LoadTask("Empty");
    ASSERT_TRUE(full.IsCompletedSuccessfully());
    // The null comes back as a normal result within the call; treating it as a miss would start a
    // load for a key the catalogue does not know.
    ASSERT_TRUE(empty.IsCompletedSuccessfully());
    EXPECT_EQ(full.Result(), stored);
    EXPECT_EQ(empty.Result(), nullptr);
    EXPECT_EQ(Addressables::LoadsStarted(), 0u);
}

TEST_F(CacheTest, ALoadFillsTheCacheAndLaterCallsTakeTheCachedTemplate) {
    auto& cache = CacheInScene<AddressablesCache>("Boot");
    auto task = cache.LoadTask("SmartCharacter/S0/S0_01");
    // On a miss the task cannot be complete yet; the load needs the engine to be stepped.
    EXPECT_FALSE(task.IsCompleted());
    ASSERT_TRUE(Until([&] { return task.IsCompleted(); }));
    TemplatePtr loaded = task.Result();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Key(), "SmartCharacter/S0/S0_01");
    EXPECT_EQ(cache.LoadSync("SmartCharacter/S0/S0_01"), loaded);

    auto again = cache.LoadTask("SmartCharacter/S0/S0_01");
    ASSERT_TRUE(again.IsCompletedSuccessfully());
    EXPECT_EQ(again.Result(), loaded);
    // Three requests for the key, two by task and one by LoadSync, cost a single load.
    EXPECT_EQ(Addressables::LoadsStarted(), 1u);
}

TEST_F(CacheTest, OverlappingLoadsOfOneKeyEachGetTheirOwnResultAndTheFirstFinishedStays) {
    auto& cache = CacheInScene<AddressablesCache>("Boot");
    auto first = cache.LoadTask("SmartCharacter/S0/S0_01");
    // The first load has not finished and so has stored nothing yet; this call misses as well and
    // starts its own.
    auto second = cache.LoadTask("SmartCharacter/S0/S0_01");
    ASSERT_TRUE(Until([&] { return first.IsCompleted() && second.IsCompleted(); }));
    EXPECT_EQ(Addressables::LoadsStarted(), 2u);
    ASSERT_NE(first.Result(), nullptr);
    ASSERT_NE(second.Result(), nullptr);
    EXPECT_NE(first.Result(), second.Result());
    // The later result does not replace the stored one. The second caller therefore holds a
    // template that differs from the cached one, so pointers from overlapping loads should not be
    // compared.
    EXPECT_EQ(cache.LoadSync("SmartCharacter/S0/S0_01"), first.Result());
}

TEST_F(CacheTest, AFailedLoadFaultsTheTaskAndStoresNothingSoTheNextCallLoadsAgain) {
    auto& cache = CacheInScene<AddressablesCache>("Boot");
    Script().FailLoadsOf("SmartCharacter/S0/S0_01", "Cannot connect to destination host");
    auto failed = cache.LoadTask("SmartCharacter/S0/S0_01");
    ASSERT_TRUE(Until([&] { return failed.IsCompleted(); }));
    EXPECT_TRUE(failed.IsFaulted());
    // Reading the result of a faulted task throws the load's exception again.
    EXPECT_THROW(failed.Result(), engine::AssetException);
    // A null entry here would count as cached and turn one failed connection into a lasting miss.
    EXPECT_FALSE(cache.Contains("SmartCharacter/S0/S0_01"));

    Script().FailLoadsOf("SmartCharacter/S0/S0_01", "");
    auto retried = cache.LoadTask("SmartCharacter/S0/S0_01");
    ASSERT_TRUE(Until([&] { return retried.IsCompleted(); }));
    EXPECT_NE(retried.Result(), nullptr);
    // The failed attempt counts as a started load too, so the retry makes 2.
    EXPECT_EQ(Addressables::LoadsStarted(), 2u);
}

TEST_F(CacheTest, ReferenceLoadsAreCachedByReferenceApartFromKeys) {
    auto& cache = CacheInScene<AddressablesCache>("Boot");
    AssetReference reference("c0ffee01");
    auto task = cache.LoadTaskReference(reference);
    ASSERT_TRUE(Until([&] { return task.IsCompleted(); }));
    ASSERT_NE(task.Result(), nullptr);
    // References have a map of their own; the key map stays empty even though the guid and the key
    // name the same catalogue entry.
    EXPECT_EQ(cache.cacheAssetReference.at(reference), task.Result());
    EXPECT_TRUE(cache.cache.empty());

    // A separate reference object with the same guid finds the entry, so the map compares
    // references by content and not by identity.
    auto again = cache.LoadTaskReference(AssetReference("c0ffee01"));
    ASSERT_TRUE(again.IsCompletedSuccessfully());
    EXPECT_EQ(again.Result(), task.Result());
    EXPECT_EQ(Addressables::LoadsStarted(), 1u);
}

// Runs the routine form of a load on its own behaviour.
class RoutineLoader : public zk::Core {
public:
    // The key and the result are taken by value so that the suspended routine owns them;
    // references to the caller's temporaries would dangle. The cache is a bare pointer and has to
    // outlive the routine.
    static engine::Routine Run(AddressablesCache* cache, std::string key,
                               std::shared_ptr<AddressablesCache::LoadResult> result) {
        co_await cache->Load(key, std::move(result));
    }
};

TEST_F(CacheTest, TheRoutineFormLoadsOnceAFrameStoresItsResultAndGivesTheCachedOneAtOnce) {
    auto& cache = CacheInScene<AddressablesCache>("Boot");
    auto& runner = engine::GameObject::Create("Runner").AddComponent<RoutineLoader>();

    // Shared between the test and the routine. Its done flag is what tells an unfinished load from
    // one that ended with null.
    auto loaded = std::make_shared<AddressablesCache::LoadResult>();
    runner.StartRoutine(RoutineLoader::Run(&cache, "SmartCharacter/S0/S0_01", loaded));
    EXPECT_FALSE(loaded->done);
    ASSERT_TRUE(Until([&] { return loaded->done; }));
    ASSERT_NE(loaded->value, nullptr);
    EXPECT_EQ(cache.LoadSync("SmartCharacter/S0/S0_01"), loaded->value);

    auto cached = std::make_shared<AddressablesCache::LoadResult>();
    runner.StartRoutine(RoutineLoader::Run(&cache, "SmartCharacter/S0/S0_01", cached));
    // Set before StartRoutine returns: a cached key does not cost a frame.
    EXPECT_TRUE(cached->done);
    EXPECT_EQ(cached->value, loaded->value);

    auto missing = std::make_shared<AddressablesCache::LoadResult>();
    runner.StartRoutine(RoutineLoader::Run(&cache, "SmartCharacter/Unknown", missing));
    ASSERT_TRUE(Until([&] { return missing->done; }));
    // An unknown key ends the routine with done set and a null value, so a caller has to check the
    // value.
    EXPECT_EQ(missing->value, nullptr);
    EXPECT_FALSE(cache.Contains("SmartCharacter/Unknown"));
    // One load for the known key and one for the unknown; the cached call in between started none.
    EXPECT_EQ(Addressables::LoadsStarted(), 2u);
}

// ---- built-in resources ----

TEST_F(CacheTest, AResourceLoadsOnceAndAMissingNameIsCachedAsNothing) {
    auto& cache = CacheInScene<ResourcesCache>("Boot");
    TemplatePtr medkit = cache.Load("Drops/Medkit");
    ASSERT_NE(medkit, nullptr);
    EXPECT_EQ(cache.Load("Drops/Medkit"), medkit);

    EXPECT_EQ(cache.Load("Drops/Missing"), nullptr);
    // Unlike a failed addressable load, a missing resource is stored as null, which spares another
    // search for a name that is not there.
    EXPECT_TRUE(cache.Contains("Drops/Missing"));
    EXPECT_EQ(cache.Load("Drops/Missing"), nullptr);
    // Four calls to Load so far, but only the first one for each name reached the resources.
    EXPECT_EQ(Resources::LoadsStarted(), 2u);

    cache.Add("Drops/Medkit", Template("Other"));
    EXPECT_EQ(cache.Load("Drops/Medkit"), medkit);
}

TEST_F(CacheTest, AResourceThatIsNotATemplateIsAnErrorForTheCallerAndIsNotCached) {
    auto& cache = CacheInScene<ResourcesCache>("Boot");
    // The name exists but belongs to a Material, so the caller gets an exception and not the null
    // of a missing name.
    EXPECT_THROW(cache.Load("Materials/Storm"), zk::ResourceNotATemplate);
    EXPECT_FALSE(cache.Contains("Materials/Storm"));
}

TEST_F(CacheTest, MaterialsAreCachedByNameAndTypeAndTheFirstStaysPut) {
    auto& cache = CacheInScene<ResourcesCache>("Boot");
    std::shared_ptr<Material> storm = cache.LoadMaterial<Material>("Materials/Storm");
    ASSERT_NE(storm, nullptr);
    EXPECT_EQ(storm->shader, "storm");
    // As with templates, the later material is dropped and the one already handed out stays.
    cache.AddMaterial("Materials/Storm", std::make_shared<Material>(Material{"other"}));
    EXPECT_EQ(cache.LoadMaterial<Material>("Materials/Storm"), storm);

    EXPECT_EQ(cache.LoadMaterial<Material>("Materials/Missing"), nullptr);
    EXPECT_EQ(cache.LoadMaterial<Material>("Materials/Missing"), nullptr);
    // One load for the storm and one for the missing name, whose null answer was cached by the
    // first of the two calls.
    EXPECT_EQ(Resources::LoadsStarted(), 2u);

    // The name is already cached as a Material. Asking for it as a Mesh is refused with an
    // exception, since returning the stored pointer under another type would be invalid. The cast
    // marks the unused result as intended.
    EXPECT_THROW(static_cast<void>(cache.LoadMaterial<Mesh>("Materials/Storm")), zk::CachedMaterialOfAnotherType);
}

TEST_F(CacheTest, PreloadCachesOnALaterFrameAndAlwaysAnswersTrue) {
    auto& cache = CacheInScene<ResourcesCache>("Boot");
    TemplatePtr kept = Template("Kept");
    cache.Add("Drops/Kept", kept);
    // The four preloads cover a template, a missing name, a resource of another kind and a name
    // already cached.
    auto medkit = cache.Preload("Drops/Medkit");
    auto missing = cache.Preload("Drops/Missing");
    auto material = cache.Preload("Materials/Storm");
    auto present = cache.Preload("Drops/Kept");
    EXPECT_FALSE(medkit.IsCompleted());
    // Nothing is loaded inside the call itself, so code that needs the entry has to wait for the
    // task.
    EXPECT_FALSE(cache.Contains("Drops/Medkit"));

    ASSERT_TRUE(Until([&] {
        return medkit.IsCompleted() && missing.IsCompleted() && material.IsCompleted() && present.IsCompleted();
    }));
    // True means only that the preload has ended; whether there is a template has to be read from
    // the cache.
    EXPECT_TRUE(medkit.Result());
    EXPECT_TRUE(missing.Result());
    EXPECT_TRUE(material.Result());
    EXPECT_TRUE(present.Result());
    // Reads the map directly, because Load would fetch a missing entry itself and hide a preload
    // that stored nothing.
    EXPECT_NE(cache.cache.at("Drops/Medkit"), nullptr);
    EXPECT_TRUE(cache.Contains("Drops/Missing"));
    EXPECT_EQ(cache.cache.at("Drops/Missing"), nullptr);
    EXPECT_EQ(cache.cache.at("Materials/Storm"), nullptr);  // another kind of resource counts as nothing
    // A preload does not replace an entry that is already there, even though this name is not a
    // registered resource.
    EXPECT_EQ(cache.cache.at("Drops/Kept"), kept);
}

}  // namespace
