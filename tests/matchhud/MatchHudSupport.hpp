// What the HUD tests share: a HUD per client in one match, each following that client's own character, and
// the widgets a player reads on it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/hub/CharacterImpactHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/hud/MatchHud.hpp"
#include "matchchars/MatchCharacterSupport.hpp"

namespace hudtest {

using engine::GameObject;
using matchtest::S2C;

// One client's HUD canvas and its relay.
struct ClientHud {
    GameObject* root = nullptr;
    zk::HudCharacterRelay* relay = nullptr;

    [[nodiscard]] GameObject& At(const std::string& path) const {
        engine::Transform* found = root->GetTransform().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found->GetGameObject();
    }
    template <typename T>
    [[nodiscard]] T& Get(const std::string& path) const {
        T* component = At(path).GetComponent<T>();
        EXPECT_NE(component, nullptr) << path;
        return *component;
    }
    [[nodiscard]] std::string TextOf(const std::string& path) const { return Get<engine::Text>(path).GetText(); }
    [[nodiscard]] float SliderOf(const std::string& path) const { return Get<engine::Slider>(path).Value(); }
    // The indicators of a pool that are shown now (their objects active), by their texts where they have one.
    [[nodiscard]] std::vector<GameObject*> Shown(const std::string& monitor) const {
        std::vector<GameObject*> shown;
        for (const auto& child : At(monitor).Children())
            if (child->ActiveSelf()) shown.push_back(child.get());
        return shown;
    }
};

class HudMatchFixture : public matchtest::CharacterMatchFixture {
protected:
    // A HUD following the user's character, as the map scene builds it.
    static ClientHud MakeHud(const std::string& name, const std::string& userId) {
        ClientHud hud;
        hud.root = &GameObject::Create(name);
        hud.root->AddComponent<engine::Canvas>();
        hud.relay = &zk::AddMatchHudMonitors(*hud.root);
        hud.relay->m_UserId = userId;
        return hud;
    }
    void SetUp() override {
        CharacterMatchFixture::SetUp();
        hudA = MakeHud("HudA", a->userId);
        hudB = MakeHud("HudB", b->userId);
        Frame();
    }
    // Until the copy on this client may be hit.
    bool Impactable(matchtest::Player& p, int viewId) {
        return Run([&] { return HubOn(p, viewId)->GetComponent<zk::CharacterImpactHandler>()->IsImpactable(); });
    }
    // The shooter's client sees its weapon hit the victim's critical point.
    static void HitCritical(matchtest::Player& shooterClient, int victim, int shooter) {
        engine::kit::RaiseHitscanImpact(*ViewOn(shooterClient, victim), *ViewOn(shooterClient, shooter),
                                        HubOn(shooterClient, victim)->CriticalPoint()->Position(), {0, 0, 1});
    }
    // One hit, and the server's answer to it (its damage, or the death it caused).
    bool HitAndWait(matchtest::Player& shooterClient, int victim, int shooter) {
        const std::size_t before = a->Count(S2C::PlayerDamaged) + a->Count(S2C::PlayerDied);
        HitCritical(shooterClient, victim, shooter);
        return Run([&] { return a->Count(S2C::PlayerDamaged) + a->Count(S2C::PlayerDied) > before; });
    }

    ClientHud hudA;
    ClientHud hudB;
};

}  // namespace hudtest
