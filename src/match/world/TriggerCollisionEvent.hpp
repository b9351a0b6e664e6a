#pragma once
// The relay of a trigger volume: its enter list runs when a character (a collider whose root object carries
// a CharacterManager) enters the volume, or once when one is found already inside (armed again by the next
// exit); its exit list runs when a character leaves. Plain collisions run the lists without that check.
#include "engine/Component.hpp"
#include "engine/EventList.hpp"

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
    static bool IsCharacter(const engine::Collider& collider);
    bool m_StayRaised = false;  // a character found staying already ran the enter list
};

}  // namespace zk
