#include "framework/Controller.hpp"

#include "engine/GameObject.hpp"

namespace zk {

engine::Event<Controller&> Controller::OnControllerLoaded;

void Controller::AnnounceLoaded() {
    // The widget may be destroyed by a listener; the instance list is read only while it is there.
    engine::Ref<Controller> self(this);
    OnControllerLoaded.Invoke(*this);
    if (self) LocalOnControllerLoaded.Invoke(*this);
}

void Controller::Initialize(const ParamsPtr&) { AnnounceLoaded(); }

void Controller::Initialize(const std::vector<ParamsPtr>&) { AnnounceLoaded(); }

void Controller::Activate() {
    if (!IsDestroying()) GetGameObject().SetActive(true);
}

void Controller::Deactivate() {
    if (!IsDestroying()) GetGameObject().SetActive(false);
}

}  // namespace zk
