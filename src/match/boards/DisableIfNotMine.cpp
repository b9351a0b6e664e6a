/*
 * Looks up the character's networked view once and derives the object's active state from its
 * ownership.
 */
#include "match/boards/DisableIfNotMine.hpp"

namespace zk {

void DisableIfNotMine::Awake() {
    if (const engine::GameObject* owner = character.Get())
        m_View = engine::Ref<engine::rooms::NetworkView>(owner->GetComponent<engine::rooms::NetworkView>());
}

void DisableIfNotMine::Update() {
    const engine::rooms::NetworkView* view = m_View.Get();
    // A missing view counts as not owned, so the object is hidden.
    GetGameObject().SetActive(view != nullptr && view->IsMine());
}

}  // namespace zk
