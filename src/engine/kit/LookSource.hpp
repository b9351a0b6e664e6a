#pragma once
// Look sources: where a character looks from and towards (the camera controller for the local player, a
// LocalLookSource for bots and remote copies). A look source attaches itself to a character by raising
// "OnCharacterAttachLookSource"(LookSource*) on the character's bus; the character's locomotion keeps the
// last one attached (CharacterLocomotion::GetLookSource).
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine {
class GameObject;
}

namespace engine::kit {

class LookSource : public Behaviour {
public:
    // The point looked from (the eyes, the camera).
    [[nodiscard]] virtual Vector3 LookPosition() const = 0;
    // The unit direction looked along.
    [[nodiscard]] virtual Vector3 LookDirection() const = 0;
    // Starts over: attaches again to the character it serves.
    virtual void Restart() = 0;

    // Raises "OnCharacterAttachLookSource"(this) on the character (nothing for nullptr).
    void AttachToCharacter(GameObject* character);
    // The character it last attached to, or nullptr.
    [[nodiscard]] GameObject* AttachedCharacter() const { return m_Character.Get(); }

private:
    Ref<GameObject> m_Character;
};

// A look source on the character itself or a child: it looks from m_LookOffset (in the character's frame)
// along the character's forward. At creation, and on Restart, it attaches to the nearest locomotion's
// object above it (or its own object).
class LocalLookSource final : public LookSource {
public:
    Vector3 m_LookOffset{0, 1.6f, 0};

    [[nodiscard]] Vector3 LookPosition() const override;
    [[nodiscard]] Vector3 LookDirection() const override;
    void Restart() override;

protected:
    // Once, when the object first becomes active: attaches to the character.
    void Awake() override;
};

}  // namespace engine::kit
