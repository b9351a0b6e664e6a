/*
 * Gives the screen tests a signed-in guest in a loaded scene, with the REST client and the
 * injector on one object and a canvas for the pages. Pages are created hidden, so a test can build
 * its screen and then activate it. Two listeners collect the player's notices, plain and
 * localized, into one list, while requests are read from the backend fixture underneath. The
 * notification bridge and the stored profile are shared by the whole process, so TearDown has to
 * release both before the next test.
 */
#pragma once
// The lobby's profile, ranked and leaderboard screens against the stateful local backend: a signed-in guest,
// the scene's REST client and injector, and the player's notices as they are sent.
#include <optional>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"
#include "support/BackendFixture.hpp"

namespace profiletest {

// One notice as the player would get it. The action is null for localized notices, whose listener
// does not pass it on.
struct Notice {
    std::string title;
    std::string message;
    zk::NotificationActionPtr action;
};

class ProfileFixture : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        user = SignInGuest();
        services = &scene->CreateGameObject("Services");
        services->AddComponent<zk::APIRequest>();
        injector = &services->AddComponent<zk::DependencyInjector>();
        canvas = &scene->CreateGameObject("Canvas");
        plain = zk::NotificationBridge::Instance().Listen([this](const std::string& title, const std::string& message,
                                                                 std::optional<bool>,
                                                                 const zk::NotificationActionPtr& action) {
            notices.push_back({title, message, action});
        });
        localized = zk::NotificationBridge::Instance().Listen(
            [this](const zk::LocalizationParamsPtr& title, const zk::LocalizationParamsPtr& message,
                   std::optional<bool>, const zk::NotificationActionPtr&) {
                // Localized notices are recorded by their label, not by translated text; a missing
                // title or message becomes an empty string.
                notices.push_back({title ? title->I18Label() : "", message ? message->I18Label() : "", nullptr});
                // Overwritten only by a message that has parameters, so the values of an earlier
                // notice stay until then.
                if (message && message->GetParams()) placeholders = *message->GetParams();
            });
    }

    void TearDown() override {
        // Both listeners capture this fixture, so they must be gone before it is destroyed.
        zk::NotificationBridge::Instance().Unlisten(plain);
        zk::NotificationBridge::Instance().Unlisten(localized);
        zk::SharedData<zk::Profile>::Instance().Remove(zk::SharedDataKeys::Profile);
        BackendFixture::TearDown();
    }

    // A page of the test scene, hidden until Show.
    engine::GameObject& Page(const char* name) {
        engine::GameObject& page = engine::GameObject::Create(name, canvas);
        page.SetActive(false);
        return page;
    }

    // Counts exact matches of method and path since the requests were last cleared.
    [[nodiscard]] std::size_t Count(const std::string& method, const std::string& path) const {
        std::size_t n = 0;
        for (const localbackend::Request& r : GameRequests()) n += r.method == method && r.path == path ? 1 : 0;
        return n;
    }

    [[nodiscard]] bool Told(const std::string& title) const {
        for (const Notice& n : notices)
            if (n.title == title) return true;
        return false;
    }

    // Null until a load has stored a profile.
    [[nodiscard]] static zk::ProfilePtr Stored() {
        return zk::SharedData<zk::Profile>::Instance().GetStored(zk::SharedDataKeys::Profile);
    }

    engine::Scene* scene = nullptr;
    engine::GameObject* services = nullptr;
    engine::GameObject* canvas = nullptr;
    zk::DependencyInjector* injector = nullptr;
    std::string user;
    std::vector<Notice> notices;
    zk::LocalizationParams::PlaceholderMap placeholders;
    zk::NotificationBridge::ListenerId plain = 0;
    zk::NotificationBridge::ListenerId localized = 0;
};

}  // namespace profiletest
