#pragma once
// Designer records of the ultimate and weapon set-up. They carry no behaviour; an older hero screen reads
// UltimateConfig (it shows the icon of the entry whose index matches and hides the others).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/assets/Sprite.hpp"
#include "framework/Core.hpp"
#include "heroes/Hero.hpp"

namespace zk {

struct UltimateConfig {
    std::int32_t index = 0;
    engine::Ref<engine::GameObject> ultimateIcon;
};

class WeaponAvatars : public Core {
public:
    std::vector<std::shared_ptr<engine::Sprite>> avatars;
};

class WeaponServerSetting : public Core {};

// A room-callback component in the designers' set-up; it does nothing with the callbacks.
class WeaponRarityState : public Core {
public:
    std::vector<std::string> stateNames;
    Zentrik::HeroPtr weapon;
};

}  // namespace zk
