/*
 * Decides whether a remote client may start an effect, in three steps: ActorCanCause() finds the
 * characters the actor drives, CharacterCanCause() goes through their weapons, and WeaponCauses()
 * matches a weapon's asset code to the effect.
 */
#include "characters/status/EffectCauses.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "characters/records/Character.hpp"
#include "engine/GameObject.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

bool WeaponCauses(std::string_view weaponAsset, StatusCause cause) {
    switch (cause) {
        case StatusCause::Freeze:
            return weaponAsset == "10";  // the ice gun
        case StatusCause::Poison:
        case StatusCause::VenomGas:
            return weaponAsset == "02";  // the chemical gun
        case StatusCause::BlackHole:
            return weaponAsset == "06";  // the gravity gun
    }
    // Reached just for a value outside the enum; it causes nothing.
    return false;
}

bool CharacterCanCause(const CharacterManager& character, StatusCause cause) {
    const CharacterPtr& record = character.Character();
    // Without a record the answer is no, even if a weapon is selected.
    if (!record) return false;
    for (const Weapon* w : {&record->PrimaryWeapon(), &record->SecondaryWeapon(), &record->ComplementWeapon()})
        if (WeaponCauses(w->WeaponAsset(), cause)) return true;
    // The selected weapon is asked separately, so it counts even when it is none of the record's
    // three.
    const auto& selected = character.SelectedWeapon();
    return selected && WeaponCauses(selected->WeaponAsset(), cause);
}

bool ActorCanCause(engine::rooms::RoomClient& client, int actor, StatusCause cause) {
    // A view without a controlling player reports actor 0, so letting 0 through would match
    // uncontrolled characters.
    if (actor <= 0) return false;
    for (const engine::Ref<engine::GameObject>& object : client.Network().InstantiatedObjects()) {
        if (!object) continue;
        const auto* view = object->GetComponent<engine::rooms::NetworkView>();
        const auto* hub = object->GetComponent<CharacterManager>();
        if (view && hub && view->ControllerActorNr() == actor && CharacterCanCause(*hub, cause)) return true;
    }
    return false;
}

}  // namespace zk
