#pragma once
// A control's way to send the fixed "ranked temporarily out" notice; the designers wire Send to it.
#include "framework/Core.hpp"

namespace zk {

class NotificationSender : public Core {
public:
    static constexpr const char* kTitleKey = "ranked_temporarily_out_title";
    static constexpr const char* kMessageKey = "ranked_temporarily_out_body";

    // Sends the localised notice (no prefixes, suffixes or action).
    void Send();
};

}  // namespace zk
