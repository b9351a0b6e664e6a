#pragma once
// What the sign-in flows share: keeping a new session (the REST cookie and the stored session values), the
// deletions of the stored login that sign-out, a failed renewal and the Loading scene's failure routes make,
// the signing-in overlay that hides a scene's panels, and the texts of their diagnostic events.
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "backend/Session.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"

namespace zk {

// A new session is the only one from now on: GameDataManager::session (which the cookie would prefer) is
// cleared, APIRequest::m_Cookie becomes "session=" + the token, then "session", "refresh_token" and "ws" are
// stored, in this order.
void KeepSession(const Session& session);

// Deletes the stored keys, in the order given.
void DeleteStoredValues(std::initializer_list<const char*> keys);

// Sign-out: the remember flags, the older login and the session values are deleted, the REST cookie and
// GameDataManager::session emptied and the shared "authentication" record removed.
void ForgetSignIn();

// The panels of a sign-in scene while a flow runs: Hide walks `objectsToDisable` in order, remembers each
// active one in `objectToEnable` (the last one wins) and hides it, then shows the overlay; Restore shows the
// remembered panel again and hides the overlay.
void HidePanels(const std::vector<engine::Ref<engine::GameObject>>& objectsToDisable,
                engine::Ref<engine::GameObject>& objectToEnable, const engine::Ref<engine::GameObject>& signingIn);
void RestorePanels(const engine::Ref<engine::GameObject>& objectToEnable,
                   const engine::Ref<engine::GameObject>& signingIn);

// A failure as the diagnostic events describe it. C++ keeps no stack trace with an exception, so the
// failure's class stands in for it.
struct FailureText {
    std::string stackTrace;
    std::string message;
};
FailureText DescribeFailure(const std::exception_ptr& failure);

// What a failed request tells the player: the server's own message where it sent one, else what went wrong
// (no answer, an answer that does not read).
std::string FailureNotice(const std::exception_ptr& failure);

// "True" when the designer-set reference is missing, else "False": the "ObjectTrack" texts.
inline const char* MissingText(bool missing) { return missing ? "True" : "False"; }

}  // namespace zk
