#pragma once
// A service with one designer-set flag and no behaviour.
#include "framework/Controller.hpp"

namespace zk {

class UnlockCursorService : public Service {
public:
    // Designer-set.
    bool m_UnlockCursor = false;
};

}  // namespace zk
