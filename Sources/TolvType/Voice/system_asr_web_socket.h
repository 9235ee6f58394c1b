#pragma once

#include <chrono>
#include <memory>

#include <QNetworkRequest>

#include "TolvType/Voice/asr_web_socket_transport.h"

namespace tolv::app {

// The recognition stream's websocket over Qt WebSockets. The socket lives on
// one network thread that every such transport shares, where all callbacks
// run; the methods may be called from any thread and only queue work there.
// A connection that hears nothing from the server for the request time-out
// (or, before it opens, for the request's own transfer time-out when that is
// shorter) fails as a receive failure. Releasing the transport never blocks:
// the socket finishes its closing handshake on its own.
class SystemAsrWebSocket final : public AsrWebSocketTransport {
 public:
  static constexpr std::chrono::milliseconds kRequestTimeout{30000};

  explicit SystemAsrWebSocket(const QNetworkRequest& request,
                              std::chrono::milliseconds requestTimeout = kRequestTimeout);
  // Closes with 1001 unless cancelled already.
  ~SystemAsrWebSocket() override;
  SystemAsrWebSocket(const SystemAsrWebSocket&) = delete;
  SystemAsrWebSocket& operator=(const SystemAsrWebSocket&) = delete;

  void resume(OpenCallback onOpen, CloseCallback onClose) override;
  void send(std::string text, SendCompletion completion) override;
  // A data message is read as UTF-8, invalid sequences replaced.
  void receive(ReceiveCompletion completion) override;
  void cancel(int code) override;

 private:
  class Connection;

  // Owned, but deleted on the network thread once its socket has closed.
  Connection* connection_;
};

}  // namespace tolv::app
