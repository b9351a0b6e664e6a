#pragma once
// A zone that runs designer-bound reactions: its enter list once when a character (a collider whose root
// object carries a CharacterManager) comes in, its exit list once when the character's last collider leaves.
// A character already inside when the zone starts noticing it (its first notice is a stay) counts as coming
// in then, once. Plain collisions with any body run the lists per contact.
#include <cstdint>
#include <map>

#include "engine/Component.hpp"
#include "engine/EventList.hpp"

namespace engine {
class Collider;
}

namespace zk {

// The characters inside a trigger volume, by the root object that carries their CharacterManager, with
// the number of their colliders inside. Each notice answers whether it brings a character in or takes it out.
class CharacterPresence {
public:
    // A collider comes in: true when it is its character's first.
    bool Enter(const engine::Collider& collider);
    // A collider found inside: true when its character was not counted yet (it was there before the notices).
    bool Stay(const engine::Collider& collider);
    // A collider leaves: true when it was its character's last.
    bool Exit(const engine::Collider& collider);
    [[nodiscard]] std::size_t Count() const { return m_Inside.size(); }

private:
    // The collider's root object when it is a character's, else 0.
    static std::uint64_t CharacterKey(const engine::Collider& collider);
    std::map<std::uint64_t, int> m_Inside;
};

class CharacterZone : public engine::Behaviour {
public:
    // Designer-set.
    engine::EventList<> m_EnterEvents;
    engine::EventList<> m_ExitEvents;

    // Characters (by root object) inside, with their colliders inside.
    [[nodiscard]] std::size_t CharactersInside() const { return m_Inside.Count(); }
    // Characters that came in so far.
    [[nodiscard]] int Entries() const { return m_Entries; }

protected:
    // Physics notices, after the fixed step that found the overlap or the contact.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    void Enter();
    CharacterPresence m_Inside;
    int m_Entries = 0;
};

}  // namespace zk
