#pragma once
// Which networked character a collider belongs to, for the zones: its hub and view found on the collider's
// object or a parent (a weapon or limb collider counts for its character).
#include "engine/Component.hpp"

namespace engine {
class Collider;
namespace rooms {
class NetworkView;
}
}  // namespace engine

namespace zk {

class CharacterManager;

struct KillZoneCopy {
    CharacterManager* hub = nullptr;
    engine::rooms::NetworkView* view = nullptr;  // both set, or both nullptr
};

// Nothing for a collider whose object carries ignoredTag (nullptr: none), or without a view or hub above it.
KillZoneCopy KillZoneCopyOf(const engine::Collider& collider, const char* ignoredTag = nullptr);

}  // namespace zk
