#pragma once
// Freeze: the character effect of a freezing hit. For m_FreezeDuration seconds the character almost stops
// (time scale 0.05, the motor acceleration forced to m_FreezeMotorAcceleration, no jump), wears the ice
// material over its own and shows the ice effect; "OnFreeze"(true / false) on the character at the start and
// the end. A respawn ends it at once. The materials each renderer had before its first coat are kept, so
// every thaw returns the character to its own skin.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/Effect.hpp"
#include "engine/render/Material.hpp"

namespace engine {
class GameObject;
class Renderer;
}  // namespace engine

namespace zk {

inline constexpr const char* kOnFreeze = "OnFreeze";

class Freeze : public engine::kit::Effect {
public:
    float m_FreezeDuration = 4;
    engine::Vector3 m_FreezeMotorAcceleration{0.1f, 0, 0.1f};
    engine::MaterialPtr m_IcedMaterial;
    engine::Ref<engine::GameObject> m_RenderersParent;
    engine::Ref<engine::GameObject> m_Effect;

    [[nodiscard]] bool EffectRunning() const { return m_EffectStarted; }
    [[nodiscard]] float ElapsedTime() const { return m_ElapsedTime; }

    void Awake() override;
    void EffectStarted() override;
    void Update() override;
    void EffectStopped() override;
    void OnDestroy() override;

private:
    void SetJump(bool enabled) const;

    float m_ElapsedTime = 0;
    engine::Vector3 m_StartedFreezeAcceleration;
    std::vector<engine::Ref<engine::Renderer>> m_MeshRenderer;
    // By the renderer's instance id.
    std::map<std::uint64_t, std::vector<engine::MaterialPtr>> m_OldMaterials;
    bool m_EffectStarted = false;
    engine::EventToken m_RespawnToken = 0;
};

}  // namespace zk
