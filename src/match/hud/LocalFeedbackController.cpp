#include "match/hud/LocalFeedbackController.hpp"

#include <utility>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace zk {

void LocalFeedbackItem::Show(LocalFeedbackItemDataPtr data) {
    m_Data = std::move(data);
    std::string text = m_Message;
    if (const auto* positional = dynamic_cast<const GamePositionalFeedbackItemData*>(m_Data.get()))
        text += (text.empty() ? "" : " ") + std::to_string(positional->m_Position);
    else if (const auto* player = dynamic_cast<const PlayerFeedbackItemData*>(m_Data.get()))
        text = player->Message();
    else if (const auto* streak = dynamic_cast<const KillerCounterFeedbackItemData*>(m_Data.get()))
        text += (text.empty() ? "" : " ") + std::to_string(streak->Kills());
    if (m_Text) m_Text->SetText(text);
    GetGameObject().SetActive(true);
}

void LocalFeedbackItem::Close() {
    m_Data.reset();
    GetGameObject().SetActive(false);
}

void LocalFeedbackController::OnEnable() {
    m_FeedbackToken = engine::EventBus::Register("OnLocalFeedback", this, &LocalFeedbackController::OnLocalFeedback);
    m_CloseToken = engine::EventBus::Register("OnCloseFeedback", this, &LocalFeedbackController::OnCloseFeedback);
}

void LocalFeedbackController::OnDisable() {
    engine::EventBus::Unregister(m_FeedbackToken);
    engine::EventBus::Unregister(m_CloseToken);
    m_FeedbackToken = m_CloseToken = 0;
}

void LocalFeedbackController::OnLocalFeedback(std::int32_t id, const LocalFeedbackItemDataPtr& data) {
    if (!data) {
        engine::Log::Error("[match] local feedback " + std::to_string(id) + " without data; not shown");
        return;
    }
    for (const engine::Ref<LocalFeedbackItem>& item : m_Items)
        if (item && item->m_Id == id && item->IsFree()) item->Show(data);
}

void LocalFeedbackController::OnCloseFeedback(std::int32_t id) {
    for (const engine::Ref<LocalFeedbackItem>& item : m_Items)
        if (item && item->m_Id == id) item->Close();
}

}  // namespace zk
