#pragma once
// A WebSocket connection after its upgrade request was read: handshake, recording, hooks, the write
// queue and the WebSocket faults. Internal to the local backend.
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <memory>

#include "localbackend/BackendCore.hpp"

namespace localbackend {

using UpgradeMessage = boost::beast::http::request<boost::beast::http::string_body>;

// Called on the connection's strand by the HTTP session, which gives up the stream.
void StartWebSocketSession(boost::beast::tcp_stream stream, std::shared_ptr<BackendCore> core, Request upgrade,
                           UpgradeMessage message, BackendCore::UpgradePlan plan, ConnectionSlot slot);
void StartWebSocketSession(boost::beast::ssl_stream<boost::beast::tcp_stream> stream, std::shared_ptr<BackendCore> core,
                           Request upgrade, UpgradeMessage message, BackendCore::UpgradePlan plan, ConnectionSlot slot);

}  // namespace localbackend
