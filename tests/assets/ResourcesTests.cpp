/*
 * Checks built-in resources, which load by name without a catalogue or a download. The fixture
 * registers one template and one plain value after the base class has cleared the registry.
 * Synchronous loads return the object or null directly, while asynchronous ones return a request
 * that finishes on the next frame. Errors go to the log and are not thrown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assets/AssetsFixture.hpp"
#include "engine/GameObject.hpp"

namespace {

using engine::Resources;
using engine::TemplateAsset;

// The unnamed namespace shows up in the expected type error below, so the type's name and place
// matter to that text.
struct Material {
    std::string shader;
};

class ResourcesTest : public assetstest::AssetsFixture {
protected:
    void SetUp() override {
        // Runs first because it clears the registry; names registered earlier would be gone.
        AssetsFixture::SetUp();
        Resources::RegisterTemplate("Drops/Medkit", [](engine::GameObject& root) { engine::GameObject::Create("Cross", &root); });
        Resources::Register<Material>("Materials/Storm", Material{"storm"});
    }
};

TEST_F(ResourcesTest, LoadGivesTheResourceAtOnceAndEveryLoadItsOwnObject) {
    EmptyScene();
    auto medkit = Resources::Load<TemplateAsset>("Drops/Medkit");
    ASSERT_NE(medkit, nullptr);
    EXPECT_EQ(medkit->Name(), "Medkit");
    engine::GameObject* copy = medkit->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetTransform().Find("Cross"), nullptr);
    // A second load gives a different object while the first is still held.
    EXPECT_NE(Resources::Load<TemplateAsset>("Drops/Medkit"), medkit);

    auto storm = Resources::Load<Material>("Materials/Storm");
    ASSERT_NE(storm, nullptr);
    EXPECT_EQ(storm->shader, "storm");
    // Two medkit loads and one material make 3.
    EXPECT_EQ(Resources::LoadsStarted(), 3u);
}

TEST_F(ResourcesTest, AMissingNameOrAnotherTypeGivesNothingWithAnErrorLine) {
    EXPECT_EQ(Resources::Load<TemplateAsset>("Drops/Nope"), nullptr);
    EXPECT_TRUE(Logged("[assets] no built-in resource is named 'Drops/Nope'"));
    EXPECT_EQ(Resources::Load<TemplateAsset>("Materials/Storm"), nullptr);
    EXPECT_TRUE(Logged("the built-in resource 'Materials/Storm' is a (anonymous namespace)::Material, not a engine::TemplateAsset"));
    // The failed request for another type leaves the entry usable under its real type.
    EXPECT_NE(Resources::Load<Material>("Materials/Storm"), nullptr);
}

TEST_F(ResourcesTest, LoadAsyncCompletesOnTheNextFrameWithTheResourceOrNothing) {
    auto request = Resources::LoadAsync<Material>("Materials/Storm");
    auto missing = Resources::LoadAsync<Material>("Materials/Nope");
    auto wrongType = Resources::LoadAsync<TemplateAsset>("Materials/Storm");
    int notices = 0;
    // Subscribed before the frame is stepped; the count of 1 below shows a single notice.
    request->Completed.Add([&notices](engine::AsyncOperation&) { ++notices; });
    EXPECT_FALSE(request->IsDone());
    Frames(1);
    ASSERT_TRUE(request->IsDone());
    EXPECT_FALSE(request->Failed());
    ASSERT_NE(request->Asset(), nullptr);
    EXPECT_EQ(request->Asset()->shader, "storm");
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(missing->IsDone());
    EXPECT_FALSE(missing->Failed());  // nothing, not a failure
    EXPECT_EQ(missing->Asset(), nullptr);
    EXPECT_TRUE(wrongType->IsDone());
    // A wrong type ends like a missing name: done, with no asset.
    EXPECT_EQ(wrongType->Asset(), nullptr);
}

TEST_F(ResourcesTest, RegisteringANameAgainReplacesIt) {
    // The fixture already registered this name with "storm", so reading "calm" proves the
    // replacement.
    Resources::Register<Material>("Materials/Storm", Material{"calm"});
    EXPECT_EQ(Resources::Load<Material>("Materials/Storm")->shader, "calm");
    EXPECT_TRUE(Resources::Contains("Materials/Storm"));
    Resources::Clear();
    EXPECT_FALSE(Resources::Contains("Materials/Storm"));
}

}  // namespace
