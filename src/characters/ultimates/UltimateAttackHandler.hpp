#pragma once
// The hero ultimate's trigger, on the character's root: it charges by time (a character is created ready), the
// input action "UltimateCharacter" on the copy this client drives starts the ultimate of the character's hero
// asset (HandleAttack), and "HandleAttackRPC"(asset) makes every other copy follow the owner's start.
//
// Who may start what:
//   HandleAttack         only the copy this client drives (a bot's on the master client), alive, with a full
//                        charge and nothing running; an asset without an ultimate, another client's copy or a
//                        dead character is one log line and nothing starts.
//   "HandleAttackRPC"    only from the character's controller, with one known asset code, on a living copy;
//                        a copy follows it whenever it is not already running, whatever its own charge (copies
//                        charge on their own clocks; the owner's start is what counts).
// Each copy ends on its own timer; its end sets charge 0 and executed false.
#include <string>
#include <vector>

#include "characters/ultimates/UltimateAttack.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine {
namespace kit {
class PlayerInput;
}
namespace rooms {
struct NetworkMessageInfo;
}
}  // namespace engine

namespace zk {

class CharacterManager;

inline constexpr const char* kHandleAttackRPC = "HandleAttackRPC";
inline constexpr const char* kUltimateCharacterInput = "UltimateCharacter";

class UltimateAttackHandler : public engine::Behaviour {
public:
    // --- Designer-set.
    std::vector<UltimateAttackConfig> config;
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<engine::kit::PlayerInput> m_PlayerInput;
    std::string m_InputName = kUltimateCharacterInput;

    float charge = 20;
    float maxCharge = 20;
    bool executed = false;
    float coolDown = 0;
    float maxDuration = 0;

    // The ultimate of the character's own hero asset, on the owner's copy.
    void Attack();
    // Starts the asset's ultimate on the copy this client drives; false when nothing started.
    bool HandleAttack(const std::string& assetChain);
    // Another client's copy following the owner's start; false when nothing started.
    bool HandleAttackRemote(const std::string& assetChain);
    // The first entry of the asset (exact comparison), or nullptr.
    [[nodiscard]] const UltimateAttackConfig* GetAttack(const std::string& asset) const;
    // The running ultimate, or nullptr.
    [[nodiscard]] UltimateAttack* Running() const;
    [[nodiscard]] float GetCharge() const { return charge; }
    [[nodiscard]] bool Executing() const { return executed; }
    // Percent: the running time left while executing, else the charge.
    [[nodiscard]] float GetChargeProgress() const;
    [[nodiscard]] bool Ready() const { return charge >= maxCharge && !executed; }

    // Activates the ultimate objects of the asset, deactivates the others.
    void ConfigureUltimates(const std::string& asset);
    // An entry for the asset (an ultimate on its own child object).
    void AddUltimate(const std::string& asset, UltimateAttack& attack);

protected:
    void Awake() override;
    void Update() override;

private:
    void OnHandleAttackRpc(const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info);
    // The entry's ultimate, set up for a run on this copy; nullptr with a log line.
    UltimateAttack* Prepare(const std::string& assetChain, const char* what);
    [[nodiscard]] std::string Name() const;
    void Started(const std::string& assetChain);

    engine::Ref<UltimateAttack> m_Running;
};

}  // namespace zk
