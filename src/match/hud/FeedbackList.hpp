#pragma once
// The list of texts the room server sends for the HUD (room event Feedback, 108): each text takes the first
// free line of the pool (a new copy of the line template when every line is busy), goes to the top of the list
// and pulses in and out with its scale animation; the line is free again at the animation's end. Lines are never
// destroyed: the pool grows to the most lines shown at once. Main thread only.
//
//   list.m_FeedbackItemTemplate = &templateLine;   // a line made from a template, kept inactive
//   network.m_FeedbackController = &list;          // hands it the room server's texts
#include <string>
#include <vector>

#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

class FeedbackAnimation;

class FeedbackItemController : public Core {
public:
    // Designer-set.
    engine::Ref<engine::Text> m_Text;
    engine::Ref<FeedbackAnimation> m_FeedbackAnimation;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;
    bool m_Available = true;

    void Initialize(const std::string& message);
    void OnAnimationEnd();
};

class FeedbackController : public Core {
public:
    engine::Ref<FeedbackItemController> m_FeedbackItemTemplate;  // designer-set
    std::vector<engine::Ref<FeedbackItemController>> m_FeedbackItemControllersPool;

    void OnFeedback(const std::string& message);
};

class NetworkFeedbackController : public Core {
public:
    engine::Ref<FeedbackController> m_FeedbackController;  // designer-set

    void OnFeedbackEvent(const engine::rooms::RoomArray& payload);

protected:
    // Creation: listens to the room server's texts until destruction.
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zk
