/*
 * Drives the match HUD: input and pointer events switch panels, labels are filled from room,
 * profile and key data, the crosshair spread follows aiming, and captions play word by word. The
 * classes do not call one another here; they work on references and events wired from outside.
 * One-time setup sits in Awake or Start, and work that spans frames sits in Update, event handlers
 * or the caption routines.
 */
#include "match/hud/HudShell.hpp"

#include <algorithm>
#include <cctype>

#include "characters/hub/CharacterManager.hpp"
#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "engine/Routine.hpp"
#include "engine/Time.hpp"
#include "engine/device/Platform.hpp"
#include "engine/input/Cursor.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/Ability.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Aim.hpp"
#include "engine/kit/items/Item.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "match/RoomNetwork.hpp"
#include "match/flow/RoomController.hpp"
#include "profile/Profile.hpp"

namespace zk {

// --- HUDController

void HUDController::Awake() { m_InputsCount = m_HUDInputs.size(); }

void HUDController::Update() {
    engine::InputPlayer* player = engine::InputSystem::Get().GetPlayer(0);
    if (!player) return;
    // GetButton holds for every frame of a press, so the show event fires repeatedly and its
    // listeners must bear that. Hide fires on release and settings on the press itself. An empty
    // input name turns its entry off.
    if (!m_PlayerBoardShow.m_Input.empty() && player->GetButton(m_PlayerBoardShow.m_Input))
        m_PlayerBoardShow.m_Event.Invoke();
    if (!m_PlayerBoardHide.m_Input.empty() && player->GetButtonUp(m_PlayerBoardHide.m_Input))
        m_PlayerBoardHide.m_Event.Invoke();
    if (!m_SettingsShow.m_Input.empty() && player->GetButtonDown(m_SettingsShow.m_Input))
        m_SettingsShow.m_Event.Invoke();
}

// --- VirtualScoreboard

void VirtualScoreboard::OnPointerDown(engine::PointerEventData& /*data*/) {
    if (scoreboard) scoreboard->SetActive(true);
}

void VirtualScoreboard::OnPointerUp(engine::PointerEventData& /*data*/) {
    if (scoreboard) scoreboard->SetActive(false);
}

// --- SettingsController

void SettingsController::Show() {
    engine::GameObject* settings = m_Settings.Get();
    if (!settings) return;
    // One call serves as a toggle. Closing leaves the menu off and the container on; opening swaps
    // the two before the panel itself is activated, so it appears already arranged.
    if (settings->ActiveSelf()) {
        settings->SetActive(false);
        if (m_SettingsMenu) m_SettingsMenu->SetActive(false);
        if (m_SettingsContainer) m_SettingsContainer->SetActive(true);
        return;
    }
    if (m_SettingsMenu) m_SettingsMenu->SetActive(true);
    if (m_SettingsContainer) m_SettingsContainer->SetActive(false);
    settings->SetActive(true);
}

void SettingsController::Hide() {
    if (m_Settings) m_Settings->SetActive(false);
    // Only other platforms go on to free the cursor and make it visible.
    if (engine::Platform::IsMobilePlatform()) return;
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    engine::Cursor::SetVisible(true);
}

// --- MatchIdController

void MatchIdController::Update() {
    engine::Text* text = m_MatchIdText.Get();
    const engine::rooms::RoomClient& client = RoomNetwork::Client();
    // Polls until the client is in a room. A label that already holds text is left alone.
    if (!text || !client.InRoom() || !client.CurrentRoom() || !text->GetText().empty()) return;
    text->SetText(client.CurrentRoom()->name);
    SetEnabled(false);
}

// --- PrivateRoomTagController

void PrivateRoomTagController::Awake() {
    // Both RoomController values are read once, here, so they must be set before this object
    // wakes.
    if (!RoomController::IsPrivate) {
        GetGameObject().SetActive(false);
        return;
    }
    if (engine::Text* text = m_PrivateRoomTag.Get()) text->SetText(RoomController::CreatedPrivateRoomTag);
}

// --- CharacterNickname

void CharacterNickname::Awake() {
    if (engine::Text* text = m_NicknameText.Get()) text->SetText(RoomNetwork::Client().NickName());
    const auto profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    // With no stored profile the icon stays hidden until Verified is called.
    if (m_VerifyIcon) m_VerifyIcon->SetActive(profile && profile->Verified());
}

void CharacterNickname::Verified() {
    if (m_VerifyIcon) m_VerifyIcon->SetActive(true);
}

// --- KeyboardHUD

std::string KeyboardHUD::Label(engine::KeyCode key) {
    std::string name = engine::KeyCodeName(key);
    // "Alpha1" becomes "1", and "LeftShift" ends up as "LEFTSHIFT". The search restarts after each
    // cut, so repeated occurrences go too.
    for (std::size_t at = name.find("Alpha"); at != std::string::npos; at = name.find("Alpha")) name.erase(at, 5);
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    // A name made only of blanks has no first character to cut from and gives an empty label.
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

void KeyboardHUD::Start() {
    // Without a KeyOf hook the label shows Space. The positive side is asked for, and the label is
    // set once, so a later rebinding does not show here.
    m_KeyCode = KeyOf ? KeyOf(m_Key, m_Axe, true) : engine::KeyCode::Space;
    if (engine::Text* text = m_Text.Get()) text->SetText(Label(m_KeyCode));
}

// --- AimingCrosshair

void AimingCrosshair::Awake() {
    if (!m_Item) m_Item = GetComponent<engine::kit::Item>();
    engine::kit::Item* item = m_Item.Get();
    if (!m_Character && item) m_Character = item->Character();
    if (item) {
        // Taken once: an offset of 12 gives 12 at rest and 6 while aiming. Update writes one of
        // these two back every frame, so a later change made directly on the item is overwritten.
        m_ActualOffset = item->m_QuadrantOffset;
        m_AimOffset = m_ActualOffset * 0.5f;
    }
    if (engine::GameObject* character = m_Character.Get())
        m_Token = engine::kit::Listen(character, engine::kit::events::OnCharacterItemAbilityActive, this,
                                      &AimingCrosshair::OnItemAbilityActive);
}

void AimingCrosshair::OnDestroy() {
    // Zero stands for no registration, as when no character was found in Awake.
    if (m_Token != 0) engine::EventBus::Unregister(m_Token);
    m_Token = 0;
}

void AimingCrosshair::OnItemAbilityActive(engine::kit::ItemAbility* ability, bool active) {
    engine::GameObject* character = m_Character.Get();
    const auto* hub = character ? character->GetComponent<CharacterManager>() : nullptr;
    // The spread is the local player's alone: a remote or bot weapon leaves its crosshair as it is.
    if (!hub || hub->IsBot() || !hub->IsOwnedHere()) {
        SetEnabled(false);
        return;
    }
    // Other item abilities fail the cast and leave the aiming flag as it was.
    if (dynamic_cast<engine::kit::Aim*>(ability)) m_Aiming = active;
}

void AimingCrosshair::Update() {
    if (engine::kit::Item* item = m_Item.Get()) item->m_QuadrantOffset = m_Aiming ? m_AimOffset : m_ActualOffset;
}

// --- CaptionController

void CaptionController::Split() {
    // "to be ready" gives three words. Two spaces in a row give an empty word between them, and an
    // empty text gives one empty word. Past the last text the list stays empty.
    m_Splitted.clear();
    if (m_CurrentTextsIndex >= m_Texts.size()) return;
    const std::string& text = m_Texts[m_CurrentTextsIndex];
    std::size_t from = 0;
    for (std::size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', from)) {
        m_Splitted.push_back(text.substr(from, space - from));
        from = space + 1;
    }
    m_Splitted.push_back(text.substr(from));
}

// The first text must be split before Start runs the sequence, which would otherwise find no words
// and go straight to the fade.
void CaptionController::Awake() { Split(); }

void CaptionController::Start() { StartRoutine(Sequence()); }

engine::Routine CaptionController::Sequence() {
    // 120 words per minute gives 0.5 seconds per word; zero or less falls back to one second.
    const float wordDelay = m_WordsPerMinute > 0 ? 60 / m_WordsPerMinute : 1.0f;
    while (m_CurrentTextsIndex < m_Texts.size()) {
        if (m_CurrentIndex < m_Splitted.size()) {
            if (engine::Text* text = m_TextMesh.Get()) text->SetText(m_Splitted[m_CurrentIndex] + " ");
            ++m_CurrentIndex;
            co_await engine::WaitSeconds{wordDelay};
            continue;
        }
        // The fade runs alongside this routine, and the delay counts from the fade's start. The
        // delay plus one word delay has to outlast m_FadeOutDuration, because the fade empties the
        // text when it ends.
        StartRoutine(FadeOut());
        co_await engine::WaitSeconds{m_DelayBetweenItems};
        ++m_CurrentTextsIndex;
        m_CurrentIndex = 0;
        if (m_CurrentTextsIndex >= m_Texts.size()) co_return;
        // Split reads m_CurrentTextsIndex, so it comes after the index has moved on and been
        // checked against the end.
        Split();
        co_await engine::WaitSeconds{wordDelay};
    }
}

engine::Routine CaptionController::FadeOut() {
    const engine::Ref<engine::Text> text = m_TextMesh;
    if (!text) co_return;
    const engine::Color start = text->GetColor();
    const double began = engine::Time::GameTime();
    for (;;) {
        const float elapsed = static_cast<float>(engine::Time::GameTime() - began);
        if (elapsed >= m_FadeOutDuration) break;
        engine::Color color = start;
        // 0.5 seconds into a 2 second fade the alpha is 1 - 0.25 = 0.75.
        color.a = 1 - engine::Mathf::Clamp01(m_FadeOutDuration > 0 ? elapsed / m_FadeOutDuration : 1.0f);
        text->SetColor(color);
        co_await engine::NextFrame{};
        // The text may be destroyed while the routine waits, so the reference is checked again
        // after each frame.
        if (!text) co_return;
    }
    engine::Color clear = start;
    clear.a = 0;
    text->SetColor(clear);
    // Emptied before the starting colour returns, so the old word does not flash up and the next
    // one shows at its usual alpha.
    text->SetText("");
    text->SetColor(start);
}

// --- GameUIManager

void GameUIManager::Awake() {
    if (engine::Platform::IsMobilePlatform()) SetEnabled(false);
}

}  // namespace zk
