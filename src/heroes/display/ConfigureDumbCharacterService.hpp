#pragma once
// Places the selected loadout's display figure in the main lobby, once, when the lobby starts: the figure
// template of the loadout stored under "army", made at m_Position's pose under m_Parent and handed the loadout.
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"

namespace zk {

class ConfigureDumbCharacterService : public Service {
public:
    // Designer-set.
    engine::Ref<engine::Transform> m_Parent;
    engine::Ref<engine::Transform> m_Position;

    // The figure made, or none (no loadout, a failed load, or not yet).
    [[nodiscard]] engine::GameObject* Figure() const { return m_Figure.Get(); }

protected:
    // Before the first update: loads and places the figure. With no loadout nothing is made; a failed load is an
    // error line. Destroying the service before the template arrives makes no figure.
    void Start() override;

private:
    static engine::FireAndForget Place(engine::Ref<ConfigureDumbCharacterService> self);

    engine::Ref<engine::GameObject> m_Figure;
};

}  // namespace zk
