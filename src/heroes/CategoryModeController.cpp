/*
 * Binds one category record to its button and hands that same record back through the stored
 * callback on a press; a widget that is not wired is skipped.
 */
#include "heroes/CategoryModeController.hpp"

#include <utility>

namespace zk {

void CategoryModeController::Initialize(CategoryModeDataPtr data,
                                        std::function<void(const CategoryModeDataPtr&)> callback) {
    m_CategoryModeData = std::move(data);
    OnClick = std::move(callback);
    // A null category leaves the previous picture and texts in place, but the button is still
    // shown.
    if (m_CategoryModeData) {
        if (m_Background) m_Background->SetSpriteId(m_CategoryModeData->m_Background);
        if (m_Icon) m_Icon->SetSpriteId(m_CategoryModeData->m_Icon);
        if (m_CategoryName) m_CategoryName->SetText(m_CategoryModeData->m_CategoryName);
        GetGameObject().SetName(m_CategoryModeData->m_CategoryName);
    }
    Activate();
}

void CategoryModeController::Click() {
    // A copy: the callback may initialise this button again.
    const auto callback = OnClick;
    if (callback) callback(m_CategoryModeData);
    // Runs after the callback, so a dot the callback raised on this button is cleared too.
    Unalerted();
}

void CategoryModeController::Alerted() {
    if (m_CircleAlert) m_CircleAlert->SetActive(true);
}

void CategoryModeController::Unalerted() {
    if (m_CircleAlert) m_CircleAlert->SetActive(false);
}

}  // namespace zk
