#pragma once
// What the REST repositories and their use cases share: their designer-set references, the one
// percent-encoding of values put into a path segment or a query value, and the release of a routine's request.
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Object.hpp"
#include "engine/net/WebRequest.hpp"

namespace zk {

// A designer-set reference that an operation needs is not set (or its component is gone): a wiring fault
// of the scene. Thrown inside the operation's task, so it fails like any other failure.
class UnsetReference : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The referenced component; throws UnsetReference naming `field` ("APIProfileRepository._request").
template <typename T>
T& RequireReference(const engine::Ref<T>& reference, std::string_view field) {
    if (T* target = reference.Get()) return *target;
    throw UnsetReference("[backend] " + std::string(field) + " is not set");
}

// For use cases: the repository operation's own task (the use case adds nothing to wait for), or, without
// the repository, a task failed with UnsetReference naming `field`.
//   return ForwardTo(m_Repository, "Finder.m_Repository", [](Repository& r) { return r.Find(); });
template <typename Repository, typename Call>
auto ForwardTo(const engine::Ref<Repository>& repository, std::string_view field, Call call) {
    using TaskType = decltype(call(std::declval<Repository&>()));
    Repository* target = repository.Get();
    if (!target)
        return TaskType::FromException(
            std::make_exception_ptr(UnsetReference("[backend] " + std::string(field) + " is not set")));
    return call(*target);
}

// Disposes a request when the routine that owns it ends, however it ends (its component destroyed).
class DisposeOnExit {
public:
    explicit DisposeOnExit(std::shared_ptr<engine::WebRequest> request) : m_Request(std::move(request)) {}
    ~DisposeOnExit() { m_Request->Dispose(); }
    DisposeOnExit(const DisposeOnExit&) = delete;
    DisposeOnExit& operator=(const DisposeOnExit&) = delete;

private:
    std::shared_ptr<engine::WebRequest> m_Request;
};

// Every byte but the unreserved characters of RFC 3986 (A-Z a-z 0-9 - . _ ~) percent-encoded, so that a
// value can add no segment, query or fragment.
inline std::string EncodeSegment(std::string_view value) { return engine::WebRequest::EscapeURL(value); }

}  // namespace zk
