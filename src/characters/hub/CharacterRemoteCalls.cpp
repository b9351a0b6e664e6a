/*
 * Two checks for remote-call receivers: one compares the sending actor with the view's controller,
 * the other writes the error line for arguments that do not fit. Neither stops the call itself, so
 * the receiver returns on a false result or right after reporting.
 */
#include "characters/hub/CharacterRemoteCalls.hpp"

#include <string>

#include "engine/Log.hpp"

namespace zk {

bool FromController(const engine::rooms::NetworkView& view, const engine::rooms::NetworkMessageInfo& info,
                    std::string_view method) {
    const int controller = view.ControllerActorNr();
    if (info.sender == controller) return true;
    engine::Log::Error("[characters] remote call " + std::string(method) + " on view " + std::to_string(view.ViewId()) +
                       " from actor " + std::to_string(info.sender) + " refused: only its controller (actor " +
                       std::to_string(controller) + ") sends it");
    return false;
}

void RefuseCall(const engine::rooms::NetworkView& view, std::string_view method, std::string_view why) {
    engine::Log::Error("[characters] remote call " + std::string(method) + " on view " + std::to_string(view.ViewId()) +
                       " skipped: " + std::string(why));
}

}  // namespace zk
