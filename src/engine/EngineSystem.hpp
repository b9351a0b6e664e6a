#pragma once
// A process-wide service the frame loop drives beside the behaviours: input sampling, the collision
// world, navigation agents, animators. One instance per type per engine, created on first use and
// destroyed with the engine after every scene has gone, so components may unregister from it in OnDestroy.
namespace engine {

class EngineSystem {
public:
    EngineSystem() = default;
    virtual ~EngineSystem() = default;
    EngineSystem(const EngineSystem&) = delete;
    EngineSystem& operator=(const EngineSystem&) = delete;

    // Start of the frame, before pending scene operations: input is sampled here.
    virtual void OnFrameBegin() {}
    // After each fixed step's FixedUpdates, with the fixed delta: bodies move, contacts are reported.
    virtual void OnFixedStep(float /*fixedDelta*/) {}
    // After Update and before routines, with the scaled delta: agents and animators advance.
    virtual void OnUpdate(float /*deltaTime*/) {}
    // After LateUpdate, before end-of-frame routines.
    virtual void OnLateUpdate() {}
};

}  // namespace engine
