#pragma once
// A lobby screen against the stateful local backend: a signed-in guest, the scene's services (REST client and
// injector), the lobby's box opener and showcase overlays, and the notifications the player was shown.
#include <optional>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "content/BoxOpenerContent.hpp"
#include "content/ShowcaseContent.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/NotificationBridge.hpp"
#include "support/BackendFixture.hpp"

namespace heroscreen {

struct Notice {
    std::string title;
    std::string message;
};

class ScreenFixture : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        user = SignInGuest();
        services = &scene->CreateGameObject("Services");
        services->AddComponent<zk::APIRequest>();
        injector = &services->AddComponent<zk::DependencyInjector>();
        canvas = &content::parts::Screen(*scene);
        listener =
            zk::NotificationBridge::Instance().Listen([this](const std::string& title, const std::string& message,
                                                             std::optional<bool>, const zk::NotificationActionPtr&) {
                notices.push_back({title, message});
            });
    }

    void TearDown() override {
        zk::NotificationBridge::Instance().Unlisten(listener);
        BackendFixture::TearDown();
    }

    // The lobby's reveal: a box opens first, then the showcase shows what it gave.
    void AddRevealOverlays() {
        content::BuildShowcase(*canvas);
        content::BuildBoxOpener(*canvas, *services, *injector);
    }

    std::size_t Count(const std::string& method, const std::string& path) const {
        std::size_t n = 0;
        for (const localbackend::Request& r : GameRequests()) n += r.method == method && r.path == path ? 1 : 0;
        return n;
    }

    // The named object under `root`, or null.
    static engine::GameObject* Child(engine::GameObject& root, const std::string& path) {
        engine::Transform* found = root.GetTransform().Find(path);
        return found ? &found->GetGameObject() : nullptr;
    }

    engine::Scene* scene = nullptr;
    std::string user;
    engine::GameObject* services = nullptr;
    zk::DependencyInjector* injector = nullptr;
    engine::GameObject* canvas = nullptr;
    std::vector<Notice> notices;
    zk::NotificationBridge::ListenerId listener = 0;
};

}  // namespace heroscreen
