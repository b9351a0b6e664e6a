#pragma once
// The lobby's reveal: once the listed widgets have reported themselves loaded as many times as the list is
// long, the lobby animator's "Load" trigger is set at the end of that frame. Reports are counted, not
// widgets; an empty list never reveals.
#include <vector>

#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/media/Animator.hpp"
#include "framework/Controller.hpp"

namespace zk {

class MainLoaderService : public Service {
public:
    static constexpr const char* kLoadTrigger = "Load";

    // Designer-set.
    engine::Ref<engine::Animator> m_Animator;
    std::vector<engine::Ref<Controller>> m_ControllersToAwait;

    int m_CurrentLoaded = 0;
    int m_LoadAnimationHash = 0;

    void OnControllerLoaded(Controller& controller);
    static engine::Routine LoadMain(engine::Ref<MainLoaderService> self);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace zk
