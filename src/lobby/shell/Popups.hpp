#pragma once
// Animated pop-ups. Open shows the container and plays the open sound and trigger; Close plays the close
// sound and trigger, and the container hides when the close animation reports its end (at once when the
// pop-up has no animator). Opening or closing twice does nothing the second time.
//
// Open pop-ups stack: one opened over another hides the one below, and closing the top one shows the one
// below again, so a pop-up opened from another returns to it.
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

class PopupManager : public engine::Behaviour {
public:
    // Designer-set; the animator and the clips may be absent.
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::GameObject> m_PopupContainer;
    engine::AudioClip m_AudioOpen;
    engine::AudioClip m_AudioClose;

    void Open();
    void Close();
    // Called by the close animation when it ends.
    void OnCloseAnimationEnded();
    [[nodiscard]] bool IsOpen() const { return m_Opened; }

    // The open pop-ups, bottom first.
    [[nodiscard]] static std::vector<PopupManager*> OpenStack();
    // The pop-up on top, or nullptr.
    [[nodiscard]] static PopupManager* Top();

protected:
    void OnDestroy() override;

private:
    void Leave();

    bool m_Opened = false;
    bool m_Stacked = false;
};

// A pop-up with a title and a description (the game-mode category it explains).
class ChangeCategoryPopupManager : public PopupManager {
public:
    engine::Ref<engine::Text> m_TitleText;
    engine::Ref<engine::Text> m_DescriptionText;

    void InitializeAndOpen(const std::string& title, const std::string& description);
};

}  // namespace zk
