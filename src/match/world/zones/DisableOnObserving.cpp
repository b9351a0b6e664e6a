/*
 * Compares the object's active flag with m_Observing each frame and calls SetActive only when they
 * disagree, so a change made elsewhere is overridden.
 */
#include "match/world/zones/DisableOnObserving.hpp"

#include "engine/GameObject.hpp"
#include "match/cameras/InGameSettingsManager.hpp"

namespace zk {

void DisableOnObserving::Awake() {
    if (m_ToDisable) m_ToDisable->SetActive(true);
}

void DisableOnObserving::Update() {
    if (!m_ToDisable) return;
    const bool shown = !InGameSettingsManager::m_Observing;
    if (m_ToDisable->ActiveSelf() != shown) m_ToDisable->SetActive(shown);
}

}  // namespace zk
