#pragma once
// What the controls tests share: the match HUD's controls built as a map builds them, over a preferences
// file on disk (reopened to play a restart), a kit character with a gun bound to them as the local player's
// own, fingers put down on a control by its path, and counters of what the character does.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/KitDeclarations.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/Aim.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/RectTransform.hpp"
#include "kit/WeaponTestSupport.hpp"
#include "match/controls/ControlLayout.hpp"
#include "match/controls/FireLayouts.hpp"
#include "match/controls/MatchControls.hpp"
#include "support/EngineFixture.hpp"

namespace controlstest {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
namespace kit = engine::kit;

class ControlsTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Dir = std::filesystem::temp_directory_path() / ("zk-controls-" + std::string(info->test_suite_name()) + "-" +
                                                          info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_Dir);
        Reopen();
        content::DeclareKitStates(kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
    }
    void TearDown() override {
        for (engine::EventToken t : m_Tokens) engine::EventBus::Unregister(t);
        EngineFixture::TearDown();
        engine::EventBus::Clear();
        engine::Preferences::Use(nullptr);
        std::filesystem::remove_all(m_Dir);
    }

    // Closes the preferences file and opens it again, as the next run of the game would.
    void Reopen() { engine::Preferences::Use(engine::PreferenceStore::OpenFile((m_Dir / "prefs.db").string())); }

    // A scene with the event system and the match controls.
    engine::Scene& ControlsScene() {
        return LoadScene("Match", [this](engine::Scene& scene) {
            scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
            m_Controls = zk::AddMatchControls(scene);
        });
    }

    // A kit character with a gun of the animator id, bound to the controls and armed.
    void Hero(int animatorId = 0) {
        m_Hero = weapontest::MakeKitHero("Hero", {0, 0, 0}, [this, animatorId](content::KitCharacterParts& parts) {
            m_Gun = &weapontest::AddGun(parts, "Rifle", weapontest::Definition(1, "Rifle"));
            m_Gun->m_AnimatorItemID = animatorId;
        });
        Floor();
        Binder().Bind(*m_Hero.object);
        weapontest::Arm(m_Hero, *m_Gun);
        m_Tokens.push_back(engine::EventBus::Register(m_Hero.object, kit::events::OnUseAbilityUsedItem,
                                                      [this](kit::UsableItem*) { ++m_Shots; }));
        Frames(2);
    }
    void Floor() {
        GameObject& floor = GameObject::Create("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
    }

    zk::LocalControlsBinder& Binder() {
        return *GameObject::Find("WeaponControls/Layout")->GetComponent<zk::LocalControlsBinder>();
    }
    // The object at "Root/Child/..." (inactive ones too), or nullptr.
    static GameObject* Lookup(const std::string& path) {
        const std::size_t slash = path.find('/');
        GameObject* root = GameObject::Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        engine::Transform* child = root->GetTransform().Find(path.substr(slash + 1));
        return child ? &child->GetGameObject() : nullptr;
    }
    static GameObject& Object(const std::string& path) {
        GameObject* found = Lookup(path);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    static bool Shown(const std::string& path) {
        GameObject* found = Lookup(path);
        return found && found->ActiveInHierarchy();
    }
    // The screen point at the centre of the control.
    static Vector2 Centre(const std::string& path) {
        const auto* rect = Object(path).GetComponent<engine::RectTransform>();
        return engine::RectTransformUtility::ScreenRect(*rect, nullptr).Center();
    }
    static void Down(const std::string& path, int finger = 0) {
        ASSERT_TRUE(engine::InputSystem::Get().TouchDown(finger, Centre(path)).Ok()) << path;
    }
    static void Up(int finger = 0) { ASSERT_TRUE(engine::InputSystem::Get().TouchUp(finger).Ok()); }

    [[nodiscard]] bool Aiming() const { return m_Hero.locomotion->GetAbility<zk::AimAbilityType>()->IsActive(); }
    [[nodiscard]] bool Using() const { return m_Hero.UseAbility().IsActive(); }
    [[nodiscard]] static bool Held(const char* action) { return engine::Input::GetPlayer(0)->GetButton(action); }

    std::filesystem::path m_Dir;
    zk::MatchControls m_Controls;
    weapontest::KitHero m_Hero;
    kit::ShootableWeapon* m_Gun = nullptr;
    int m_Shots = 0;
    std::vector<engine::EventToken> m_Tokens;
};

}  // namespace controlstest
