#pragma once
// The string-named event bus: one global bus and one bus per object.
// An event is its name AND its argument types: a handler of ("OnDamage", int, float) only receives
// Execute<int, float>("OnDamage", ...). Types are compared after decay: references and const are
// dropped, and a C string (a literal, const char*, char*) counts as std::string. So handlers of
// `const std::string&` and of `std::string` are the same event, and Execute("X", 5) reaches a
// handler of `int` (but not one of `long` or `float`: no other conversions are made).
// Handler parameters are taken by value or by const reference, 0 to 6 of them.
// Delivery is synchronous, in registration order. A handler may register and unregister during a
// delivery: removed handlers not yet reached are skipped, new ones get the next Execute. An
// exception from a handler ends that delivery and reaches the caller; the bus stays usable.
// A member handler of an engine object (a component, a game object) ends with it: once the receiver is
// destroyed the registration is skipped and dropped. Every object's own bus goes when the object does.
// Per-object buses are keyed by the object's InstanceId; drop one with UnregisterAll(owner).
// Main thread only.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/Event.hpp"

namespace engine {

class Object;

namespace detail {
// The handler type of a std::function, a function pointer or a non-generic lambda.
template <typename T>
struct BusHandlerOf {};
template <typename T>
    requires requires { &T::operator(); }
struct BusHandlerOf<T> : BusHandlerOf<decltype(&T::operator())> {};
template <typename Ret, typename... A>
struct BusHandlerOf<Ret (*)(A...)> {
    using Type = std::function<void(A...)>;
};
template <typename Ret, typename... A>
struct BusHandlerOf<std::function<Ret(A...)>> {
    using Type = std::function<void(A...)>;
};
template <typename L, typename Ret, typename... A>
struct BusHandlerOf<Ret (L::*)(A...) const> {
    using Type = std::function<void(A...)>;
};
template <typename L, typename Ret, typename... A>
struct BusHandlerOf<Ret (L::*)(A...)> {
    using Type = std::function<void(A...)>;
};

template <typename F>
concept BusDeducibleHandler = requires { typename BusHandlerOf<std::decay_t<F>>::Type; };
}  // namespace detail

class EventBus {
public:
    static constexpr std::size_t MaxArguments = 6;

    // The type an argument or handler parameter is matched as.
    template <typename T>
    using Arg = std::conditional_t<std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>,
                                   std::string, std::decay_t<T>>;

    EventBus() = delete;

    // Handlers. Call as Register<int, float>("OnDamage", lambda), or without template arguments
    // with a std::function, a function pointer or a non-generic lambda. Token 0 means not registered.
    template <typename... A>
        requires(sizeof...(A) > 0)
    static EventToken Register(std::string_view name, std::type_identity_t<std::function<void(A...)>> handler) {
        return AddHandler<A...>(nullptr, false, name, std::move(handler));
    }
    template <typename F>
        requires detail::BusDeducibleHandler<F>
    static EventToken Register(std::string_view name, F&& handler) {
        return RegisterDeduced(nullptr, false, name, std::forward<F>(handler));
    }
    template <typename... A>
        requires(sizeof...(A) > 0)
    static EventToken Register(const Object* owner, std::string_view name,
                               std::type_identity_t<std::function<void(A...)>> handler) {
        return AddHandler<A...>(owner, true, name, std::move(handler));
    }
    template <typename F>
        requires detail::BusDeducibleHandler<F>
    static EventToken Register(const Object* owner, std::string_view name, F&& handler) {
        return RegisterDeduced(owner, true, name, std::forward<F>(handler));
    }

    // receiver->method(args...); removable by token or with Unregister(name, receiver, method).
    template <typename R, typename C, typename Ret, typename... A>
        requires std::is_convertible_v<R*, C*>
    static EventToken Register(std::string_view name, R* receiver, Ret (C::*method)(A...)) {
        return AddMember<A...>(nullptr, false, name, static_cast<C*>(receiver), method, detail::LivenessOf(receiver));
    }
    template <typename R, typename C, typename Ret, typename... A>
        requires std::is_convertible_v<R*, const C*>
    static EventToken Register(std::string_view name, R* receiver, Ret (C::*method)(A...) const) {
        return AddMember<A...>(nullptr, false, name, static_cast<const C*>(receiver), method,
                               detail::LivenessOf(receiver));
    }
    template <typename R, typename C, typename Ret, typename... A>
        requires std::is_convertible_v<R*, C*>
    static EventToken Register(const Object* owner, std::string_view name, R* receiver, Ret (C::*method)(A...)) {
        return AddMember<A...>(owner, true, name, static_cast<C*>(receiver), method, detail::LivenessOf(receiver));
    }
    template <typename R, typename C, typename Ret, typename... A>
        requires std::is_convertible_v<R*, const C*>
    static EventToken Register(const Object* owner, std::string_view name, R* receiver,
                               Ret (C::*method)(A...) const) {
        return AddMember<A...>(owner, true, name, static_cast<const C*>(receiver), method,
                               detail::LivenessOf(receiver));
    }

    // Removes the registration with this token, on whichever bus it is; false when there is none.
    static bool Unregister(EventToken token);

    // Removes the last registration of (receiver, method) under this name; false when there is none.
    template <typename R, typename C, typename Ret, typename... A>
        requires std::is_convertible_v<R*, const C*>
    static bool Unregister(std::string_view name, R* receiver, Ret (C::*method)(A...)) {
        return RemoveMember(nullptr, false, name, Signature<Arg<A>...>(), static_cast<const C*>(receiver),
                            detail::MemberKeyOf(method));
    }
    template <typename R, typename C, typename Ret, typename... A>
        requires std::is_convertible_v<R*, const C*>
    static bool Unregister(std::string_view name, R* receiver, Ret (C::*method)(A...) const) {
        return RemoveMember(nullptr, false, name, Signature<Arg<A>...>(), static_cast<const C*>(receiver),
                            detail::MemberKeyOf(method));
    }
    template <typename R, typename C, typename Ret, typename... A>
        requires std::is_convertible_v<R*, const C*>
    static bool Unregister(const Object* owner, std::string_view name, R* receiver, Ret (C::*method)(A...)) {
        return RemoveMember(owner, true, name, Signature<Arg<A>...>(), static_cast<const C*>(receiver),
                            detail::MemberKeyOf(method));
    }
    template <typename R, typename C, typename Ret, typename... A>
        requires std::is_convertible_v<R*, const C*>
    static bool Unregister(const Object* owner, std::string_view name, R* receiver,
                           Ret (C::*method)(A...) const) {
        return RemoveMember(owner, true, name, Signature<Arg<A>...>(), static_cast<const C*>(receiver),
                            detail::MemberKeyOf(method));
    }

    // Delivers to the handlers of (name, argument types) on the global bus, or on the owner's bus.
    template <typename... A>
    static void Execute(std::string_view name, A... args) {
        static_assert(sizeof...(A) <= MaxArguments, "the event bus carries at most 6 arguments");
        DeliverTyped<Arg<A>...>(nullptr, false, name, ToArg(std::forward<A>(args))...);
    }
    template <typename... A>
    static void Execute(const Object* owner, std::string_view name, A... args) {
        static_assert(sizeof...(A) <= MaxArguments, "the event bus carries at most 6 arguments");
        DeliverTyped<Arg<A>...>(owner, true, name, ToArg(std::forward<A>(args))...);
    }

    // Live handlers of (name, argument types).
    template <typename... A>
    [[nodiscard]] static std::size_t HandlerCount(std::string_view name) {
        return Count(nullptr, false, name, Signature<Arg<A>...>());
    }
    template <typename... A>
    [[nodiscard]] static std::size_t HandlerCount(const Object* owner, std::string_view name) {
        return Count(owner, true, name, Signature<Arg<A>...>());
    }

    // Drops the owner's bus (call when the object is destroyed).
    static void UnregisterAll(const Object* owner);
    // Drops every bus, global and per object (tests).
    static void Clear();

private:
    struct CallableBase {
        virtual ~CallableBase() = default;
    };
    template <typename... N>
    struct Callable final : CallableBase {
        explicit Callable(std::function<void(const N&...)> f) : fn(std::move(f)) {}
        std::function<void(const N&...)> fn;
    };

    using MemberKey = detail::MemberKey;
    // One address per argument-type list: cheaper to hash and compare than a type_info.
    using SignatureId = const void*;
    using Invoker = void (*)(CallableBase& callable, const void* args);

    template <typename... N>
    struct SignatureTag {
        static constexpr char id = 0;
    };
    template <typename... N>
    static SignatureId Signature() {
        return &SignatureTag<N...>::id;
    }

    template <typename P>
    static constexpr bool AcceptedParameter =
        !std::is_reference_v<P> || (std::is_lvalue_reference_v<P> && std::is_const_v<std::remove_reference_t<P>>);

    template <typename... A>
    static void CheckHandlerTypes() {
        static_assert(sizeof...(A) <= MaxArguments, "the event bus carries at most 6 arguments");
        static_assert((AcceptedParameter<A> && ...), "bus handlers take their parameters by value or by const reference");
        static_assert(((!std::is_pointer_v<std::decay_t<A>> || !std::is_same_v<Arg<A>, std::string>) && ...),
                      "bus handlers take text as std::string, not as a C string");
    }

    template <typename F>
    static EventToken RegisterDeduced(const Object* owner, bool perObject, std::string_view name, F&& handler) {
        using Handler = typename detail::BusHandlerOf<std::decay_t<F>>::Type;
        return RegisterAs(owner, perObject, name, Handler(std::forward<F>(handler)));
    }
    template <typename... A>
    static EventToken RegisterAs(const Object* owner, bool perObject, std::string_view name,
                                 std::function<void(A...)> handler) {
        return AddHandler<A...>(owner, perObject, name, std::move(handler));
    }

    template <typename... A>
    static EventToken AddHandler(const Object* owner, bool perObject, std::string_view name,
                                 std::function<void(A...)> handler) {
        CheckHandlerTypes<A...>();
        if (!handler) return Add(owner, perObject, name, Signature<Arg<A>...>(), nullptr, MemberKey{}, nullptr);
        return Add(owner, perObject, name, Signature<Arg<A>...>(), nullptr, MemberKey{},
                   std::make_unique<Callable<Arg<A>...>>(std::move(handler)));
    }

    template <typename... A, typename R, typename M>
    static EventToken AddMember(const Object* owner, bool perObject, std::string_view name, R* receiver, M method,
                                const detail::LifeWatch& life) {
        CheckHandlerTypes<A...>();
        if (receiver == nullptr || method == nullptr)
            return Add(owner, perObject, name, Signature<Arg<A>...>(), nullptr, MemberKey{}, nullptr);
        auto call = [receiver, method](const Arg<A>&... args) { (receiver->*method)(args...); };
        return Add(owner, perObject, name, Signature<Arg<A>...>(), receiver, detail::MemberKeyOf(method),
                   std::make_unique<Callable<Arg<A>...>>(std::move(call)), life);
    }

    // A null C string is delivered as an empty std::string.
    template <typename T>
    static decltype(auto) ToArg(T&& value) {
        if constexpr (std::is_same_v<Arg<T>, std::string> && std::is_pointer_v<std::decay_t<T>>)
            return value != nullptr ? std::string(value) : std::string();
        else
            return std::forward<T>(value);
    }

    template <typename... N>
    static void DeliverTyped(const Object* owner, bool perObject, std::string_view name, const N&... args) {
        const std::tuple<const N&...> pack(args...);
        Deliver(owner, perObject, name, Signature<N...>(), &pack, [](CallableBase& callable, const void* packed) {
            std::apply(static_cast<Callable<N...>&>(callable).fn, *static_cast<const std::tuple<const N&...>*>(packed));
        });
    }

    // A null owner on a per-object call logs an error and does nothing.
    static EventToken Add(const Object* owner, bool perObject, std::string_view name, SignatureId signature,
                          const void* receiver, const MemberKey& method, std::unique_ptr<CallableBase> callable,
                          detail::LifeWatch life = {});
    static bool RemoveMember(const Object* owner, bool perObject, std::string_view name, SignatureId signature,
                             const void* receiver, const MemberKey& method);
    static std::size_t Count(const Object* owner, bool perObject, std::string_view name, SignatureId signature);
    static void Deliver(const Object* owner, bool perObject, std::string_view name, SignatureId signature,
                        const void* args, Invoker invoke);

    struct HandlerList;
    struct State;
    static State& Storage();
};

}  // namespace engine
