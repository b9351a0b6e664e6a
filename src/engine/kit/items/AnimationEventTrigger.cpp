/*
 * Holds one pending trigger: Arm sets a due time or an event listener, and Poll reports the firing
 * once and then disarms.
 */
#include "engine/kit/items/AnimationEventTrigger.hpp"

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"

namespace engine::kit {

// The listener captures this, so it must be removed before the object goes.
TriggerWait::~TriggerWait() { Unlisten(); }

void TriggerWait::Unlisten() {
    if (m_Token != 0) EventBus::Unregister(m_Token);
    m_Token = 0;
}

void TriggerWait::Arm(const AnimationEventTrigger& trigger, GameObject& character, const KitEvent<>& event) {
    // Drops the former listener and firing, so arming again starts afresh.
    Cancel();
    m_Armed = true;
    m_WaitsForEvent = trigger.m_WaitForAnimationEvent;
    m_Due = Time::GameTime() + (trigger.m_Duration > 0 ? static_cast<double>(trigger.m_Duration) : 0.0);
    m_Fired = Immediate(trigger);
    if (m_WaitsForEvent)
        m_Token = Listen(&character, event, [this] {
            if (m_Armed) m_Fired = true;
        });
}

void TriggerWait::Cancel() {
    Unlisten();
    m_Armed = false;
    m_Fired = false;
}

bool TriggerWait::Poll() {
    if (!m_Armed) return false;
    // The duration is ignored while waiting for the event.
    if (!m_WaitsForEvent && Time::GameTime() >= m_Due) m_Fired = true;
    if (!m_Fired) return false;
    Cancel();
    return true;
}

}  // namespace engine::kit
