#pragma once
// Diagnostic events: a short snake_case id, a free text and the player's user id, posted as a form to the
// backend's "/register-event". Fire and forget: nothing reads the answer, and no failure of a post reaches
// the caller or the player.
//
//   zk::ServerEventDispatcher::Send("category_data_null", "no category for mode 3");        // the usual way
//   host.StartRoutine(zk::ServerEventDispatcher::Dispatch("room_failed", text, userId));   // on a component
//
// The description goes out as the application's version, " - ", then the text with every credential
// redacted (RedactSecrets). An empty user id takes the stored "user_id". Main thread only.
#include <string>

#include "engine/Component.hpp"
#include "engine/Routine.hpp"

namespace zk {

class ServerEventDispatcher {
public:
    ServerEventDispatcher() = delete;

    // The diagnostic endpoint's full address (m_Url): the endpoint setting of ZentrikEnvironment.
    [[nodiscard]] static std::string Url();

    // A routine that performs one post when it is run; building it sends nothing. The post goes on to its
    // end even when the routine is stopped early (its scene unloaded).
    static engine::Routine Dispatch(std::string m_EventName, std::string m_Description, std::string m_UserId = "");
    // Runs Dispatch through RoutineUtility without waiting; nothing happens (an error line) without an
    // active scene.
    static void Send(std::string eventName, std::string description, std::string userId = "");
    // Runs Dispatch on `host` (a component that outlives scene changes) without waiting.
    static void SendOn(engine::Behaviour& host, std::string eventName, std::string description,
                       std::string userId = "");

    // True while a diagnostic post is being started (its routine, its request): what that logs must not be
    // reported again (ServerErrorRegister), or a post that cannot start would report itself for ever.
    [[nodiscard]] static bool IsPosting();
};

}  // namespace zk
