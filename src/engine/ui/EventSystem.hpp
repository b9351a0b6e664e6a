#pragma once
// The event system: turns a presenter's clicks and typing (through InputDriver) into the widgets'
// notices, and remembers the selected object. One per scene, or one on the persistent scene; input
// is refused while none is active.
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"

namespace engine {

class EventSystem final : public Behaviour {
public:
    // The first active and enabled event system, in the order they became so; nullptr when there is none.
    static EventSystem* Current();

    // The object last clicked or typed into; nullptr when none (or it has been destroyed).
    [[nodiscard]] GameObject* SelectedGameObject() const { return m_Selected.Get(); }
    void SetSelectedGameObject(GameObject* selected) { m_Selected = selected; }

protected:
    // When enabled and active: joins the list Current reads; a second active one gets a warning.
    void OnEnable() override;
    // When disabled, deactivated or destroyed: leaves the list.
    void OnDisable() override;

private:
    Ref<GameObject> m_Selected;
};

}  // namespace engine
