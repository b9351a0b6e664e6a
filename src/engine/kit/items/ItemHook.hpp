#pragma once
// Internal: runs a hook of an item (game code); a throw is logged with the character's and the item's
// names and answers false.
#include <string>
#include <typeinfo>
#include <utility>

#include "engine/GameObject.hpp"
#include "engine/kit/KitLog.hpp"

namespace engine::kit::detail {

template <typename ItemType, typename Fn>
bool ItemHook(const GameObject& character, const ItemType& item, const char* hook, Fn&& fn) {
    return Guarded(&character, false, std::forward<Fn>(fn), [&] {
        return "the item '" + item.GetGameObject().Name() + "' (" + TypeName(typeid(item)) + ") " + hook;
    });
}

}  // namespace engine::kit::detail
