#pragma once
// The storm's line on the HUD: "Storm: not yet" until it is placed, then "Storm: step N, radius R m" (the
// safe circle's radius now, in whole metres), with " - you are outside!" while the local player's character
// is out of it. Written only when it changes.
#include <string>

#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace engine {
class Text;
}

namespace zk {

class NetworkStormController;

class StormStatus : public engine::Behaviour {
public:
    // Designer-set.
    engine::Ref<NetworkStormController> m_Storm;
    engine::Ref<engine::Text> m_Text;

    [[nodiscard]] std::string Line() const;

protected:
    void Update() override;
};

}  // namespace zk
