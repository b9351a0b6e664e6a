#pragma once
// What the lobby's reward screens' tests share: a scene with the REST client and the injector, a showcase that
// keeps what it was handed, the player's profile edited on the backend and stored as the lobby stores it, and
// counts of the requests the backend got.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/ShowCaseController.hpp"
#include "shop/ShowCaseService.hpp"
#include "support/BackendFixture.hpp"

namespace testsupport {

class RecordingShowCase : public zk::Zentrik::ShowCaseController {
public:
    using Controller::Initialize;
    void Initialize(const zk::ParamsPtr& params) override {
        shown.push_back(std::dynamic_pointer_cast<zk::Zentrik::ShowCase>(params));
    }
    std::vector<std::shared_ptr<zk::Zentrik::ShowCase>> shown;
};

class LobbyScreenFixture : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        user = SignInGuest();
        services = &scene->CreateGameObject("Services");
        services->AddComponent<zk::APIRequest>();
        injector = &services->AddComponent<zk::DependencyInjector>();
        engine::GameObject& showcaseObject = scene->CreateGameObject("ShowCase");
        showcase = &showcaseObject.AddComponent<RecordingShowCase>();
        showcaseObject.AddComponent<zk::Zentrik::ShowCaseService>().m_ShowCaseController = showcase;
    }

    void TearDown() override {
        zk::SharedData<zk::Profile>::Instance().Remove(zk::SharedDataKeys::Profile);
        BackendFixture::TearDown();
    }

    // The backend's profile changed by `edit` (when given), then read and stored under "profile".
    void StoreProfile(const std::function<void(zk::ProfileHttpResponseData&)>& edit = {}) {
        if (edit) {
            ASSERT_TRUE(state->EditProfile(user, edit));
        }
        if (!finder) {
            auto& profiles = services->AddComponent<zk::APIProfileRepository>();
            profiles._request = services->GetComponent<zk::APIRequest>();
            finder = &services->AddComponent<zk::ProfileFinder>();
            finder->m_ProfileRepository = &profiles;
        }
        zk::ProfilePtr profile = Await(finder->Execute());
        ASSERT_TRUE(profile);
        zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, profile);
    }

    std::size_t Count(const std::string& method, const std::string& path) const {
        std::size_t n = 0;
        for (const localbackend::Request& r : GameRequests()) n += r.method == method && r.path == path ? 1 : 0;
        return n;
    }

    double Gems() const { return state->Profile(user)->profile.wallet.balances.gems; }

    engine::Scene* scene = nullptr;
    engine::GameObject* services = nullptr;
    zk::DependencyInjector* injector = nullptr;
    RecordingShowCase* showcase = nullptr;
    zk::ProfileFinder* finder = nullptr;
    std::string user;
};

}  // namespace testsupport
