/*
 * Follows a camera controller and keeps the character it reports, with a small cache of that
 * character's components. ConnectCamera does the binding and is tried in Awake, then once more in
 * Start if that found nothing. Each Attach empties the cache, so a lookup cannot return a
 * component of the previous character.
 */
#include "engine/kit/hud/CharacterMonitor.hpp"

#include <algorithm>

#include "engine/kit/KitEvents.hpp"
#include "engine/Log.hpp"

namespace engine::kit {

void CharacterMonitor::Awake() { ConnectCamera(); }

void CharacterMonitor::Start() {
    if (m_CameraController) return;
    if (!ConnectCamera())
        Log::Warning("[kit] HUD monitor " + GetGameObject().Name() + ": no camera controller to follow");
}

void CharacterMonitor::OnDestroy() {
    if (GameObject* camera = m_CameraObject.Get())
        Unlisten(camera, events::OnCameraAttachCharacter, this, &CharacterMonitor::OnCameraAttachCharacter);
    m_CameraObject.Reset();
    m_CameraController.Reset();
}

bool CharacterMonitor::ConnectCamera() {
    CameraController* controller = nullptr;
    if (GameObject* camera = m_Camera.Get()) {
        // A set camera object without a controller ends in failure; there is no fallback to the
        // main one.
        controller = camera->GetComponent<CameraController>();
        if (!controller)
            Log::Error("[kit] HUD monitor " + GetGameObject().Name() + ": camera object " + camera->Name() +
                       " has no camera controller");
    } else {
        controller = CameraController::Main();
    }
    if (!controller) return false;
    m_CameraController = controller;
    m_CameraObject = Ref<GameObject>(controller->GetGameObject());
    Listen(m_CameraObject.Get(), events::OnCameraAttachCharacter, this, &CharacterMonitor::OnCameraAttachCharacter);
    // The listener only hears later changes, so a character already followed is attached here.
    // Attach is virtual: a derived override can run inside the base Awake.
    if (Ref<GameObject> character = controller->Character()) Attach(character);
    return true;
}

void CharacterMonitor::Attach(Ref<GameObject> character) {
    if (character && character->IsDestroying()) {
        Log::Error("[kit] HUD monitor " + GetGameObject().Name() + ": character " + character->Name() +
                   " is being destroyed; attached as none");
        character = nullptr;
    }
    m_Character = std::move(character);
    m_Cache.clear();
}

Component* CharacterMonitor::CachedLookup(std::type_index type, Finder find) {
    GameObject* character = m_Character.Get();
    if (!character) return nullptr;
    auto entry = std::find_if(m_Cache.begin(), m_Cache.end(), [type](const CacheEntry& e) { return e.type == type; });
    if (entry != m_Cache.end()) {
        // A component on its way out is dropped and searched for again, so a replacement is picked
        // up.
        if (Component* c = entry->component.Get(); c && !c->IsDestroying()) return c;
        m_Cache.erase(entry);
    }
    Component* found = find(*character);
    // Misses are not stored, so a lookup that finds nothing repeats the search on each call.
    if (found) m_Cache.push_back(CacheEntry{type, Ref<Component>(found)});
    return found;
}

}  // namespace engine::kit
