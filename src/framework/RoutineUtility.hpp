#pragma once
// Runs engine routines for code that is not a scene component (class-wide dispatchers, caches, records,
// tasks). The routines run on one holder component, on a holder object created on first use in the scene
// new objects go to (the active scene, or the scene being loaded while its objects wake). The holder
// belongs to that scene: when the scene unloads, the holder and every routine on it end, and the next use
// creates a fresh holder in the scene active then.
//
//   RoutineUtility::ExecuteRoutine(SendLater(std::move(event)));   // 0 when it could not start
//
// So a routine lives at most until the next single scene load replaces the scene it was started in;
// code that must outlive a scene change starts its routine after the change.
#include <cstdint>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "framework/Core.hpp"

namespace zk {

class RoutineUtility : public Core {
public:
    // The current holder, or nothing.
    static engine::Ref<RoutineUtility> s_Instance;
    // Whether a holder has been made since the last reset.
    static bool s_Initialized;

    // The holder, created in the scene new objects go to when there is none (or the one recorded is gone or no
    // longer active). nullptr, with an error line, when no engine runs or that scene is not live (being built
    // or unloaded).
    static RoutineUtility* Instance();

    // Starts the routine on the holder; it runs until it finishes or the holder is destroyed.
    // Returns the routine's id (for StopRoutine on Instance()), or 0 when it could not be started.
    static engine::RoutineId ExecuteRoutine(engine::Routine routine);

    // The name of the holder object.
    static constexpr const char* kHolderName = "RoutineUtility";

protected:
    // Each time the holder becomes enabled: it becomes the holder when none is recorded, and withdraws its
    // registration for the scene-unloaded notice.
    void OnEnable() override;
    // When the holder is disabled (its scene unloading, or its object deactivated): registers for the
    // scene-unloaded notice, on which the recorded holder is forgotten.
    void OnDisable() override;

private:
    void WithdrawUnloadRegistration();
    // The scene-unloaded notice after the holder `holderId` was disabled (the holder may be gone by then).
    static void OnSceneUnloaded(const engine::Ref<RoutineUtility>& holder, std::uint64_t holderId,
                                engine::EventToken token);

    engine::EventToken m_UnloadToken = 0;
};

}  // namespace zk
