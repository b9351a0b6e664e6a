#pragma once
// Placed on screens by the designers; it has no behaviour.
#include "framework/Core.hpp"

namespace zk {

class DragThresholdUtil : public Core {};

}  // namespace zk
