#include "content/KitDeclarations.hpp"

#include <string>

#include "engine/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"

namespace content {

namespace {

constexpr const char* kStates[] = {
    "TeamGreen", "TeamRed", "Deathmatch",          "FullSpeedCharacterFoot", "DualWeapon", "DualWaponAim",
    "Zoom",      "Mobile",  "ConnectedController", "MobileAimAssist",        "DashCamera",
};

constexpr InputActionDeclaration kActions[] = {
    {0, "Horizontal", true},
    {2, "Vertical", true},
    {3, "Fire1", false},
    {4, "Jump", false},
    {5, "Mouse_X", true},
    {6, "Mouse_Y", true},
    {7, "Fire2", false},
    {8, "Reload", false},
    {9, "Change_Speeds", false},
    {11, "Crouch", false},
    {12, "Equip_Next_Item", false},
    {13, "Equip_Previous_Item", false},
    {28, "Unlock_Cursor", false},
    {32, "Toggle_Item_Equip", false},
    {45, "Full_Speed", false},
    {46, "Dash", false},
    {47, "Interact", false},
    {48, "Settings", false},
    {49, "PlayerBoard", false},
    {50, "Respawn", false},
    {51, "Emote", false},
    {52, "Equip_First_Item", false},
    {53, "Equip_Second_Item", false},
    {54, "Equip_Third_Item", false},
    {55, "Switch_Camera_Target", false},
    {56, "ToggleZoom", false},
    // Read by name by the ultimates and the deployer; the map's table gives them no number.
    {100, "UltimateCharacter", false},
    {101, "UltimateWeapon", false},
    {102, "Deploy", false},
};

}  // namespace

std::span<const char* const> KitStateNames() { return kStates; }

std::span<const InputActionDeclaration> InputActions() { return kActions; }

void DeclareKitStates(engine::kit::StateManager& states) {
    for (const char* name : kStates)
        if (!states.DefineState(name))
            engine::Log::Error(std::string("[content] the kit state \"") + name + "\" was refused");
}

void DeclareInputActions(engine::InputSystem& input) {
    for (const InputActionDeclaration& a : kActions) {
        const engine::InputResult result =
            input.DefineAction(a.id, a.name, a.axis ? engine::InputActionType::Axis : engine::InputActionType::Button);
        if (!result)
            engine::Log::Error("[content] the input action " + std::string(a.name) + " was refused: " + result.error);
    }
}

}  // namespace content
