#pragma once
// An ultimate: one component on its own child object of the character, started by its trigger and ended by its
// own timer. Every copy of the character runs the local part of a run (movement, size, effects, local objects);
// only the copy its trigger started as the owner's (OwnerRun()) speaks to the room server or calls the other
// clients, and always in the name of the character's own record (a bot's buffs name the bot).
//
// Life cycle: Config(character) -> Execute / ExecuteRPC (started) -> EndUltimate (the end callback, then idle
// again with coolDown back at GetDuration()). The per-frame step counts coolDown down while running and reports
// it (remaining, duration) to the cool-down callback. Objects a run makes and hands to Keep() are destroyed at
// its end, and when the ultimate goes.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace engine {
class GameObject;
namespace kit {
class CharacterLocomotion;
}
namespace rooms {
class NetworkView;
class RoomClient;
}  // namespace rooms
}  // namespace engine

namespace zk {

class CharacterManager;

inline constexpr const char* kEndUltimate = "EndUltimate";

class UltimateAttack : public engine::Behaviour {
public:
    using ExecuteCallback = std::function<void()>;
    using CoolDownCallback = std::function<void(float remaining, float duration)>;

    engine::Ref<engine::GameObject> character;
    engine::Ref<engine::kit::CharacterLocomotion> characterLocomotion;

    // Sets the character and its locomotion, then OnConfig().
    void Config(engine::GameObject& character);
    [[nodiscard]] bool Executing() const { return started; }
    void OnCooldown(CoolDownCallback callback) { onCoolDown = std::move(callback); }
    [[nodiscard]] float Cooldown() const { return coolDown; }
    void OnEnd(std::function<void()> callback) { onEnd = std::move(callback); }

    // The running time of the ultimate, in seconds.
    [[nodiscard]] virtual float GetDuration() const = 0;
    // A start on the owner's copy; a concrete ultimate calls onExecute once it counts as running.
    virtual void Execute(ExecuteCallback onExecute);
    // A start on another client's copy.
    virtual void ExecuteRPC(ExecuteCallback onExecute);
    // The end: the end callback, idle, coolDown back at GetDuration(), the run's objects destroyed.
    virtual void EndUltimate();

    // Whether the current run was started as the owner's (it sends the room events and remote calls).
    [[nodiscard]] bool OwnerRun() const { return m_OwnerRun; }
    void SetOwnerRun(bool owner) { m_OwnerRun = owner; }

    // The character's hub, view, record's user id ("" without a record) and room client.
    [[nodiscard]] CharacterManager* Hub() const;
    [[nodiscard]] engine::rooms::NetworkView* CharacterView() const;
    [[nodiscard]] std::string UserId() const;
    [[nodiscard]] engine::rooms::RoomClient& Client() const;
    // The character's name, for log lines.
    [[nodiscard]] std::string CharacterName() const;
    // The objects the current run made that are still there.
    [[nodiscard]] std::size_t MadeCount() const;

protected:
    virtual void OnConfig() = 0;
    // The running countdown.
    virtual void Step();
    // Hands an object the run made to the ultimate: destroyed at the end of the run.
    engine::GameObject& Keep(engine::GameObject& made);
    void DestroyMade();

    void Awake() override;
    void Update() override { Step(); }
    void OnDestroy() override;

    bool started = false;
    float coolDown = 0;
    std::function<void()> onEnd;
    CoolDownCallback onCoolDown;

private:
    bool m_OwnerRun = false;
    std::vector<engine::Ref<engine::GameObject>> m_Made;
};

// The selection record: which ultimate an asset code (a hero's or a weapon's) stands for.
struct UltimateAttackConfig {
    std::string asset;
    engine::Ref<UltimateAttack> attack;
};

}  // namespace zk
