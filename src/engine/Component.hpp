#pragma once
// Components live on game objects; Behaviour is the base with the lifecycle callbacks,
// routines and delayed invocations.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Object.hpp"

namespace engine {

class GameObject;
class Behaviour;
class Transform;
class Routine;
struct RoutineCore;
class Collider;
class Collider2D;
struct Collision;

// The argument a named message carries: none, a number or a text (as designers set them on clip events).
using MessageArg = std::variant<std::monostate, int, float, std::string>;
using MessageHandler = std::function<void(const MessageArg&)>;

class Component : public Object {
public:
    [[nodiscard]] GameObject& GetGameObject() const { return *m_GameObject; }
    [[nodiscard]] Transform& GetTransform() const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    // This component as a behaviour, or nullptr: cheaper than a dynamic_cast in the walks over an object's
    // components.
    [[nodiscard]] Behaviour* AsBehaviour();

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Behaviour;
    GameObject* m_GameObject = nullptr;
    bool m_IsBehaviour = false;
};

using RoutineId = std::uint64_t;
using InvokeId = std::uint64_t;

class Behaviour : public Component {
public:
    Behaviour() { m_IsBehaviour = true; }
    ~Behaviour() override;

    [[nodiscard]] bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in a loaded scene: the state in which it gets updates.
    [[nodiscard]] bool IsActiveAndEnabled() const { return m_On; }

    // Starts a routine on this behaviour: it runs at once up to its first wait, then the frame
    // loop resumes it. It ends when it returns, is stopped, or this object is deactivated or destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    [[nodiscard]] std::size_t RunningRoutineCount() const;

    // Delayed invocation, in the invoke phase of the frame (after the routines), on game time (so time scale 0
    // holds it), never in the frame it is asked for; it runs while the behaviour exists, enabled or not.
    // Calls fn after `seconds` of game time unless cancelled or this behaviour is destroyed first.
    InvokeId Invoke(std::function<void()> fn, float seconds);
    // Calls fn after `seconds`, then every `repeatRate` seconds (once when repeatRate is not above 0).
    InvokeId InvokeRepeating(std::function<void()> fn, float seconds, float repeatRate);
    // By name: calls the method this behaviour registered under `name` (RegisterMessage). A name it has not
    // registered is an error line and nothing is pending (0).
    InvokeId Invoke(std::string_view name, float seconds);
    // Then every `repeatRate` seconds; a rate that is not above 0 is an error line and nothing is pending.
    InvokeId InvokeRepeating(std::string_view name, float seconds, float repeatRate);
    void CancelInvoke(InvokeId id);
    // Cancels every pending invoke of this behaviour; with a name, those of that name.
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    [[nodiscard]] bool IsInvoking() const;
    [[nodiscard]] bool IsInvoking(std::string_view name) const;

    // Named methods that other parts call by name (SendMessage, animation events, invokes by name).
    // Registering a name again replaces its handler. Usually called in the constructor or Awake.
    void RegisterMessage(std::string name, MessageHandler handler);
    void RegisterMessage(std::string name, std::function<void()> handler) {
        RegisterMessage(std::move(name), [h = std::move(handler)](const MessageArg&) { h(); });
    }
    [[nodiscard]] bool HasMessage(std::string_view name) const;
    // Calls the handler registered under name; false when there is none.
    bool ReceiveMessage(std::string_view name, const MessageArg& arg = {});

    // Collision messages, delivered by the collision world after the fixed step to the behaviours on a
    // collider's object (and on its rigidbody's object), in component order.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

protected:
    // Once, when the object is first active in a loaded scene (even while this behaviour is disabled).
    virtual void Awake() {}
    // Each time the behaviour becomes enabled and active; after Awake, before Start.
    virtual void OnEnable() {}
    // Once, before the first Update; every Awake/OnEnable of the same scene load comes first.
    virtual void Start() {}
    // Every frame, after the fixed steps.
    virtual void Update() {}
    // Every frame, after Updates, routines and task continuations.
    virtual void LateUpdate() {}
    // On each fixed step, before Update.
    virtual void FixedUpdate() {}
    // When the behaviour is disabled, its object deactivated, or before OnDestroy.
    virtual void OnDisable() {}
    // Once, when the object or component is destroyed, if Awake ran.
    virtual void OnDestroy() {}
    // Application notices, to every active behaviour.
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;
    void TurnOn();
    void TurnOff();

    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_On = false;
    bool m_Destroyed = false;
    std::int64_t m_UpdateIndex = -1;
    // The frame hooks the class overrides (a bit per hook); the frame's passes skip the others without
    // touching the object. All of them unless the component was added by its type.
    enum Hook : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllHooks = 7 };
    std::uint8_t m_Hooks = kAllHooks;
    // A hook counts as overridden unless T's name for it is plainly Behaviour's own (an override this
    // class cannot name counts too).
    template <typename T>
    static constexpr std::uint8_t HooksOf() {
        constexpr bool inheritsFixed = requires {
            requires std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>;
        };
        constexpr bool inheritsUpdate = requires {
            requires std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
        };
        constexpr bool inheritsLate = requires {
            requires std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>;
        };
        return static_cast<std::uint8_t>((inheritsFixed ? 0 : kFixedUpdate) | (inheritsUpdate ? 0 : kUpdate) |
                                         (inheritsLate ? 0 : kLateUpdate));
    }
    std::vector<std::shared_ptr<RoutineCore>> m_Routines;
    struct PendingInvoke {
        InvokeId id;
        std::string name;  // empty for a function
    };
    InvokeId AddInvoke(std::function<void()> fn, float seconds, float repeatRate, std::string name);
    std::vector<PendingInvoke> m_Invokes;
    // Shared so that a handler being called survives its own replacement (or the list growing).
    std::vector<std::pair<std::string, std::shared_ptr<const MessageHandler>>> m_Messages;
};

inline Behaviour* Component::AsBehaviour() { return m_IsBehaviour ? static_cast<Behaviour*>(this) : nullptr; }

}  // namespace engine
