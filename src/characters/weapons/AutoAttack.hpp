#pragma once
// How the character's use ability starts and stops, by control rig (the stored "rig_type": NORMAL 0, PRO 1):
// with the button on both. On the NORMAL rig, "OnNoobCanAutoAttack" on the character switches it to firing by
// itself kSwitchDelay seconds later, and "OnNoobCanNotAutoAttack" back to the button (stopping a use that
// runs); on the PRO rig both change nothing. Set up again at "OnRigChanged" (global) and at each "OnRespawn".
// Main thread only.
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"

namespace engine::kit {
class CharacterLocomotion;
class Use;
}  // namespace engine::kit

namespace zk {

enum class RigType { NORMAL = 0, PRO = 1 };

class AutoAttack : public engine::Behaviour {
public:
    static constexpr const char* kRigTypeKey = "rig_type";
    static constexpr float kSwitchDelay = 0.5f;

    // --- Designer-set.
    engine::Ref<engine::GameObject> character;
    engine::Ref<engine::kit::CharacterLocomotion> locomotion;

    // Starts the use ability (an error line without a locomotion); Stop ends every ability of the locomotion.
    void Use();
    void Stop();
    [[nodiscard]] RigType Rig() const { return m_RType; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SetUp();
    void ByButton();
    void Automatic(bool on);
    // The locomotion's use ability, or nullptr (abilities live as long as their locomotion).
    [[nodiscard]] engine::kit::Use* UseAbility() const;

    bool setted = false;
    RigType m_RType = RigType::NORMAL;
    engine::EventToken m_RigToken = 0, m_RespawnToken = 0, m_CanToken = 0, m_CanNotToken = 0;
};

}  // namespace zk
