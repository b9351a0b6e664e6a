#pragma once
// Shows the application's version string in a label.
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

class ZentrikVersion : public Core {
public:
    // Designer-set.
    engine::Ref<engine::Text> m_VersionText;

protected:
    // When the object is first active: sets the label to the version.
    void Awake() override;
};

}  // namespace zk
