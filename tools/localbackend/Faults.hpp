#pragma once
// The faults the local backend can play, per route or for the whole server, so that tests meet real
// broken servers over real sockets.
namespace localbackend {

enum class Fault {
    None,
    // Read the request (and record it), then never answer; the connection stays open.
    NeverAnswer,
    // Accept the TCP connection and never read or write a byte (not even a TLS handshake). Server-wide;
    // on a route it acts as NeverAnswer since the request has been read by then.
    HoldConnection,
    // Headers at once, then the body a few bytes at a time with pauses (BackendOptions::drip*).
    SlowDrip,
    // Content-Length of the whole body, half of it sent, then the TCP connection closed.
    CloseMidBody,
    // A proxy's HTML error page with status 502 in place of the route's answer.
    HtmlError502,
};

enum class WebSocketFault {
    None,
    // Upgrade accepted, then nothing: frames are read and dropped, pings are never answered, nothing is
    // sent and the connection is never closed.
    Silent,
    // Upgrade accepted, then one text frame of BackendOptions::oversizedFrameBytes in a single frame.
    OversizedFrame,
    // Upgrade accepted, then the start of a frame (a header announcing more than is sent), then the TCP
    // connection closed without a close frame.
    TruncatedFrame,
    // Upgrade accepted, then one text frame whose payload is not UTF-8; the connection is held open.
    InvalidUtf8Frame,
};

const char* FaultName(Fault fault);
const char* WebSocketFaultName(WebSocketFault fault);

}  // namespace localbackend
