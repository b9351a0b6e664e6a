#pragma once
// The networked side of item use, on a character's root beside its network view: each use of an item by the
// copy this client controls (a shot, a blow, a throw: "OnUseAbilityUsedItem") goes by remote call to every other
// copy, which plays it again on its own copy of the item (UsableItem::ReplayUse) along the same direction. So
// other clients see the shots and throws, and their copies hit what the shooter's hit, while the hit events stay
// with the shooter's client (the ownership test of HitEvents.hpp fails elsewhere).
//
// The end of a use by the controlling copy ("OnItemStartUse"(item, false)) goes the same way, and the other
// copies end theirs (UsableItem::ReplayStopUse): a beam or flame held at a weapon's fire point goes back on every
// client when the shooter lets go of the trigger.
//
// The use call carries the item's definition id and the direction, the stop call the id. A call is taken only
// from the actor that controls the view; a call from anyone else, a malformed one, one with a non-finite
// direction or naming an item the character does not have is an error line naming the character, and nothing
// is played.
//
// Frame-order slot: none (the use event and the remote calls only).
#include <string>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace engine::kit {

class UsableItem;

class NetworkItemMonitor : public Behaviour {
public:
    // (int item definition id, Vector3 direction), to Others, from the controlling copy.
    static constexpr const char* kItemUseRpc = "KitItemUseRPC";
    // (int item definition id), to Others, from the controlling copy.
    static constexpr const char* kItemStopRpc = "KitItemStopRPC";

protected:
    // Creation, once, when the object is first active: finds the view, adds the receiver and hears the uses.
    void Awake() override;
    // Destruction: stops hearing the uses.
    void OnDestroy() override;

private:
    void OnUsedItem(UsableItem* item);
    void OnItemStartUse(UsableItem* item, bool start);
    void OnItemUseRpc(const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info);
    void OnItemStopRpc(const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info);
    // The character's usable item a call names, when the call comes from the controller and is well formed
    // (its first argument an item id); else nullptr after an error line that calls it `what`.
    UsableItem* CalledItem(const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info, const char* what,
                           bool wellFormed);

    Ref<rooms::NetworkView> m_NetworkView;
    EventToken m_UseToken = 0;
    EventToken m_StartUseToken = 0;
};

}  // namespace engine::kit
