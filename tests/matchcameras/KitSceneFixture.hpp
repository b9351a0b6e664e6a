// What the camera and input tests share: an empty scene with the kit's states and the input map declared.
#pragma once

#include "content/KitDeclarations.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"
#include "support/EngineFixture.hpp"

namespace cameratest {

class KitSceneTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        content::DeclareKitStates(engine::kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
    }
};

}  // namespace cameratest
