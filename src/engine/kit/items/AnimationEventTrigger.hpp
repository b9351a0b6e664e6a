#pragma once
// When an item's step happens after it is asked for: after a duration of game time, or when the
// character's animator sends the matching animation event (relayed by the locomotion onto the character's
// bus, see KitEvents.hpp). A trigger with duration 0 that does not wait fires at once.

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/kit/KitEvents.hpp"

namespace engine {
class GameObject;
}

namespace engine::kit {

struct AnimationEventTrigger {
    bool m_WaitForAnimationEvent = false;
    float m_Duration = 0;  // seconds of game time, when not waiting for the animation event
};
// The trigger of an item-slot step (use, use complete, re-equip of a throwable); the same settings.
using AnimationSlotEventTrigger = AnimationEventTrigger;

// One armed trigger. Poll() answers true once, in the first poll after it fired.
class TriggerWait {
public:
    TriggerWait() = default;
    ~TriggerWait();
    TriggerWait(const TriggerWait&) = delete;
    TriggerWait& operator=(const TriggerWait&) = delete;

    // Arms the trigger: it fires after its duration or, when it waits for the animation event, when the event
    // (one of the relayed animator events) is raised on the character's bus.
    void Arm(const AnimationEventTrigger& trigger, GameObject& character, const KitEvent<>& event);
    void Cancel();
    [[nodiscard]] bool Armed() const { return m_Armed; }
    // Fired since armed: disarms and answers true.
    bool Poll();
    // Whether the trigger fires at once when armed.
    static bool Immediate(const AnimationEventTrigger& trigger) {
        return !trigger.m_WaitForAnimationEvent && trigger.m_Duration <= 0;
    }

private:
    void Unlisten();

    bool m_Armed = false;
    bool m_Fired = false;
    double m_Due = 0;
    bool m_WaitsForEvent = false;
    EventToken m_Token = 0;
};

}  // namespace engine::kit
