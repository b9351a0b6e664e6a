#pragma once
// Whether the post-game scene's play-again button may be used: a new player (still in the guided start)
// does not see it, and in a player team only the team's leader may start the next match. Each check runs at
// creation and again on Check(). Main thread only.
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"

namespace zk {

class PlayAgainCheckIsNew : public engine::Behaviour {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<engine::Button> m_PlayButton;

    // Hides the button for a new player, or when the profile cannot be had.
    void Check();

protected:
    // Creation: the first check.
    void Awake() override;

private:
    static engine::FireAndForget Run(engine::Ref<PlayAgainCheckIsNew> self);
};

class PlayAgainCheckOnTeam : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<engine::Button> m_PlayButton;

    // Interactable without a player team, or for the team's creator.
    void Check();

protected:
    // Creation: the first check.
    void Awake() override;

private:
    static engine::FireAndForget Run(engine::Ref<PlayAgainCheckOnTeam> self);
};

}  // namespace zk
