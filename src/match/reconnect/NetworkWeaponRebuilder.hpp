#pragma once
// A marker on networked weapons; no behaviour of its own.
#include "engine/Component.hpp"

namespace zk {

class NetworkWeaponRebuilder : public engine::Behaviour {};

}  // namespace zk
