#pragma once
// A lobby corner for box opening against the local backend: the REST client, the box repository and use case in
// the scene's injector, the box-opener view with its cameras and one box model per given id, the showcase service
// with a showcase that records what it is handed, and the box opener itself.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/Scene.hpp"
#include "engine/media/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/BoxRepository.hpp"
#include "heroes/OpenBoxService.hpp"
#include "heroes/box/BoxOpenerController.hpp"
#include "shop/ShowCaseController.hpp"
#include "shop/ShowCaseService.hpp"

namespace boxtests {

// The showcase's widget, reduced to remembering each showcase it is handed.
class RecordingShowCase : public zk::Zentrik::ShowCaseController {
public:
    using Controller::Initialize;
    void Initialize(const zk::ParamsPtr& params) override {
        shown.push_back(std::dynamic_pointer_cast<zk::Zentrik::ShowCase>(params));
    }
    std::vector<std::shared_ptr<zk::Zentrik::ShowCase>> shown;
};

struct BoxScene {
    zk::APIRequest* api = nullptr;
    zk::OpenBoxService* service = nullptr;
    zk::BoxOpenerController* view = nullptr;
    std::vector<zk::BoxController*> boxes;
    engine::Camera* uiCamera = nullptr;
    engine::Camera* boxCamera = nullptr;
    engine::GameObject* loading = nullptr;
    engine::GameObject* hiddenOnOpen = nullptr;
    RecordingShowCase* showcase = nullptr;

    // Builds it in the scene; the view starts hidden, as the lobby has it.
    static BoxScene Build(engine::Scene& scene, std::initializer_list<std::int32_t> boxIds) {
        BoxScene built;
        built.api = &scene.CreateGameObject("API").AddComponent<zk::APIRequest>();
        auto& repository = scene.CreateGameObject("BoxRepository").AddComponent<zk::Zentrik::APIBoxRepository>();
        repository._request = built.api;
        auto& opener = scene.CreateGameObject("BoxOpener").AddComponent<zk::Zentrik::BoxOpener>();
        opener.m_Repository = &repository;
        auto& injector = scene.CreateGameObject("Injector").AddComponent<zk::DependencyInjector>();
        injector.m_Injections.emplace_back(&opener);

        engine::GameObject& viewObject = scene.CreateGameObject("BoxOpener view");
        built.view = &viewObject.AddComponent<zk::BoxOpenerController>();
        built.uiCamera = &scene.CreateGameObject("BoxUICamera").AddComponent<engine::Camera>();
        built.boxCamera = &scene.CreateGameObject("Box3DCamera").AddComponent<engine::Camera>();
        built.view->m_BoxUICamera = built.uiCamera;
        built.view->m_Box3DCamera = built.boxCamera;
        for (std::int32_t boxId : boxIds) {
            engine::GameObject& model = scene.CreateGameObject("Box " + std::to_string(boxId));
            model.GetTransform().SetParent(&viewObject.GetTransform(), false);
            auto& box = model.AddComponent<zk::BoxController>();
            box.m_Animator = &model.AddComponent<engine::Animator>();
            box.m_BoxId = boxId;
            model.SetActive(false);
            built.view->m_BoxControllers.emplace_back(&box);
            built.boxes.push_back(&box);
        }

        auto& showcaseObject = scene.CreateGameObject("ShowCase");
        built.showcase = &showcaseObject.AddComponent<RecordingShowCase>();
        auto& showcaseService = scene.CreateGameObject("ShowCaseService").AddComponent<zk::Zentrik::ShowCaseService>();
        showcaseService.m_ShowCaseController = built.showcase;

        built.loading = &scene.CreateGameObject("Loading");
        built.loading->SetActive(false);
        built.hiddenOnOpen = &scene.CreateGameObject("Lobby buttons");
        built.service = &scene.CreateGameObject("OpenBoxService").AddComponent<zk::OpenBoxService>();
        built.service->m_DependencyInjector = &injector;
        built.service->m_BoxOpenerController = built.view;
        built.service->m_LoadingContainer = built.loading;
        built.service->m_DisableOnOpen.emplace_back(built.hiddenOnOpen);
        viewObject.SetActive(false);
        return built;
    }
};

}  // namespace boxtests
