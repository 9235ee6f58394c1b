#include "TolvType/tests/loopback_web_socket_server.h"

#include <gtest/gtest.h>
#include <QWebSocket>

namespace tolv::app::testing {

LoopbackWebSocketServer::LoopbackWebSocketServer(Answer answer) : answer_(std::move(answer)) {
  EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&server_, &QWebSocketServer::newConnection, &server_, [this] {
    while (QWebSocket* socket = server_.nextPendingConnection()) {
      auto& connection = *connections.emplace_back(std::make_unique<Connection>());
      // The server hands its sockets over: owned by it again, they go with it.
      socket->setParent(&server_);
      connection.socket = socket;
      connection.request = socket->request();
      QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                       [this, &connection](const QString& text) {
                         connection.messages.push_back(text.toStdString());
                         if (answer_) answer_(connection, connection.messages.back());
                       });
      // Emitted when the client's closing frame has arrived (and when the
      // server closes, which these tests record no code for).
      QObject::connect(socket, &QWebSocket::aboutToClose, socket, [&connection] {
        if (!connection.clientCloseCode) connection.clientCloseCode = connection.socket->closeCode();
      });
      QObject::connect(socket, &QWebSocket::disconnected, socket,
                       [&connection] { connection.disconnected = true; });
    }
  });
}

}  // namespace tolv::app::testing
