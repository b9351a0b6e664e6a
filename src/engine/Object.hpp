#pragma once
// Base of everything the engine owns (game objects, components) and Ref<T>, the weak handle
// through which everything else refers to them. A Ref reads as empty once its object is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
struct Liveness {
    Object* object;
};

// A weak watch on an object's life, for subscriptions that must end with their object. An empty watch
// (for a receiver that is no engine object) is never gone.
class LifeWatch {
public:
    LifeWatch() = default;
    explicit LifeWatch(const std::shared_ptr<Liveness>& block) : m_Block(block), m_Watching(true) {}
    [[nodiscard]] bool Gone() const {
        if (!m_Watching) return false;
        auto block = m_Block.lock();
        return !block || !block->object;
    }

private:
    std::weak_ptr<Liveness> m_Block;
    bool m_Watching = false;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    // Unique per process, never reused.
    [[nodiscard]] std::uint64_t InstanceId() const { return m_InstanceId; }

    // True once Destroy was asked for; the object still exists until the end of the frame.
    [[nodiscard]] bool IsDestroying() const { return m_Destroying; }

    [[nodiscard]] const std::shared_ptr<detail::Liveness>& LivenessBlock() const { return m_Liveness; }

protected:
    friend class Engine;
    friend class GameObject;
    void MarkDestroying() { m_Destroying = true; }

private:
    std::string m_Name;
    std::uint64_t m_InstanceId;
    bool m_Destroying = false;
    std::shared_ptr<detail::Liveness> m_Liveness;
};

namespace detail {
// The watch of a subscriber: its object's life when it is an engine object, otherwise nothing.
template <typename C>
LifeWatch LivenessOf(const C* receiver) {
    if constexpr (std::is_base_of_v<Object, C>) {
        return receiver ? LifeWatch(static_cast<const Object*>(receiver)->LivenessBlock()) : LifeWatch();
    } else {
        return {};
    }
}
}  // namespace detail

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* object) {        // NOLINT(google-explicit-constructor)
        if (object) {
            m_Block = static_cast<const Object*>(object)->LivenessBlock();
            m_Ptr = object;
        }
    }
    Ref(T& object) : Ref(&object) {}  // NOLINT(google-explicit-constructor)
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] T* Get() const {
        auto block = m_Block.lock();
        return block && block->object ? m_Ptr : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    [[nodiscard]] bool IsEmpty() const { return Get() == nullptr; }

    void Reset() {
        m_Block.reset();
        m_Ptr = nullptr;
    }

    // A Ref to a destroyed object equals an empty one, like the engine's "destroyed is nothing".
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    std::weak_ptr<detail::Liveness> m_Block;
    T* m_Ptr = nullptr;
};

template <typename T, typename U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace engine
