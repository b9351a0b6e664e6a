/*
 * Places the on-screen controls from preferences and saves them again after an edit. At creation
 * the handler first judges the stored layout as a whole, then gives each control its stored or its
 * default place, and keeps the verdict in m_UseDefaults so that later lookups agree with what was
 * placed. In the editor copy, the end of a drag or of a scale change writes the live controls back
 * and clears the verdict. Lookups go through the map of defaults, so Awake or Reset must have
 * filled it first. Repositioner shares none of this state and reads its own keys.
 */
#include "match/controls/ControlLayout.hpp"

#include <cmath>
#include <stdexcept>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/controls/LayoutEditor.hpp"

namespace zk {

using engine::Preferences;
using engine::Vector2;
using engine::Vector3;

// ---- ControlPositionObject

void ControlPositionObject::Awake() {
    if (!m_RectTransform) m_RectTransform = GetGameObject().GetComponent<engine::RectTransform>();
}

// The handler's Awake may reach a control before that control's own Awake, so the rectangle is
// looked up here too, and again on each call for as long as none is found.
engine::RectTransform* ControlPositionObject::Rect() {
    if (!m_RectTransform) m_RectTransform = GetGameObject().GetComponent<engine::RectTransform>();
    return m_RectTransform.Get();
}

void ControlPositionObject::Reposition(Vector3 position, Vector2 size) {
    engine::RectTransform* rect = Rect();
    if (!rect) return;
    // The position goes to the rectangle's object, while CurrentPositon reads this object, so a
    // designer-set m_RectTransform has to sit on this same object for a write and a later read to
    // match.
    rect->GetGameObject().GetTransform().SetLocalPosition(position);
    rect->SetSizeDelta(size);
}

Vector2 ControlPositionObject::CurrentSize() {
    engine::RectTransform* rect = Rect();
    return rect ? rect->Size() : Vector2{};
}

Vector3 ControlPositionObject::CurrentPositon() {
    return Rect() ? GetGameObject().GetTransform().LocalPosition() : Vector3{};
}

// ---- MobileLayoutHandler: the stored vectors

namespace {

const char* const kAxes[] = {"_x", "_y", "_z"};

// Whether a control's centre at the local position would lie on the screen. Under a root screen-space canvas
// the parent spans the screen around its centre; elsewhere the rectangle's own conversion decides.
bool OnScreen(engine::RectTransform* rect, Vector3 position, int width, int height) {
    // Without a parent rectangle there is nothing to measure against, so the position is accepted.
    engine::RectTransform* parent = rect ? rect->ParentRect() : nullptr;
    if (!parent) return true;
    engine::Canvas* canvas = parent->GetGameObject().GetComponent<engine::Canvas>();
    engine::Vector2 centre;
    if (canvas && canvas->IsRootCanvas() && canvas->GetRenderMode() != engine::RenderMode::WorldSpace) {
        const float scale = canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1;
        // The local position is in canvas units and is scaled to pixels from the middle of the
        // screen. With width 1920 and scale 2, x = 400 gives 960 + 800 = 1760, which is inside; x
        // = 480 gives 1920, which is already outside.
        centre = {static_cast<float>(width) / 2 + position.x * scale,
                  static_cast<float>(height) / 2 + position.y * scale};
    } else {
        engine::Canvas* root = parent->RootCanvas();
        centre = engine::RectTransformUtility::LocalPointToScreenPoint(*parent, {position.x, position.y},
                                                                       root ? root->EventCamera() : nullptr);
    }
    // Only the centre counts, so a control may hang partly over an edge. The left and bottom
    // limits are inclusive, the right and top ones exclusive.
    return centre.x >= 0 && centre.x < static_cast<float>(width) && centre.y >= 0 &&
           centre.y < static_cast<float>(height);
}

}  // namespace

Vector3 MobileLayoutHandler::GetStoredVector3(const std::string& key, Vector3 fallback) {
    // The "_x" key alone tells whether a vector is stored, so whoever writes one must write its
    // components together, as the two store functions below do.
    if (!Preferences::HasKey(key + "_x")) return fallback;
    return {Preferences::GetFloat(key + "_x"), Preferences::GetFloat(key + "_y"), Preferences::GetFloat(key + "_z")};
}

Vector2 MobileLayoutHandler::GetStoredVector2(const std::string& key, Vector2 fallback) {
    if (!Preferences::HasKey(key + "_x")) return fallback;
    return {Preferences::GetFloat(key + "_x"), Preferences::GetFloat(key + "_y")};
}

void MobileLayoutHandler::StoreVector3(const std::string& key, Vector3 v) {
    Preferences::SetFloat(key + "_x", v.x);
    Preferences::SetFloat(key + "_y", v.y);
    Preferences::SetFloat(key + "_z", v.z);
}

void MobileLayoutHandler::StoreVector2(const std::string& key, Vector2 v) {
    Preferences::SetFloat(key + "_x", v.x);
    Preferences::SetFloat(key + "_y", v.y);
}

// ---- MobileLayoutHandler: loading

const ControlPositionIdentifier* MobileLayoutHandler::DefaultOf(const std::string& id) const {
    // With duplicate ids the first entry wins, as it does with try_emplace in the map of defaults.
    // The pointer leads into the vector and holds only until that vector changes.
    for (const ControlPositionIdentifier& entry : m_DefaultControlPositionIdentifiers)
        if (entry.m_Id == id) return &entry;
    return nullptr;
}

// Stops at the first problem and describes only that one in `why`. It moves no control and writes
// nothing, so the caller can still choose between the stored layout and the defaults.
bool MobileLayoutHandler::StoredLayoutReads(std::string& why) const {
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    for (const engine::Ref<ControlPositionObject>& ref : m_ControlPositionObjects) {
        ControlPositionObject* control = ref.Get();
        if (!control) continue;
        const ControlPositionIdentifier& id = control->GetControlPositionIdentifier();
        const ControlPositionIdentifier* fallback = DefaultOf(id.m_Id);
        // A control without a default cannot be placed at all, so it does not count against the
        // stored layout; Awake logs it.
        if (!fallback) continue;
        // Keys of another type (an older layout) or values that are not numbers.
        for (const std::string& stem : {id.IdPosition(), id.IdSize()}) {
            for (const char* axis : kAxes) {
                const std::string key = stem + axis;
                // Sizes have two components, so a "_z" key under the size stem is not looked at.
                if (axis[1] == 'z' && stem == id.IdSize()) continue;
                const auto type = Preferences::Store().TypeOf(key);
                // A missing key is no error, since the fallback covers a control that was never
                // stored.
                if (!type) continue;
                // The type is checked before the value is read as a float, so GetFloat below only
                // meets keys that hold one.
                if (*type != engine::PreferenceType::Float) {
                    why = "'" + key + "' is not a number";
                    return false;
                }
                if (!std::isfinite(Preferences::GetFloat(key))) {
                    why = "'" + key + "' is not finite";
                    return false;
                }
            }
        }
        const Vector3 position = GetStoredVector3(id.IdPosition(), fallback->m_Position);
        const Vector2 size = GetStoredVector2(id.IdSize(), fallback->m_Size);
        if (size.x <= 0 || size.y <= 0) {
            why = "'" + id.m_Id + "' has no size";
            return false;
        }
        // A stored centre must stand on the screen: the stored places come from on-screen drags.
        if (!Preferences::HasKey(id.IdPosition() + "_x")) continue;
        // Reached only for a stored position. Defaults are not tested against the screen, so a
        // control that was never moved cannot cause the layout to be dropped.
        if (!OnScreen(control->Rect(), position, width, height)) {
            why = "'" + id.m_Id + "' would stand outside the screen";
            return false;
        }
    }
    return true;
}

void MobileLayoutHandler::Awake() {
    std::string why;
    // Judged before the first control moves, because one bad entry sends all of them to their
    // defaults; deciding control by control would mix two layouts.
    m_UseDefaults = !StoredLayoutReads(why);
    if (m_UseDefaults)
        engine::Log::Warning("[controls] the stored control layout does not read (" + why +
                             "): the controls take their default places");
    for (const engine::Ref<ControlPositionObject>& ref : m_ControlPositionObjects) {
        ControlPositionObject* control = ref.Get();
        if (!control) continue;
        const std::string& id = control->GetControlPositionIdentifier().m_Id;
        const ControlPositionIdentifier* fallback = DefaultOf(id);
        if (!fallback) {
            engine::Log::Error("[controls] the control '" + id + "' has no default place");
            continue;
        }
        ControlPositionIdentifier entry;
        entry.m_Id = id;
        entry.m_Position =
            m_UseDefaults ? fallback->m_Position : GetStoredVector3(entry.IdPosition(), fallback->m_Position);
        entry.m_Size = m_UseDefaults ? fallback->m_Size : GetStoredVector2(entry.IdSize(), fallback->m_Size);
        // Holds what was actually applied, so after a rejected layout these entries are the
        // defaults, not the rejected values.
        m_StoredControlPositionIdentifiers.push_back(entry);
        control->Reposition(entry.m_Position, entry.m_Size);
        m_DefaultControlPositionIdentifiersMap.try_emplace(id, *fallback);
        m_StoredControlPositionIdentifiersMap.try_emplace(id, entry);
    }
}

void MobileLayoutHandler::Start() {
    // The match copy registers nothing, so m_Listening stays false and OnDestroy has nothing to
    // undo.
    if (m_InGame) return;
    m_DragToken = DragAndDropUI::OnEndedDrag().Add([this] { OnEndDragControl(); });
    if (engine::Slider* slider = m_ScaleSlider.Get())
        if (auto* scale = slider->GetGameObject().GetComponent<SliderScale>())
            scale->onEndSlider.Add(this, &MobileLayoutHandler::OnScaleSlider);
    m_Listening = true;
}

void MobileLayoutHandler::OnDestroy() {
    // An object destroyed before its Start ran never registered, and this flag keeps it from
    // removing listeners it did not add.
    if (!m_Listening) return;
    DragAndDropUI::OnEndedDrag().Remove(m_DragToken);
    if (engine::Slider* slider = m_ScaleSlider.Get())
        if (auto* scale = slider->GetGameObject().GetComponent<SliderScale>())
            scale->onEndSlider.Remove(this, &MobileLayoutHandler::OnScaleSlider);
    m_Listening = false;
}

// ---- MobileLayoutHandler: lookups and writes

Vector3 MobileLayoutHandler::GetControlerPosition(const ControlPositionObject& control) const {
    const ControlPositionIdentifier& id = control.GetControlPositionIdentifier();
    const ControlPositionIdentifier& fallback = m_DefaultControlPositionIdentifiersMap.at(id.m_Id);
    // Rejected values stay in the preferences until the next write, so the verdict from creation
    // has to be consulted here as well; otherwise a lookup would return a place that Awake
    // refused.
    return m_UseDefaults ? fallback.m_Position : GetStoredVector3(id.IdPosition(), fallback.m_Position);
}

Vector2 MobileLayoutHandler::GetControlerSize(const ControlPositionObject& control) const {
    const ControlPositionIdentifier& id = control.GetControlPositionIdentifier();
    const ControlPositionIdentifier& fallback = m_DefaultControlPositionIdentifiersMap.at(id.m_Id);
    return m_UseDefaults ? fallback.m_Size : GetStoredVector2(id.IdSize(), fallback.m_Size);
}

void MobileLayoutHandler::Reset() {
    for (const engine::Ref<ControlPositionObject>& ref : m_ControlPositionObjects) {
        ControlPositionObject* control = ref.Get();
        if (!control) continue;
        const ControlPositionIdentifier& id = control->GetControlPositionIdentifier();
        const ControlPositionIdentifier* fallback = DefaultOf(id.m_Id);
        // The throw comes in the middle of the walk: controls before this one are already moved
        // and stored, and m_UseDefaults keeps its old value.
        if (!fallback) throw std::out_of_range("the control '" + id.m_Id + "' has no default place");
        control->Reposition(fallback->m_Position, fallback->m_Size);
        // Stores what the control reports after the move, not the default itself, so Reset and
        // WriteLayout save the same kind of measure.
        StoreVector2(id.IdSize(), control->CurrentSize());
        StoreVector3(id.IdPosition(), control->CurrentPositon());
        m_DefaultControlPositionIdentifiersMap.try_emplace(id.m_Id, *fallback);
    }
    m_UseDefaults = false;  // what is stored now reads
}

void MobileLayoutHandler::WriteLayout() {
    if (m_InGame) return;
    // Writes every control, not just the one that was dragged. After a rejected layout this
    // replaces the bad values of the others too, which is what allows m_UseDefaults to be cleared
    // below.
    for (const engine::Ref<ControlPositionObject>& ref : m_ControlPositionObjects) {
        ControlPositionObject* control = ref.Get();
        if (!control) continue;
        const ControlPositionIdentifier& id = control->GetControlPositionIdentifier();
        StoreVector2(id.IdSize(), control->CurrentSize());
        StoreVector3(id.IdPosition(), control->CurrentPositon());
    }
    m_UseDefaults = false;
}

void MobileLayoutHandler::OnScaleSlider() { WriteLayout(); }
void MobileLayoutHandler::OnEndDragControl() { WriteLayout(); }

// ---- Repositioner

void Repositioner::Reposition() {
    auto* rect = GetGameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    // Position and size are applied independently, and each needs both of its keys. Where a pair
    // is incomplete, the object keeps what the scene gave it.
    if (Preferences::HasKey(button + "_x") && Preferences::HasKey(button + "_y"))
        GetGameObject().GetTransform().SetLocalPosition(
            {Preferences::GetFloat(button + "_x"), Preferences::GetFloat(button + "_y"), 0});
    if (Preferences::HasKey(button + "_sizeDelta_x") && Preferences::HasKey(button + "_sizeDelta_y"))
        rect->SetSizeDelta(
            {Preferences::GetFloat(button + "_sizeDelta_x"), Preferences::GetFloat(button + "_sizeDelta_y")});
}

}  // namespace zk
