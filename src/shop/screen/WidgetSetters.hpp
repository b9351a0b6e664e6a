#pragma once
// The shop widgets' writes to designer-set references that may be empty.
#include <string>
#include <utility>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk::Zentrik::shopui {

inline void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}

inline void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace zk::Zentrik::shopui
