/*
 * Checks how services are looked up in an injector's hand-filled list and how an injector is found
 * among the loaded scenes. Get walks the list in order and gives the first live entry whose class
 * is exactly the one asked for, or null. Require makes the same search but throws when it finds
 * nothing. The tests build services as components on their own objects, then assign the list
 * before asking.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/UnlockCursorService.hpp"
#include "support/EngineFixture.hpp"

namespace {

using zk::DependencyInjector;

// Empty services that differ by type alone, since the type is all the lookup compares. The third
// derives from the first to show that inheritance does not count.
class SignInUseCase : public zk::Service {};
class RegisterUseCase : public zk::Service {};
class GuestSignInUseCase : public SignInUseCase {};

class DependencyInjectorTest : public testsupport::EngineFixture {
protected:
    template <typename T>
    T& AddService(const std::string& name) {
        return engine::GameObject::Create(name).AddComponent<T>();
    }
    DependencyInjector& AddInjector() {
        return engine::GameObject::Create("Injector").AddComponent<DependencyInjector>();
    }
};

TEST_F(DependencyInjectorTest, TheFirstEntryOfTheExactClassIsHandedOut) {
    EmptyScene();
    auto& first = AddService<SignInUseCase>("SignIn1");
    auto& second = AddService<SignInUseCase>("SignIn2");
    auto& other = AddService<RegisterUseCase>("Register");
    auto& injector = AddInjector();
    // The unrelated service comes first, so the search has to step over it. Of the two equal ones,
    // list order decides, and the second can never be reached.
    injector.m_Injections = {&other, &first, &second};
    EXPECT_EQ(injector.Get<SignInUseCase>(), &first);
    EXPECT_EQ(injector.Get<RegisterUseCase>(), &other);
    EXPECT_EQ(&injector.Require<SignInUseCase>(), &first);
}

// The match is on the exact class, not on what a cast would accept. A subclass meant to stand in
// for its base is therefore not found under the base's name.
TEST_F(DependencyInjectorTest, ADerivedClassDoesNotMatchItsBase) {
    EmptyScene();
    auto& guest = AddService<GuestSignInUseCase>("Guest");
    auto& injector = AddInjector();
    injector.m_Injections = {&guest};
    EXPECT_EQ(injector.Get<SignInUseCase>(), nullptr);
    EXPECT_EQ(injector.Get<GuestSignInUseCase>(), &guest);
    // The base of every service matches nothing either.
    EXPECT_EQ(injector.Get<zk::Service>(), nullptr);
}

TEST_F(DependencyInjectorTest, NoMatchIsNothingOrAClearFailure) {
    EmptyScene();
    auto& cursor = AddService<zk::UnlockCursorService>("Cursor");
    auto& injector = AddInjector();
    injector.m_Injections = {&cursor};
    EXPECT_EQ(injector.Get<RegisterUseCase>(), nullptr);
    EXPECT_EQ(injector.Get<zk::UnlockCursorService>(), &cursor);
    try {
        (void)injector.Require<RegisterUseCase>();
        FAIL() << "expected MissingDependency";
    } catch (const zk::MissingDependency& e) {
        // The message must name the class that was asked for, so a wiring mistake can be traced
        // from the error text.
        EXPECT_NE(std::string(e.what()).find("RegisterUseCase"), std::string::npos) << e.what();
    }
}

TEST_F(DependencyInjectorTest, ADestroyedServiceIsPassedOver) {
    EmptyScene();
    auto& gone = AddService<SignInUseCase>("Gone");
    auto& kept = AddService<SignInUseCase>("Kept");
    auto& injector = AddInjector();
    injector.m_Injections = {&gone, &kept};
    // The list is not edited after this, so Get itself has to notice that its first entry is gone
    // and move on to the next.
    engine::Destroy(&gone.GetGameObject());
    Frames(1);
    EXPECT_EQ(injector.Get<SignInUseCase>(), &kept);
}

TEST_F(DependencyInjectorTest, FindFirstActiveLooksThroughTheLoadedScenes) {
    // Asked before any scene is loaded, which must give null just as a scene without an injector
    // does.
    EXPECT_EQ(DependencyInjector::FindFirstActive(), nullptr);
    EmptyScene();
    EXPECT_EQ(DependencyInjector::FindFirstActive(), nullptr);
    auto& off = AddInjector();
    // A disabled injector does not count, though its scene stays loaded and comes first. The
    // result must therefore come from the second scene.
    off.SetEnabled(false);
    LoadScene(
        "Second", [](engine::Scene& scene) { scene.CreateGameObject("Injector").AddComponent<DependencyInjector>(); },
        engine::LoadSceneMode::Additive);
    DependencyInjector* found = DependencyInjector::FindFirstActive();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetGameObject().GetScene()->Name(), "Second");
}

}  // namespace
