#pragma once
// A screen widget. A service fills it with Initialize(record); the base Initialize announces that the
// widget is loaded (class-wide list first, then this widget's own), which scene loaders count.
#include <memory>
#include <vector>

#include "engine/Event.hpp"
#include "framework/Core.hpp"
#include "framework/Params.hpp"

namespace zk {

class Controller : public Core {
public:
    // Every controller of every scene announces itself here.
    static engine::Event<Controller&> OnControllerLoaded;
    engine::Event<Controller&> LocalOnControllerLoaded;

    virtual void Initialize(const ParamsPtr& params);
    virtual void Initialize(const std::vector<ParamsPtr>& params);
    // Shows the widget (its object active).
    virtual void Activate();
    // Hides the widget (its object inactive).
    virtual void Deactivate();

protected:
    // The announcement itself, for overrides that call the base.
    void AnnounceLoaded();
};

class Service : public Core {
public:
    // Start-up work triggered explicitly, by the service itself or by a component of its scene.
    virtual void Initialize() {}
};

}  // namespace zk
