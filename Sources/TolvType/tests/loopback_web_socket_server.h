#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QNetworkRequest>
#include <QWebSocketServer>

class QWebSocket;

namespace tolv::app::testing {

// The service's side of a websocket on the loopback address: it keeps what
// each connection sent and the close code of the client's closing frame, and
// answers as the test says. Run by the Qt main loop, which the test spins
// while it waits.
class LoopbackWebSocketServer {
 public:
  struct Connection {
    QWebSocket* socket = nullptr;
    QNetworkRequest request;
    std::vector<std::string> messages;
    std::optional<int> clientCloseCode;
    bool disconnected = false;
  };
  using Answer = std::function<void(Connection& connection, const std::string& message)>;

  explicit LoopbackWebSocketServer(Answer answer = nullptr);

  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port()); }
  int port() const { return server_.serverPort(); }
  Connection& first() { return *connections.at(0); }

  std::vector<std::unique_ptr<Connection>> connections;

 private:
  QWebSocketServer server_{QStringLiteral("loopback"), QWebSocketServer::NonSecureMode};
  Answer answer_;
};

}  // namespace tolv::app::testing
