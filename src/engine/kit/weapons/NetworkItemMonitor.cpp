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
    if (!m_NetworkView) {
        detail::Error(&GetGameObject(), "a network item monitor without a network view on its object; uses stay here");
        return;
    }
    m_NetworkView->AddRpc(kItemUseRpc, *this, [this](const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info) {
        OnItemUseRpc(args, info);
    });
    m_UseToken = Listen(&GetGameObject(), events::OnUseAbilityUsedItem, this, &NetworkItemMonitor::OnUsedItem);
}

void NetworkItemMonitor::OnDestroy() {
    if (m_UseToken != 0) EventBus::Unregister(m_UseToken);
    m_UseToken = 0;
}

void NetworkItemMonitor::OnUsedItem(UsableItem* item) {
    rooms::NetworkView* view = m_NetworkView.Get();
    if (!item || !view || !view->IsMine() || !item->m_ItemDefinition) return;
    view->RPC(kItemUseRpc, rooms::RpcTarget::Others, static_cast<std::int32_t>(item->m_ItemDefinition->m_ID),
              item->UseDirection());
}

void NetworkItemMonitor::OnItemUseRpc(const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info) {
    const rooms::NetworkView* view = m_NetworkView.Get();
    GameObject& character = GetGameObject();
    if (!view) return;
    if (info.sender != view->ControllerActorNr()) {
        detail::Error(&character, "an item use from actor " + std::to_string(info.sender) +
                                      ", who does not control the character; ignored");
        return;
    }
    const auto* id = args.size() == 2 ? args[0].Get<std::int32_t>() : nullptr;
    const auto* direction = args.size() == 2 ? args[1].Get<Vector3>() : nullptr;
    if (!id || !direction) {
        detail::Error(&character, "a malformed item use (" + std::to_string(args.size()) + " arguments); ignored");
        return;
    }
    if (!direction->IsFinite()) {
        detail::Error(&character, "an item use with a non-finite direction; ignored");
        return;
    }
    const Inventory* inventory = character.GetComponent<Inventory>();
    UsableItem* item = nullptr;
    if (inventory)
        for (Item* candidate : inventory->Items())
            if (candidate->m_ItemDefinition && candidate->m_ItemDefinition->m_ID == *id)
                if ((item = dynamic_cast<UsableItem*>(candidate))) break;
    if (!item) {
        detail::Error(&character, "an item use names item definition " + std::to_string(*id) +
                                      ", which the character has no usable item of; ignored");
        return;
    }
    const Vector3 along = *direction;
    detail::ItemHook(character, *item, "replayed use", [&] { item->ReplayUse(along); });
}

}  // namespace engine::kit
