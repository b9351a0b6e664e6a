#pragma once
// The frame of the match HUD: the inputs that open the player board and the settings, the touch board button,
// the settings panel toggle, the fixed labels (room id, private-room tag, local nickname, an action's key), the
// crosshair spread that halves while aiming, timed captions, and the switch that leaves desktop-only HUD
// pieces off on phones.
//
//   hud.m_PlayerBoardShow = {"PlayerBoard", InputType::ButtonDown, ...};   // scene builder wires the events
//   caption.m_Texts = {"Capture the crates", "Then hold them"};
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/EventList.hpp"
#include "engine/GameObject.hpp"
#include "engine/input/KeyCode.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace engine::kit {
class Item;
class ItemAbility;
}  // namespace engine::kit

namespace zk {

enum class InputType : std::int32_t { ButtonDown = 0, ButtonDownContinuous = 1, ButtonUp = 2 };

struct HUDInput {
    std::string m_Input;  // an action of the input map
    InputType m_InputType = InputType::ButtonDown;
    engine::EventList<> m_Event;
};

// Each frame, for input player 0: the board shows while its action is held, hides when its action is released,
// and the settings open when their action is pressed (in that order).
class HUDController final : public Core {
public:
    std::vector<HUDInput> m_HUDInputs;
    HUDInput m_PlayerBoardShow;
    HUDInput m_PlayerBoardHide;
    HUDInput m_SettingsShow;

    [[nodiscard]] std::size_t InputsCount() const { return m_InputsCount; }

protected:
    // Creation: counts the inputs.
    void Awake() override;
    void Update() override;

private:
    std::size_t m_InputsCount = 0;
};

// The touch board button: the board shows while the pointer is down on it.
class VirtualScoreboard final : public Core, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    engine::Ref<engine::GameObject> scoreboard;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
};

// The in-match settings panel: Show toggles it (opening on its menu page), Hide closes it.
class SettingsController final : public Core {
public:
    engine::Ref<engine::GameObject> m_Settings;
    engine::Ref<engine::GameObject> m_SettingsMenu;
    engine::Ref<engine::GameObject> m_SettingsContainer;
    void Show();
    void Hide();
};

// The room's name, written once the client is in a room.
class MatchIdController final : public Core {
public:
    engine::Ref<engine::Text> m_MatchIdText;

protected:
    void Update() override;
};

// The private room's tag; the label goes when the room is not private.
class PrivateRoomTagController final : public Core {
public:
    engine::Ref<engine::Text> m_PrivateRoomTag;

protected:
    void Awake() override;
};

// The local player's nickname with the verified mark of the stored profile.
class CharacterNickname final : public Core {
public:
    engine::Ref<engine::GameObject> m_VerifyIcon;
    engine::Ref<engine::Text> m_NicknameText;
    void Verified();

protected:
    void Awake() override;
};

// The key bound to a keyboard action, as a label ("Alpha5" shows "5").
class KeyboardHUD final : public Core {
public:
    // The key of an action (its stored binding, else its axis key); set by the keyboard settings. Unset: Space.
    static inline std::function<engine::KeyCode(std::int32_t key, const std::string& axe, bool positive)> KeyOf;

    std::int32_t m_Key = 0;
    std::string m_Axe;
    engine::Ref<engine::Text> m_Text;
    engine::KeyCode m_KeyCode = engine::KeyCode::Space;

    // The key's name without "Alpha", trimmed and upper-cased.
    static std::string Label(engine::KeyCode key);

protected:
    void Start() override;
};

// On a weapon item: the crosshair spread is halved while the local player aims with it.
class AimingCrosshair final : public Core {
public:
    engine::Ref<engine::GameObject> m_Character;
    engine::Ref<engine::kit::Item> m_Item;
    float m_ActualOffset = 0;
    float m_AimOffset = 0;
    bool m_Aiming = false;

protected:
    // Creation: the item, its character and its offsets; listens to the character's item abilities.
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void OnItemAbilityActive(engine::kit::ItemAbility* ability, bool active);
    engine::EventToken m_Token = 0;
};

// Texts shown one word at a time, each text fading out before the next.
class CaptionController final : public Core {
public:
    std::vector<std::string> m_Texts;
    engine::Ref<engine::Text> m_TextMesh;
    float m_WordsPerMinute = 60;
    float m_FadeOutDuration = 1;
    float m_DelayBetweenItems = 2;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine Sequence();
    engine::Routine FadeOut();
    void Split();

    std::vector<std::string> m_Splitted;
    std::size_t m_CurrentTextsIndex = 0;
    std::size_t m_CurrentIndex = 0;
};

// Desktop-only HUD pieces: it switches itself off on phones.
class GameUIManager final : public Core {
public:
    engine::Ref<engine::GameObject> scoreBoard;

protected:
    void Awake() override;
};

}  // namespace zk
