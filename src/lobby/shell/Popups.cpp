/*
 * Keeps one static stack shared by the pop-ups and shows or hides their containers as it changes.
 * Open puts a pop-up on top; Close only starts the ending, and OnCloseAnimationEnded takes it off.
 * Until then a closing pop-up still counts in Top and OpenStack, although IsOpen is already false.
 */
#include "lobby/shell/Popups.hpp"

#include <algorithm>

#include "framework/PlayClip.hpp"

namespace zk {

namespace {

// Bottom first. Refs: a pop-up destroyed with its scene drops out by itself.
std::vector<engine::Ref<PopupManager>>& Stack() {
    static std::vector<engine::Ref<PopupManager>> stack;
    return stack;
}

void Prune() {
    std::erase_if(Stack(), [](const engine::Ref<PopupManager>& popup) { return !popup; });
}

void ShowContainer(PopupManager* popup, bool shown) {
    if (popup && popup->m_PopupContainer) popup->m_PopupContainer->SetActive(shown);
}

}  // namespace

std::vector<PopupManager*> PopupManager::OpenStack() {
    Prune();
    std::vector<PopupManager*> open;
    for (const auto& popup : Stack()) open.push_back(popup.Get());
    return open;
}

PopupManager* PopupManager::Top() {
    Prune();
    return Stack().empty() ? nullptr : Stack().back().Get();
}

void PopupManager::Open() {
    if (m_Opened) return;
    if (m_AudioOpen.IsValid()) PlayClip::PlayFX(m_AudioOpen, false);
    PopupManager* below = Top();
    if (below && below != this) ShowContainer(below, false);
    // A pop-up reopened while its close animation runs is still stacked. Leaving first turns A, B
    // into B, A when A reopens, rather than listing A twice.
    Leave();
    Stack().emplace_back(this);
    m_Stacked = true;
    ShowContainer(this, true);
    if (m_Animator) m_Animator->SetTrigger("Open");
    m_Opened = true;
}

void PopupManager::Close() {
    if (!m_Opened) return;
    if (m_AudioClose.IsValid()) PlayClip::PlayFX(m_AudioClose, false);
    // Cleared before the call below, because OnCloseAnimationEnded returns at once while m_Opened
    // is true.
    m_Opened = false;
    if (m_Animator)
        m_Animator->SetTrigger("Close");
    else
        OnCloseAnimationEnded();
}

void PopupManager::OnCloseAnimationEnded() {
    if (m_Opened) return;  // opened again before the animation ended
    ShowContainer(this, false);
    // Read before Leave changes the stack. A pop-up that closes beneath another must not touch
    // what is shown on top.
    const bool wasTop = Top() == this;
    Leave();
    if (wasTop) ShowContainer(Top(), true);
}

void PopupManager::Leave() {
    if (!m_Stacked) return;
    std::erase_if(Stack(), [this](const engine::Ref<PopupManager>& popup) { return popup.Get() == this; });
    m_Stacked = false;
}

void PopupManager::OnDestroy() {
    const bool wasTop = Top() == this;
    Leave();
    if (wasTop) ShowContainer(Top(), true);
}

void ChangeCategoryPopupManager::InitializeAndOpen(const std::string& title, const std::string& description) {
    if (m_TitleText) m_TitleText->SetText(title);
    if (m_DescriptionText) m_DescriptionText->SetText(description);
    Open();
}

}  // namespace zk
