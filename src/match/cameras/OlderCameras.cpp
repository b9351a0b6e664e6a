/*
 * Hands the main camera object over between the kit's components and the spectator's, and holds
 * smaller behaviours for spectating, showcasing and look source recovery. SwitchCamera and
 * RestoreCamera flip the components and the process-wide m_Observing together, and
 * EnableOnObserving polls that flag each frame. UI code reaches the switch through a static
 * trigger, so it needs no reference to the instance. The observer camera list is filtered by team
 * layer and by whether the watched character is alive.
 */
#include "match/cameras/OlderCameras.hpp"

#include "characters/hub/CharacterHealthHandler.hpp"
#include "engine/Layers.hpp"
#include "engine/Time.hpp"
#include "engine/kit/LookSource.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/camera/CameraControllerHandler.hpp"
#include "engine/render/Camera.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "match/cameras/InGameSettingsManager.hpp"
#include "match/cameras/ObserverCameraController.hpp"

namespace zk {

// ---- SwitchObserveCamera

void SwitchObserveCamera::Awake() {
    if (engine::GameObject* main = engine::GameObject::FindWithTag(engine::Camera::kMainCameraTag))
        main_Camera = main->GetComponent<engine::Camera>();
    // The static trigger can outlive this object, so it captures a Ref and tests it instead of
    // holding a bare pointer. A later switch that wakes replaces it.
    SetTrigger([self = engine::Ref<SwitchObserveCamera>(this)] {
        if (self) self->SwitchCamera();
    });
}

// The flag is static and would otherwise stay set after this object is gone, keeping the
// spectator-only objects visible.
void SwitchObserveCamera::OnDestroy() { InGameSettingsManager::m_Observing = false; }

namespace {
// The kit's pair and the observer always get opposite states, so they do not both drive the
// transform. Any of the three components may be absent.
void SetCameras(engine::Camera* camera, bool kit) {
    if (!camera) return;
    engine::GameObject& object = camera->GetGameObject();
    if (auto* handler = object.GetComponent<engine::kit::CameraControllerHandler>()) handler->SetEnabled(kit);
    if (auto* controller = object.GetComponent<engine::kit::CameraController>()) controller->SetEnabled(kit);
    if (auto* observer = object.GetComponent<ObserverCameraController>()) observer->SetEnabled(!kit);
}
}  // namespace

void SwitchObserveCamera::SwitchCamera() {
    SetCameras(main_Camera.Get(), false);
    InGameSettingsManager::m_Observing = true;
}

void SwitchObserveCamera::RestoreCamera() {
    SetCameras(main_Camera.Get(), true);
    InGameSettingsManager::m_Observing = false;
}

void SwitchObserveCamera::TriggerSwitchCamera() {
    if (trigger) trigger();
}

std::vector<engine::GameObject*> SwitchObserveCamera::GetObserverCameras() {
    // "PlayerTeam" converts to a non-zero int for the red side.
    int team = 0;
    if (const engine::rooms::Player* local = engine::rooms::RoomClient::Default().LocalPlayer()) {
        auto property = local->customProperties.find("PlayerTeam");
        if (property != local->customProperties.end()) team = property->second.IntOr(0);
    }
    // No local player, or a player without the property, counts as 0 and gives "GreenTeam"; a
    // value of 1 gives "RedTeam". The strings must match the layer names, since IsTeam compares
    // against those.
    const std::string name = team != 0 ? "RedTeam" : "GreenTeam";
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* object : engine::GameObject::FindGameObjectsWithTag("ObserverCamera")) {
        auto* observer = object->GetComponent<CameraObserver>();
        if (observer && observer->IsTeam(name) && observer->IsEnabled()) out.push_back(object);
    }
    return out;
}

// ---- CameraObserver

bool CameraObserver::IsEnabled() const {
    // A bot is accepted without a health check. Anyone else needs an existing character with a
    // health handler that reports it alive.
    if (isBot) return true;
    const engine::GameObject* watched = character.Get();
    const auto* health = watched ? watched->GetComponent<CharacterHealthHandler>() : nullptr;
    return health && health->IsAlive();
}

bool CameraObserver::IsTeam(const std::string& team) const {
    const engine::GameObject* watched = character.Get();
    // The side is read from the layer of the character's object, so that layer has to be set
    // before the cameras are listed.
    return watched && engine::LayerMask::LayerToName(watched->Layer()) == team;
}

// ---- EnableOnObserving

void EnableOnObserving::Awake() {
    if (engine::GameObject* object = toEnable.Get()) object->SetActive(false);
}

void EnableOnObserving::Update() {
    engine::GameObject* object = toEnable.Get();
    // Compares ActiveSelf, not the state in the hierarchy: under an inactive parent the latter
    // would stay false and SetActive would be called every frame.
    if (object && object->ActiveSelf() != InGameSettingsManager::m_Observing)
        object->SetActive(InGameSettingsManager::m_Observing);
}

// ---- ShowCameraController

void ShowCameraController::LateUpdate() {
    engine::GameObject* followed = target.Get();
    if (!followed) return;
    engine::Transform& own = GetTransform();
    const engine::Vector3 centre = followed->GetTransform().Position();
    const float dt = engine::Time::DeltaTime();
    if (m_RotateAround) {
        // The facing is corrected before the turn, so a target that has moved is looked at again
        // each frame. The orbit's radius and height come from where the camera already stands;
        // m_Offset plays no part here.
        own.LookAt(centre);
        // About the target on the world's up axis: the offset and the facing turn together.
        const engine::Quaternion turn = engine::Quaternion::AngleAxis(m_Speed * dt, engine::Vector3::Up());
        own.SetPosition(centre + turn * (own.Position() - centre));
        own.SetRotation(turn * own.Rotation());
        return;
    }
    // The step is limited by m_Speed and does not overshoot: at speed 15 and a frame of 0.02 s the
    // camera moves at most 0.3 units.
    own.SetPosition(engine::Vector3::MoveTowards(own.Position(), centre + m_Offset, m_Speed * dt));
}

// ---- LookSourceNullHandler

void LookSourceNullHandler::Awake() {
    if (engine::GameObject* watched = m_WatchedObject.Get()) {
        m_Tokens = {
            engine::EventBus::Register(watched, "OnLocalSourceNull", [this] { OnLocalSourceNull(); }),
            engine::EventBus::Register(watched, "OnCharacterLocomotionNull", [this] { OnLocomotionNull(); }),
        };
    }
}

void LookSourceNullHandler::OnDestroy() {
    // The registered lambdas capture this object, so they must be gone before it is.
    for (engine::EventToken token : m_Tokens) engine::EventBus::Unregister(token);
    m_Tokens.clear();
}

void LookSourceNullHandler::OnLocalSourceNull() {
    engine::GameObject* watched = m_WatchedObject.Get();
    // The look source restarted is the one on this object, and only while the watched object is
    // active. The diagnostic event below is sent in either case.
    if (watched && watched->ActiveInHierarchy())
        if (auto* source = GetGameObject().GetComponent<engine::kit::LookSource>()) source->Restart();
    RoutineUtility::ExecuteRoutine(ServerEventDispatcher::Dispatch(
        kLookSourceNullEvent, "Look source comes null for " + GetGameObject().Name(), ""));
}

void LookSourceNullHandler::OnLocomotionNull() {
    RoutineUtility::ExecuteRoutine(ServerEventDispatcher::Dispatch(
        kLocomotionNullEvent, "Character Locomotion comes null for " + GetGameObject().Name(), ""));
}

}  // namespace zk
