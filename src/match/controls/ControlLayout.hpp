#pragma once
// Where the on-screen controls stand: each movable control carries a ControlPositionObject naming its layout
// entry; MobileLayoutHandler places them from the stored layout (or the designers' defaults) and, in the layout
// editor, writes the whole layout back at the end of every drag and resize.
//
// Stored form, for a control with id X (floats, straight in the preference store):
//   X_position__x, X_position__y, X_position__z   local position
//   X_size__x, X_size__y                          width and height
// A stored layout that does not read as one (a key of another type, a value that is not finite, a size not
// above 0, a control that would stand outside the screen) is dropped as a whole: every control takes its
// default, with one "[controls]" log line; nothing is written in the match.
// Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine {
class GameObject;
class RectTransform;
class Slider;
}  // namespace engine

namespace zk {

class ControlPositionIdentifier {
public:
    std::string m_Id;
    engine::Vector3 m_Position;
    engine::Vector2 m_Size;

    void SetPosition(float x, float y, float z) { m_Position = {x, y, z}; }
    void SetSize(float w, float h) { m_Size = {w, h}; }
    [[nodiscard]] engine::Vector3 Position() const { return m_Position; }
    [[nodiscard]] engine::Vector2 Size() const { return m_Size; }
    void SetId(std::string id) { m_Id = std::move(id); }
    [[nodiscard]] const std::string& Id() const { return m_Id; }
    [[nodiscard]] std::string IdPosition() const { return m_Id + "_position_"; }
    [[nodiscard]] std::string IdSize() const { return m_Id + "_size_"; }
};

class ControlPositionObject : public engine::Behaviour {
public:
    // --- Designer-set: only the id is read at run time.
    ControlPositionIdentifier m_ControlPositionIdentifier;
    engine::Ref<engine::RectTransform> m_RectTransform;

    void Reposition(engine::Vector3 position, engine::Vector2 size);
    [[nodiscard]] const ControlPositionIdentifier& GetControlPositionIdentifier() const {
        return m_ControlPositionIdentifier;
    }
    [[nodiscard]] engine::Vector2 CurrentSize();
    [[nodiscard]] engine::Vector3 CurrentPositon();
    // Its rectangle (taken now when creation has not run yet), or nullptr.
    engine::RectTransform* Rect();

protected:
    // Creation: takes the rectangle of its object.
    void Awake() override;
};

class MobileLayoutHandler : public engine::Behaviour {
public:
    // --- Designer-set.
    bool m_InGame = false;  // the match HUD's copy: reads only
    engine::Ref<engine::Slider> m_ScaleSlider;
    std::vector<engine::Ref<ControlPositionObject>> m_ControlPositionObjects;
    std::vector<ControlPositionIdentifier> m_DefaultControlPositionIdentifiers;

    // --- As loaded at creation.
    std::vector<ControlPositionIdentifier> m_StoredControlPositionIdentifiers;
    std::map<std::string, ControlPositionIdentifier> m_DefaultControlPositionIdentifiersMap;
    std::map<std::string, ControlPositionIdentifier> m_StoredControlPositionIdentifiersMap;

    static engine::Vector3 GetStoredVector3(const std::string& key, engine::Vector3 fallback);
    static engine::Vector2 GetStoredVector2(const std::string& key, engine::Vector2 fallback);
    static void StoreVector3(const std::string& key, engine::Vector3 v);
    static void StoreVector2(const std::string& key, engine::Vector2 v);

    // The stored place of the control (read again at every call), or its default; throws std::out_of_range for
    // a control whose id has no default.
    [[nodiscard]] engine::Vector3 GetControlerPosition(const ControlPositionObject& control) const;
    [[nodiscard]] engine::Vector2 GetControlerSize(const ControlPositionObject& control) const;

    // Every control back to its default, and the defaults written (editor and match alike).
    void Reset();
    // Writes the whole layout (editor copy only).
    void OnScaleSlider();
    void OnEndDragControl();

    // Whether the stored layout reads as a whole (see the top of the file); false also logs nothing.
    [[nodiscard]] bool StoredLayoutReads(std::string& why) const;

protected:
    // Creation: loads the layout and places every control.
    void Awake() override;
    // Before the first frame (editor copy): listens to the drags and the slider's release.
    void Start() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    [[nodiscard]] const ControlPositionIdentifier* DefaultOf(const std::string& id) const;
    void WriteLayout();

    engine::EventToken m_DragToken = 0;
    bool m_Listening = false;
    bool m_UseDefaults = false;  // the stored layout did not read: defaults stand in for it
};

// The older reader of a control's place: "<button>_x", "_y", "_sizeDelta_x", "_sizeDelta_y".
class Repositioner : public engine::Behaviour {
public:
    std::string button;

    void Reposition();

protected:
    void Awake() override { Reposition(); }
    void Start() override { Reposition(); }
};

}  // namespace zk
