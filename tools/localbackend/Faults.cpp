/*
 * Turns the two fault enums into the spelling of their enumerators, as static strings that the
 * caller need not free.
 */
#include "localbackend/Faults.hpp"

namespace localbackend {

const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "None";
        case Fault::NeverAnswer:
            return "NeverAnswer";
        case Fault::HoldConnection:
            return "HoldConnection";
        case Fault::SlowDrip:
            return "SlowDrip";
        case Fault::CloseMidBody:
            return "CloseMidBody";
        case Fault::HtmlError502:
            return "HtmlError502";
    }
    // Reached only by a value that matches no enumerator, such as a cast integer. Without a
    // default case, compilers can warn when a new enumerator is not handled.
    return "?";
}

const char* WebSocketFaultName(WebSocketFault fault) {
    switch (fault) {
        case WebSocketFault::None:
            return "None";
        case WebSocketFault::Silent:
            return "Silent";
        case WebSocketFault::OversizedFrame:
            return "OversizedFrame";
        case WebSocketFault::TruncatedFrame:
            return "TruncatedFrame";
        case WebSocketFault::InvalidUtf8Frame:
            return "InvalidUtf8Frame";
    }
    return "?";
}

}  // namespace localbackend
