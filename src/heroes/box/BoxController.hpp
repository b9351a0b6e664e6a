#pragma once
// One box model of the box-opener view: the model of one box id, opened by the player's tap and closed by the end
// of its opening animation, which calls OnAnimationEnd and PlayAudio back.
#include <cstdint>
#include <functional>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AudioClip.hpp"
#include "framework/Controller.hpp"
#include "framework/LocalizationController.hpp"

namespace zk {

class BoxController : public Controller {
public:
    // The player tapped an open box model (raised for every tap).
    static inline engine::Event<> OnOpen;
    // A model's opening animation has ended.
    static inline engine::Event<> OnEnded;

    // Designer-set.
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<LocalizationController> m_BoxName;  // optional
    std::int32_t m_BoxId = 0;
    engine::Ref<engine::GameObject> m_Effect;

    using Controller::Initialize;
    // Shows the localised name of the box id (when a name widget is set) and activates the model. No loaded report.
    void Initialize(const ParamsPtr& params) override;
    // Raises OnOpen, then sets the animator flag "Open".
    void Open();
    // Called by the opening animation: raises OnEnded, clears "Open" and deactivates the model.
    void OnAnimationEnd();
    // Called by the opening animation for its sounds: a 2D effect at 0.85.
    static void PlayAudio(const engine::AudioClip& clip);
    [[nodiscard]] bool IsId(std::int32_t boxId) const { return m_BoxId == boxId; }

    static constexpr const char* kOpenFlag = "Open";

protected:
    // The opening clip calls OnAnimationEnd by name.
    void Awake() override;
    // Every frame while the model is shown: a primary pointer press or a beginning touch opens it.
    void Update() override;
};

// The older chest screens' box: runs its callback when its opening animation ends.
class ChestBoxController : public engine::Behaviour {
public:
    // Designer-set.
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::GameObject> m_Effect;

    // Sets "Open" and keeps the callback for the animation's end.
    void Initialize(std::function<void()> onEnded);
    // Called by the opening animation: runs the kept callback (when set) and hides its own object.
    void OnAnimationEnd();

private:
    std::function<void()> m_OnEnded;
};

}  // namespace zk
