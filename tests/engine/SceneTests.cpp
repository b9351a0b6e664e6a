#include <gtest/gtest.h>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Scene;

class Marker : public engine::Behaviour {};

class SceneTest : public testsupport::EngineFixture {
protected:
    void Register(const std::string& name) {
        Scenes().RegisterScene(name, [name](Scene& s) { s.CreateGameObject(name + "Root").AddComponent<Marker>(); });
    }
};

TEST_F(SceneTest, AdditiveLoadAndUnloadRaiseTheirNotices) {
    Register("Main");
    Register("Overlay");
    std::vector<std::string> notices;
    Scenes().SceneLoaded.Add([&](Scene& s, LoadSceneMode m) {
        notices.push_back("loaded " + s.Name() + (m == LoadSceneMode::Additive ? " additive" : " single"));
    });
    Scenes().SceneUnloaded.Add([&](Scene& s) { notices.push_back("unloaded " + s.Name()); });
    Scenes().ActiveSceneChanged.Add([&](Scene*, Scene& next) { notices.push_back("active " + next.Name()); });

    Scenes().LoadScene("Main");
    Frames(1);
    Scenes().LoadScene("Overlay", LoadSceneMode::Additive);
    Frames(1);
    EXPECT_EQ(Scenes().SceneCount(), 2);
    EXPECT_EQ(Scenes().GetActiveScene()->Name(), "Main");
    EXPECT_EQ(Scenes().FindObjectsOfType<Marker>().size(), 2u);

    auto op = Scenes().UnloadSceneAsync("Main");
    EXPECT_FALSE(op->IsDone());
    Frames(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    EXPECT_EQ(notices, (std::vector<std::string>{"active Main", "loaded Main single", "loaded Overlay additive",
                                                 "unloaded Main", "active Overlay"}));
    EXPECT_EQ(Scenes().FindObjectsOfType<Marker>().size(), 1u);
}

TEST_F(SceneTest, AsyncLoadWaitsForItsActivationGate) {
    EmptyScene();
    Register("Map");
    auto op = Scenes().LoadSceneAsync("Map", LoadSceneMode::Additive);
    op->SetAllowSceneActivation(false);
    int completed = 0;
    op->Completed.Add([&](engine::AsyncOperation&) { ++completed; });
    Frames(5);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(Scenes().GetSceneByName("Map"), nullptr);
    op->SetAllowSceneActivation(true);
    Frames(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_NE(Scenes().GetSceneByName("Map"), nullptr);
}

TEST_F(SceneTest, UnknownScenesAndTemplatesFailWithALogLine) {
    EmptyScene();
    EXPECT_FALSE(Scenes().LoadScene("Nowhere"));
    auto op = Scenes().LoadSceneAsync("Nowhere");
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_TRUE(Scenes().UnloadSceneAsync("Nowhere")->Failed());
    EXPECT_EQ(Engine().GetTemplates().Instantiate("Missing/Thing"), nullptr);
    EXPECT_EQ(Errors().size(), 4u);
    EXPECT_TRUE(Logged("Nowhere"));
    EXPECT_TRUE(Logged("Missing/Thing"));
    Frames(1);
    EXPECT_EQ(Scenes().GetActiveScene()->Name(), "Test");
}

TEST_F(SceneTest, TheLastLoadedSceneCannotBeUnloaded) {
    EmptyScene();
    auto op = Scenes().UnloadSceneAsync("Test");
    Frames(1);
    EXPECT_TRUE(op->Failed());
    EXPECT_EQ(Scenes().SceneCount(), 1);
}

TEST_F(SceneTest, ABuilderThatThrowsFailsItsLoadOnly) {
    EmptyScene();
    Scenes().RegisterScene("Broken", [](Scene&) { throw std::runtime_error("bad content"); });
    auto op = Scenes().LoadSceneAsync("Broken", LoadSceneMode::Additive);
    Frames(1);
    EXPECT_TRUE(op->Failed());
    EXPECT_TRUE(Logged("bad content"));
    EXPECT_EQ(Scenes().SceneCount(), 1);
}

TEST_F(SceneTest, FindObjectsOfTypeWithAndWithoutInactive) {
    LoadScene("Main", [](Scene& s) {
        s.CreateGameObject("On").AddComponent<Marker>();
        auto& off = s.CreateGameObject("Off");
        off.AddComponent<Marker>();
        off.SetActive(false);
    });
    EXPECT_EQ(Scenes().FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(Scenes().FindObjectsOfType<Marker>(true).size(), 2u);
}

TEST_F(SceneTest, TemplatesInstantiateFreshCopiesAtAPoseUnderAParent) {
    EmptyScene();
    int built = 0;
    Engine().GetTemplates().Register("Props/Crate", [&built](GameObject& root) {
        ++built;
        GameObject::Create("Lid", &root).AddComponent<Marker>();
    });
    GameObject& parent = GameObject::Create("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    engine::InstantiateOptions options;
    options.position = {1, 2, 3};
    options.parent = &parent;
    GameObject* a = Engine().GetTemplates().Instantiate("Props/Crate", options);
    options.active = false;
    GameObject* b = Engine().GetTemplates().Instantiate("Props/Crate", options);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(built, 2);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Name(), "Crate");
    EXPECT_EQ(a->Parent(), &parent);
    EXPECT_EQ(a->GetTransform().Position(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(a->GetTransform().LocalPosition(), (engine::Vector3{-9, 2, 3}));
    EXPECT_TRUE(a->GetComponentInChildren<Marker>()->IsActiveAndEnabled());
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_FALSE(b->GetComponentInChildren<Marker>(true)->IsActiveAndEnabled());
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPoseAndRefusesCycles) {
    EmptyScene();
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B");
    a.GetTransform().SetPosition({5, 0, 0});
    a.GetTransform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    b.GetTransform().SetPosition({5, 0, 1});
    b.GetTransform().SetParent(&a.GetTransform());
    engine::Vector3 p = b.GetTransform().Position();
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.z, 1, 1e-5);
    EXPECT_EQ(b.Path(), "A/B");
    EXPECT_EQ(GameObject::Find("A/B"), &b);
    a.GetTransform().SetParent(&b.GetTransform());
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_TRUE(Logged("descendant"));
}

}  // namespace
