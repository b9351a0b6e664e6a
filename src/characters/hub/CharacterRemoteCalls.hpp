#pragma once
// What the character's remote-call receivers share: a call that changes a character's state counts only when
// the client that drives the character's view sent it (the player's own client; the master client for a bot
// or a room object). Anything else is one error line and changes nothing. Main thread only.
#include <string_view>

#include "engine/rooms/NetworkView.hpp"

namespace zk {

// True when the call on the view came from the view's controller; else an error line naming both.
bool FromController(const engine::rooms::NetworkView& view, const engine::rooms::NetworkMessageInfo& info,
                    std::string_view method);

// An error line for a call whose arguments do not fit ("<method> on view N skipped: <why>").
void RefuseCall(const engine::rooms::NetworkView& view, std::string_view method, std::string_view why);

}  // namespace zk
