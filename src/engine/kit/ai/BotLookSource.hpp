#pragma once
// The look source of a bot: it looks from m_LookOffset (in the character's frame) at the point the bot aims
// at, or along the character's forward while it aims at nothing. The kit's weapons fire where the
// character's look source aims, so aiming a bot is setting this point. At creation, and on Restart, it
// attaches to the nearest locomotion's object above it (or its own object).
#include "engine/Math.hpp"
#include "engine/kit/LookSource.hpp"

namespace engine::kit {

class BotLookSource final : public LookSource {
public:
    Vector3 m_LookOffset{0, 1.6f, 0};

    // Looks at the point from now on; a non-finite point is ignored.
    void AimAt(Vector3 point);
    // Looks along the character's forward again.
    void StopAiming() { m_Aiming = false; }
    [[nodiscard]] bool IsAiming() const { return m_Aiming; }
    [[nodiscard]] Vector3 AimPoint() const { return m_AimPoint; }

    [[nodiscard]] Vector3 LookPosition() const override;
    [[nodiscard]] Vector3 LookDirection() const override;
    void Restart() override;

protected:
    // Once, when the object first becomes active: attaches to the character.
    void Awake() override;

private:
    Vector3 m_AimPoint;
    bool m_Aiming = false;
};

}  // namespace engine::kit
