/*
 * Sends this client's item uses and stops to the other copies of the character, and replays those
 * that arrive. Local events lead to OnUsedItem and OnItemStartUse, which send; remote calls lead
 * to OnItemUseRpc and OnItemStopRpc, which check them through CalledItem and then replay. The
 * IsMine test when sending and the sender test when receiving keep the flow one way, from the
 * controlling client to the rest.
 */
#include "engine/kit/weapons/NetworkItemMonitor.hpp"

#include <cstdint>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/ItemHook.hpp"
#include "engine/kit/items/UsableItem.hpp"

namespace engine::kit {

void NetworkItemMonitor::Awake() {
    m_NetworkView = GetComponent<rooms::NetworkView>();
    // Returning here leaves both tokens at 0, so OnDestroy has nothing to unregister.
    if (!m_NetworkView) {
        detail::Error(&GetGameObject(), "a network item monitor without a network view on its object; uses stay here");
        return;
    }
    m_NetworkView->AddRpc(
        kItemUseRpc, *this,
        [this](const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info) { OnItemUseRpc(args, info); });
    m_NetworkView->AddRpc(
        kItemStopRpc, *this,
        [this](const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info) { OnItemStopRpc(args, info); });
    m_UseToken = Listen(&GetGameObject(), events::OnUseAbilityUsedItem, this, &NetworkItemMonitor::OnUsedItem);
    m_StartUseToken = Listen(&GetGameObject(), events::OnItemStartUse, this, &NetworkItemMonitor::OnItemStartUse);
}

void NetworkItemMonitor::OnDestroy() {
    // A token of 0 means no registration. It is cleared afterwards, so a second pass does nothing.
    for (EventToken* token : {&m_UseToken, &m_StartUseToken}) {
        if (*token != 0) EventBus::Unregister(*token);
        *token = 0;
    }
}

void NetworkItemMonitor::OnUsedItem(UsableItem* item) {
    rooms::NetworkView* view = m_NetworkView.Get();
    if (!item || !view || !view->IsMine() || !item->m_ItemDefinition) return;
    // The cast fixes the type on the wire: the receiver asks for exactly std::int32_t and treats
    // another type as malformed.
    view->RPC(kItemUseRpc, rooms::RpcTarget::Others, static_cast<std::int32_t>(item->m_ItemDefinition->m_ID),
              item->UseDirection());
}

void NetworkItemMonitor::OnItemStartUse(UsableItem* item, bool start) {
    rooms::NetworkView* view = m_NetworkView.Get();
    // The event comes for the start and the end of a use; only the end is sent from here.
    if (start || !item || !view || !view->IsMine() || !item->m_ItemDefinition) return;
    view->RPC(kItemStopRpc, rooms::RpcTarget::Others, static_cast<std::int32_t>(item->m_ItemDefinition->m_ID));
}

// The sender is checked before the arguments are looked at, and args[0] is read only when
// wellFormed is true, since the array may be empty. The one null answer without an error line is
// the view being gone.
UsableItem* NetworkItemMonitor::CalledItem(const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info,
                                           const char* what, bool wellFormed) {
    const rooms::NetworkView* view = m_NetworkView.Get();
    GameObject& character = GetGameObject();
    if (!view) return nullptr;
    if (info.sender != view->ControllerActorNr()) {
        detail::Error(&character, std::string("an ") + what + " from actor " + std::to_string(info.sender) +
                                      ", who does not control the character; ignored");
        return nullptr;
    }
    const auto* id = wellFormed ? args[0].Get<std::int32_t>() : nullptr;
    if (!id) {
        detail::Error(&character,
                      std::string("a malformed ") + what + " (" + std::to_string(args.size()) + " arguments); ignored");
        return nullptr;
    }
    // Several items may share a definition id. The first usable one in the inventory's order is
    // taken, and an item that is not a UsableItem is passed over.
    const Inventory* inventory = character.GetComponent<Inventory>();
    if (inventory)
        for (Item* candidate : inventory->Items())
            if (candidate->m_ItemDefinition && candidate->m_ItemDefinition->m_ID == *id)
                if (auto* usable = dynamic_cast<UsableItem*>(candidate)) return usable;
    detail::Error(&character, std::string("an ") + what + " names item definition " + std::to_string(*id) +
                                  ", which the character has no usable item of; ignored");
    return nullptr;
}

void NetworkItemMonitor::OnItemUseRpc(const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info) {
    // The size is tested first so that both indexes exist; Get answers null for an argument of
    // another type.
    const bool wellFormed = args.size() == 2 && args[0].Get<std::int32_t>() && args[1].Get<Vector3>();
    UsableItem* item = CalledItem(args, info, "item use", wellFormed);
    if (!item) return;
    // CalledItem answers null for a malformed call, so the second argument is known to be a
    // Vector3 here.
    const Vector3 along = *args[1].Get<Vector3>();
    GameObject& character = GetGameObject();
    if (!along.IsFinite()) {
        detail::Error(&character, "an item use with a non-finite direction; ignored");
        return;
    }
    detail::ItemHook(character, *item, "replayed use", [&] { item->ReplayUse(along); });
}

void NetworkItemMonitor::OnItemStopRpc(const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info) {
    const bool wellFormed = args.size() == 1 && args[0].Get<std::int32_t>();
    UsableItem* item = CalledItem(args, info, "item stop", wellFormed);
    if (!item) return;
    detail::ItemHook(GetGameObject(), *item, "replayed end of use", [&] { item->ReplayStopUse(); });
}

}  // namespace engine::kit
