/*
 * Links look sources to characters: attaching stores the character and then announces the source
 * on it, and the local source derives its view from that character's transform. The local source
 * looks its character up on each call instead of using the stored one, so its position and
 * direction work before it has attached.
 */
#include "engine/kit/LookSource.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"

namespace engine::kit {

void LookSource::AttachToCharacter(GameObject* character) {
    if (!character) return;
    // Stored before the event, so a listener that asks for AttachedCharacter already gets this
    // character.
    m_Character = character;
    detail::Raise(*character, events::OnCharacterAttachLookSource, this);
}

namespace {
GameObject& CharacterOf(const Component& component) {
    auto* locomotion = component.GetComponentInParent<CharacterLocomotion>();
    return locomotion ? locomotion->GetGameObject() : component.GetGameObject();
}
}  // namespace

Vector3 LocalLookSource::LookPosition() const {
    const Transform& t = CharacterOf(*this).GetTransform();
    return t.Position() + t.Rotation() * m_LookOffset;
}

Vector3 LocalLookSource::LookDirection() const {
    return CharacterOf(*this).GetTransform().Rotation() * Vector3::Forward();
}

void LocalLookSource::Restart() { AttachToCharacter(&CharacterOf(*this)); }

void LocalLookSource::Awake() { Restart(); }

}  // namespace engine::kit
