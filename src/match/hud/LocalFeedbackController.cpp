/*
 * Shows and hides the local player's match notices in answer to two bus events. The controller
 * registers for both on creation, compares the id with each item of its list, and calls Initialize
 * on matches that are available or Deinitialize on every match. Most items find out what a record
 * holds through dynamic_cast, so a record of another kind gives blank or neutral output instead of
 * failing. Timed and animated items stay busy until their timer, the end of the animation or a
 * close event releases them, while the result items accept a notice at any time.
 */
#include "match/hud/LocalFeedbackController.hpp"

#include <algorithm>
#include <utility>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "match/hud/anim/HudAnimations.hpp"

namespace zk {

namespace {

constexpr float kStreakShownSeconds = 3;

void SetAlpha(const engine::Ref<engine::CanvasGroup>& group, float alpha) {
    if (engine::CanvasGroup* g = group.Get()) g->SetAlpha(alpha);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

// dynamic_cast of a null pointer yields null, so empty data takes the same path as a record of
// another kind.
std::string PlayerMessageOf(const LocalFeedbackItemDataPtr& data) {
    const auto* player = dynamic_cast<const PlayerFeedbackItemData*>(data.get());
    return player ? player->Message() : std::string();
}

// ---- the plain text item

void LocalFeedbackItem::Initialize(const LocalFeedbackItemDataPtr& data) {
    // Holding the record is what makes this item busy: IsAvailable tests m_Data and Deinitialize
    // resets it.
    m_Data = data;
    std::string text = m_Message;
    // The number goes onto a copy of m_Message, so the designer's text survives repeated notices:
    // "Place" with position 2 gives "Place 2", an empty message gives "2". A player record
    // replaces the text entirely.
    if (const auto* positional = dynamic_cast<const GamePositionalFeedbackItemData*>(m_Data.get()))
        text += (text.empty() ? "" : " ") + std::to_string(positional->m_Position);
    else if (dynamic_cast<const PlayerFeedbackItemData*>(m_Data.get()))
        text = PlayerMessageOf(m_Data);
    else if (const auto* streak = dynamic_cast<const KillerCounterFeedbackItemData*>(m_Data.get()))
        text += (text.empty() ? "" : " ") + std::to_string(streak->Kills());
    if (m_Text) m_Text->SetText(text);
    GetGameObject().SetActive(true);
}

void LocalFeedbackItem::Deinitialize() {
    m_Data.reset();
    GetGameObject().SetActive(false);
}

// ---- KilledByLocalFeedbackItem

void KilledByLocalFeedbackItem::Initialize(const LocalFeedbackItemDataPtr& data) {
    if (m_Text) m_Text->SetText(PlayerMessageOf(data));
    if (BubbleUpAnimation* bubble = m_BubbleUpAnimation.Get())
        bubble->OnAnimatorEnd.AddListener(this, &KilledByLocalFeedbackItem::OnAnimationEnd);
    SetAlpha(m_CanvasGroup, 1);
    m_Available = false;
    // Started last, once the listener is in place and the item is marked busy, so that
    // OnAnimationEnd finds a complete state to undo.
    if (BubbleUpAnimation* bubble = m_BubbleUpAnimation.Get()) bubble->InitializeAnimation();
}

void BubbleFeedbackItem::Free() {
    m_Available = true;
    SetAlpha(m_CanvasGroup, 0);
}

void BubbleFeedbackItem::Deinitialize() { Free(); }

void KilledByLocalFeedbackItem::OnAnimationEnd() {
    Free();
    if (BubbleUpAnimation* bubble = m_BubbleUpAnimation.Get())
        bubble->OnAnimatorEnd.RemoveListener(this, &KilledByLocalFeedbackItem::OnAnimationEnd);
}

// ---- EliminatedLocalFeedbackItem

void EliminatedLocalFeedbackItem::Initialize(const LocalFeedbackItemDataPtr& data) {
    SetAlpha(m_CanvasGroup, 0);
    if (m_Text) m_Text->SetText(PlayerMessageOf(data));
    if (BubbleUpAnimation* bubble = m_BubbleUpAnimation.Get())
        bubble->OnAnimatorEndDelegate.Add(this, &EliminatedLocalFeedbackItem::OnAnimationEnd);
    SetAlpha(m_CanvasGroup, 1);
    m_Available = false;
    if (engine::AudioSource* audio = m_AudioSource.Get()) audio->Play();
    if (BubbleUpAnimation* bubble = m_BubbleUpAnimation.Get()) bubble->InitializeAnimation();
}

void EliminatedLocalFeedbackItem::OnAnimationEnd() {
    Free();
    if (BubbleUpAnimation* bubble = m_BubbleUpAnimation.Get())
        bubble->OnAnimatorEndDelegate.Remove(this, &EliminatedLocalFeedbackItem::OnAnimationEnd);
}

// ---- KillerCounterFeedbackItem

void KillerCounterFeedbackItem::Awake() {
    RegisterMessage("Hide", [this] { Hide(); });
}

void KillerCounterFeedbackItem::Initialize(const LocalFeedbackItemDataPtr& data) {
    // Deinitialize hides the item but leaves its timer pending. Shown at 0 s, closed at 1 s and
    // shown again at 2 s, the item would vanish at 3 s instead of 5 s without this cancel.
    CancelInvoke("Hide");
    SetAlpha(m_CanvasGroup, 0);
    const auto* streak = dynamic_cast<const KillerCounterFeedbackItemData*>(data.get());
    const std::int32_t kills = streak ? streak->Kills() : 0;
    // At most one of the three groups is visible: 2 kills light the double, 3 the triple, 5 the
    // multiple, and 0 or 1 none.
    SetAlpha(m_DoubleKill, kills == 2 ? 1 : 0);
    SetAlpha(m_TripleKill, kills == 3 ? 1 : 0);
    SetAlpha(m_MultipleKill, kills > 3 ? 1 : 0);
    // Leaves before the item is marked busy, so a short streak does not block the next notice.
    if (kills < 2) return;
    SetAlpha(m_CanvasGroup, 1);
    m_Available = false;
    Invoke("Hide", kStreakShownSeconds);
}

void KillerCounterFeedbackItem::Hide() {
    SetAlpha(m_CanvasGroup, 0);
    m_Available = true;
}

void KillerCounterFeedbackItem::Deinitialize() { Hide(); }

// ---- the result items

void GameWinFeedbackItem::Initialize(const LocalFeedbackItemDataPtr& /*data*/) {
    GetGameObject().SetActive(true);
    SetActive(m_GameWin, true);
}

void GameWinFeedbackItem::Deinitialize() { GetGameObject().SetActive(false); }

void GameLooseFeedbackItem::Initialize(const LocalFeedbackItemDataPtr& /*data*/) {
    GetGameObject().SetActive(true);
    SetActive(m_GameLoose, true);
}

void GameLooseFeedbackItem::Deinitialize() { GetGameObject().SetActive(false); }

void GamePositionalFeedbackItem::Initialize(const LocalFeedbackItemDataPtr& data) {
    const auto* positional = dynamic_cast<const GamePositionalFeedbackItemData*>(data.get());
    // Positions count from 0, with -1 for a tie. The fallback -2 matches none of the branches
    // below, so a record of another kind switches on no place object.
    const std::int32_t position = positional ? positional->Position() : -2;
    if (position == -1) SetActive(m_Tie, true);
    if (position == 0) SetActive(m_FirstPlace, true);
    if (position == 1) SetActive(m_SecondPlace, true);
    if (position == 2) SetActive(m_ThirdPlace, true);
    if (position > 2) SetActive(m_GameLoose, true);
    GetGameObject().SetActive(true);
}

void GamePositionalFeedbackItem::Deinitialize() { GetGameObject().SetActive(false); }

// ---- LocalFeedbackController

void LocalFeedbackController::Awake() {
    m_ItemsLength = m_Items.size();
    m_FeedbackToken = engine::EventBus::Register("OnLocalFeedback", this, &LocalFeedbackController::OnLocalFeedback);
    m_CloseToken = engine::EventBus::Register("OnCloseFeedback", this, &LocalFeedbackController::OnCloseFeedback);
}

void LocalFeedbackController::OnDestroy() {
    engine::EventBus::Unregister(m_FeedbackToken);
    engine::EventBus::Unregister(m_CloseToken);
    m_FeedbackToken = m_CloseToken = 0;
}

void LocalFeedbackController::OnLocalFeedback(std::int32_t id, const LocalFeedbackItemDataPtr& data) {
    // The base item counts as busy only while it holds data, so an empty record would leave it
    // shown yet still available.
    if (!data) {
        engine::Log::Error("[match] local feedback " + std::to_string(id) + " without data; not shown");
        return;
    }
    // The smaller count keeps the index in bounds if the list has shrunk since Awake.
    const std::size_t count = std::min(m_ItemsLength, m_Items.size());
    for (std::size_t i = 0; i < count; ++i) {
        LocalFeedbackItem* item = m_Items[i].Get();
        if (item && item->IsId(id) && item->IsAvailable()) item->Initialize(data);
    }
}

void LocalFeedbackController::OnCloseFeedback(std::int32_t id) {
    const std::size_t count = std::min(m_ItemsLength, m_Items.size());
    for (std::size_t i = 0; i < count; ++i) {
        LocalFeedbackItem* item = m_Items[i].Get();
        // Availability is not tested here, since a busy item is the one that needs closing.
        if (item && item->IsId(id)) item->Deinitialize();
    }
}

}  // namespace zk
