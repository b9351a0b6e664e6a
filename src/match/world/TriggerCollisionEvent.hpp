#pragma once
// The relay of a trigger volume: its enter list runs once when a character (a collider whose root object
// carries a CharacterManager) comes in, or is found already inside; its exit list once when the character's
// last collider leaves. Each character counts for itself. Plain collisions run the lists without that check.
#include "engine/Component.hpp"
#include "engine/EventList.hpp"
#include "match/world/zones/CharacterZone.hpp"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

namespace zk {

class TriggerCollisionEvent : public engine::Behaviour {
public:
    // Designer-set.
    engine::EventList<> m_OnEnter;
    engine::EventList<> m_OnExit;

protected:
    // Physics notices, after the fixed step that found the overlap or the contact.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    CharacterPresence m_Inside;
};

}  // namespace zk
