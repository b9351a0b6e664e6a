#pragma once
// What the interaction ability holds: the pick-up base. A pick-up derives from it and says how long it must
// be held (countDown), whether a character may take it now, and what taking it does. The defaults take
// nothing and do nothing.
#include <string>

#include "engine/Component.hpp"

namespace engine {
class GameObject;
}

namespace zk {

class CharacterManager;

class InteractableItem : public engine::Behaviour {
public:
    // The prompt's two lines: the item's name and its description (rich-text colour tags allowed).
    std::string m_InteractableItemName;
    std::string m_Description;
    // Seconds a character must hold it.
    float countDown = 1;

    virtual void StartInteract() {}
    [[nodiscard]] virtual bool CanInteract(CharacterManager& /*character*/) { return true; }
    virtual void UpdateProgress(float /*progress*/) {}
    // The hold is complete: true when the character took it.
    virtual bool Interact(engine::GameObject& /*character*/) { return false; }
    // Taken: the item goes.
    virtual void Destruct();
    virtual void StopInteract() {}
};

}  // namespace zk
