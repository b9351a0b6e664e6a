/*
 * Shows server texts as reusable HUD lines. An event payload is checked and decoded by the network
 * controller, which passes the message to the list; the list picks or creates a line, and the line
 * shows itself and starts its animation. The m_Available flag ties the two ends together: showing
 * a line clears it, and the animation's end callback sets it so that the list can pick the line
 * again.
 */
#include "match/hud/FeedbackList.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/RoomEventPayloads.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/hud/anim/HudAnimations.hpp"

namespace zk {

void FeedbackItemController::Initialize(const std::string& message) {
    FeedbackAnimation* animation = m_FeedbackAnimation.Get();
    // Subscribed before the animation starts and removed when it ends, so a reused line does not
    // pile up callbacks.
    if (animation) animation->OnAnimatorEnd.Add(this, &FeedbackItemController::OnAnimationEnd);
    if (m_Text) m_Text->SetText(message);
    if (m_CanvasGroup) m_CanvasGroup->SetAlpha(1);
    m_Available = false;
    // A line copied from an inactive template starts out inactive, so it is switched on before its
    // animation begins.
    GetGameObject().SetActive(true);
    GetGameObject().GetTransform().SetAsFirstSibling();  // the newest line on top
    if (animation) animation->InitializeAnimation();
}

void FeedbackItemController::OnAnimationEnd() {
    m_Available = true;
    // The line is hidden by its alpha alone; its object stays active while it waits in the pool.
    if (m_CanvasGroup) m_CanvasGroup->SetAlpha(0);
    if (FeedbackAnimation* animation = m_FeedbackAnimation.Get())
        animation->OnAnimatorEnd.Remove(this, &FeedbackItemController::OnAnimationEnd);
}

void FeedbackController::OnFeedback(const std::string& message) {
    FeedbackItemController* line = nullptr;
    for (const engine::Ref<FeedbackItemController>& pooled : m_FeedbackItemControllersPool)
        if (pooled && pooled->m_Available) {
            line = pooled.Get();
            break;
        }
    if (!line) {
        const FeedbackItemController* original = m_FeedbackItemTemplate.Get();
        if (!original) {
            engine::Log::Error("[match] the feedback list has no line template; \"" + message + "\" not shown");
            return;
        }
        const engine::GameObject& source = original->GetGameObject();
        // The copy gets the template's parent, so moving it to first sibling orders it among the
        // other lines.
        engine::GameObject* copy = engine::Instantiate(source, source.Parent(), false);
        line = copy ? copy->GetComponent<FeedbackItemController>() : nullptr;
        if (!line) {
            engine::Log::Error("[match] the feedback list's line template made no line; \"" + message + "\" not shown");
            return;
        }
        m_FeedbackItemControllersPool.emplace_back(line);
    }
    line->Initialize(message);
}

void NetworkFeedbackController::Awake() {
    NetworkEventHandler::Register(Feedback::EvCode, {this, &NetworkFeedbackController::OnFeedbackEvent});
}

void NetworkFeedbackController::OnDestroy() {
    // Must name the same event code, object and method as the registration in Awake, or the
    // handler would outlive this object.
    NetworkEventHandler::Unregister(Feedback::EvCode, {this, &NetworkFeedbackController::OnFeedbackEvent});
}

void NetworkFeedbackController::OnFeedbackEvent(const engine::rooms::RoomArray& payload) {
    // The match feed hears the same event and says why a payload is refused; one line per payload is enough.
    if (PayloadFault(ServerToClientPayloads::Feedback, payload)) return;
    const auto feedback = Feedback::Read(payload);
    if (feedback && m_FeedbackController) m_FeedbackController->OnFeedback(feedback->m_Message);
}

}  // namespace zk
