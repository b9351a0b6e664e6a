/*
 * Assembles the box-opening overlay and wires it to its service. Under the services object it
 * creates the repository, the use case and the service; under the canvas it creates the view with
 * its box models and the loading text. The use case reaches the service through the injector,
 * while the view and loading container are handed over directly. The REST client has to be on the
 * services object beforehand, because it is looked up there once.
 */
#include "content/BoxOpenerContent.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "backend/APIRequest.hpp"
#include "content/ShowcaseContent.hpp"
#include "engine/media/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/LocalizationController.hpp"
#include "heroes/BoxRepository.hpp"
#include "heroes/box/BoxController.hpp"
#include "heroes/box/BoxOpenerController.hpp"

namespace content {

using engine::GameObject;

namespace {

// Every box id the item catalogue names: purchases, claims, quests and the starter pack hand these out.
constexpr std::array<std::int32_t, 18> kBoxModels = {7,  8,  9,  10, 18, 19, 20, 29, 30,
                                                     31, 34, 35, 36, 37, 45, 52, 54, 57};

// Builds one box model and adds it to the controller's list. The id is stored on the BoxController
// as well as in the object's name.
void AddBoxModel(GameObject& view, zk::BoxOpenerController& opener, std::int32_t boxId) {
    GameObject& model = GameObject::Create("Box " + std::to_string(boxId), &view);
    auto& box = model.AddComponent<zk::BoxController>();
    box.m_BoxId = boxId;
    box.m_Animator = &model.AddComponent<engine::Animator>();
    // The open flag plays a clip whose end event closes the opening, so the table has to use the
    // controller's own flag constant.
    box.m_Animator->SetController(ClipTable({{zk::BoxController::kOpenFlag, "OnAnimationEnd"}}, kBoxOpenSeconds));
    GameObject& name = GameObject::Create("Name", &model);
    box.m_BoxName = &name.AddComponent<zk::LocalizationController>();
    box.m_BoxName->m_Text = &name.AddComponent<engine::Text>("");
    GameObject::Create("Tap", &model).AddComponent<engine::Text>("Tap to open");
    // Each model is off by itself, so activating the view alone shows no box.
    model.SetActive(false);
    opener.m_BoxControllers.emplace_back(&box);
}

}  // namespace

zk::OpenBoxService& BuildBoxOpener(GameObject& canvas, GameObject& services, zk::DependencyInjector& injector) {
    GameObject& cases = GameObject::Create("BoxUseCases", &services);
    auto& repository = cases.AddComponent<zk::Zentrik::APIBoxRepository>();
    repository._request = services.GetComponent<zk::APIRequest>();
    auto& opener = cases.AddComponent<zk::Zentrik::BoxOpener>();
    opener.m_Repository = &repository;
    // The injector is given the address of the component, so the use case must live as long as the
    // injector may hand it out.
    injector.m_Injections.emplace_back(&opener);

    GameObject& view = GameObject::Create("BoxOpener", &canvas);
    auto& controller = view.AddComponent<zk::BoxOpenerController>();
    // Both cameras are children of the view and are therefore inactive whenever it is.
    controller.m_BoxUICamera = &GameObject::Create("BoxUICamera", &view).AddComponent<engine::Camera>();
    controller.m_Box3DCamera = &GameObject::Create("Box3DCamera", &view).AddComponent<engine::Camera>();
    for (std::int32_t boxId : kBoxModels) AddBoxModel(view, controller, boxId);
    view.SetActive(false);

    // A sibling of the view, not a child, so the loading text can be shown while the view is still
    // hidden.
    GameObject& loading = GameObject::Create("BoxLoading", &canvas);
    loading.AddComponent<engine::Text>("Opening...");
    loading.SetActive(false);

    auto& service = GameObject::Create("OpenBoxService", &services).AddComponent<zk::OpenBoxService>();
    service.m_DependencyInjector = &injector;
    service.m_BoxOpenerController = &controller;
    service.m_LoadingContainer = &loading;
    return service;
}

}  // namespace content
