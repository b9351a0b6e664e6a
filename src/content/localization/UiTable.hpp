#pragma once
// The game's texts: the string table "UI", one row per key with its English and Spanish text.
#include <vector>

namespace content {

struct UiText {
    const char* key;
    const char* en;
    const char* es;
};

const std::vector<UiText>& UiTexts();

}  // namespace content
