#pragma once
// The kit's HUD monitor base: a HUD component bound to the character the local camera follows.
//
// Creation (Awake) finds the camera controller (the one on m_Camera when set, else CameraController::Main();
// when there is none yet it looks again before its first frame), listens to "OnCameraAttachCharacter" on the
// camera's object and, when the camera already follows a character, attaches to it. From then on the camera
// calls Attach with every character it is given, and with none when it has none. Destruction stops listening
// to the camera and leaves the attached character as it is.
//
// Monitors override Attach and call the base step from their own; a monitor that overrides Awake, Start or
// OnDestroy runs the base step first. The base step records the character (a character being destroyed is
// taken as none, with an error line naming the monitor) and forgets the cached component lookups.
//
// Frame-order slot: none of its own (creation, the attach notices and destruction only).
#include <typeindex>
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/camera/CameraController.hpp"

namespace engine::kit {

class CharacterMonitor : public Behaviour {
public:
    // The camera object to follow (designer-set); empty: the main camera controller.
    Ref<GameObject> m_Camera;

    // The kit's attach step.
    virtual void Attach(Ref<GameObject> character);

    [[nodiscard]] Ref<GameObject> Character() const { return m_Character; }
    [[nodiscard]] Ref<CameraController> GetCameraController() const { return m_CameraController; }

    // Whether the monitor may show (designer-set) and whether the UI is shown now; IsVisible is both.
    [[nodiscard]] bool Visible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }
    [[nodiscard]] bool ShowUI() const { return m_ShowUI; }
    void SetShowUI(bool show) { m_ShowUI = show; }
    [[nodiscard]] bool IsVisible() const { return m_Visible && m_ShowUI; }

    // A component T of the attached character (on its object, else on a descendant, inactive ones included;
    // T may be an interface). A component found is kept until the next attach or its destruction; a missing
    // one is looked for again at the next call. nullptr without a character or without such a component.
    template <typename T>
    T* CharacterComponent() {
        return dynamic_cast<T*>(CachedLookup(std::type_index(typeid(T)), [](const GameObject& character) -> Component* {
            T* found = character.GetComponent<T>();
            if (!found) found = character.GetComponentInChildren<T>(true);
            return dynamic_cast<Component*>(found);
        }));
    }

protected:
    // Creation: finds the camera, listens to it, attaches to its character.
    void Awake() override;
    // Before the first frame: looks for the camera again when creation found none.
    void Start() override;
    // Destruction: stops listening to the camera.
    void OnDestroy() override;

private:
    using Finder = Component* (*)(const GameObject&);
    Component* CachedLookup(std::type_index type, Finder find);
    // Finds the camera controller and listens to it; false when there is none.
    bool ConnectCamera();
    void OnCameraAttachCharacter(GameObject* character) { Attach(Ref<GameObject>(character)); }

    struct CacheEntry {
        std::type_index type;
        Ref<Component> component;
    };

    Ref<GameObject> m_Character;
    Ref<CameraController> m_CameraController;
    Ref<GameObject> m_CameraObject;
    bool m_Visible = true;
    bool m_ShowUI = true;
    std::vector<CacheEntry> m_Cache;
};

}  // namespace engine::kit
