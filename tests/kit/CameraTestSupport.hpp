#pragma once
// What the camera and HUD tests share: a scene with the main camera (Camera, camera controller and handler,
// tagged "MainCamera") and a HUD monitor that writes down every attach it gets.
#include <string>
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/camera/CameraControllerHandler.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"
#include "engine/render/Camera.hpp"
#include "support/EngineFixture.hpp"

namespace cameratest {

using namespace engine;
using namespace engine::kit;

// A HUD monitor that records the characters it is attached to ("none" for none), in its own list and, when
// given one, in a journal that outlives it.
class RecordingMonitor : public CharacterMonitor {
public:
    std::vector<std::string> attaches;
    std::vector<std::string>* journal = nullptr;
    void Attach(Ref<GameObject> character) override {
        std::string entry = character ? character->Name() : "none";
        attaches.push_back(entry);
        if (journal) journal->push_back(GetGameObject().Name() + ":" + entry);
        CharacterMonitor::Attach(std::move(character));
    }
};

class CameraFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        cameraObject = &GameObject::Create("Main Camera");
        cameraObject->SetTag(Camera::kMainCameraTag);
        camera = &cameraObject->AddComponent<Camera>();
        controller = &cameraObject->AddComponent<CameraController>();
        handler = &cameraObject->AddComponent<CameraControllerHandler>();
        Frames(1);
    }

    GameObject& Character(const std::string& name, Vector3 position = {}) {
        GameObject& c = GameObject::Create(name);
        c.GetTransform().SetPosition(position);
        return c;
    }
    RecordingMonitor& Monitor(const std::string& name) {
        return GameObject::Create(name).AddComponent<RecordingMonitor>();
    }

    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    CameraController* controller = nullptr;
    CameraControllerHandler* handler = nullptr;
};

}  // namespace cameratest
