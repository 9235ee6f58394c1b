/*
 * Answers HTTP requests on a loopback port from within the Qt event loop, so nothing moves unless
 * the test processes events, which is what waitFor does while it polls. Bytes gather for each
 * socket in buffers_ until read finds a complete request. The reply callback then produces the
 * answer, the request is recorded, and the socket is closed once the answer is written.
 */
#include "TolvCore/tests/loopback_server.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

namespace tolv::core::testing {

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Asked once more so that a condition met during the last round of events still counts after the
  // time-out.
  return done();
}

LoopbackServer::LoopbackServer() {
  // Port 0 lets the system pick a free port, which baseAddress reads back.
  EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
    while (auto* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

std::string LoopbackServer::baseAddress() const {
  return "http://127.0.0.1:" + std::to_string(server_.serverPort());
}

void LoopbackServer::read(QTcpSocket* socket) {
  auto& buffer = buffers_[socket];
  buffer += socket->readAll().toStdString();
  const auto headerEnd = buffer.find("\r\n\r\n");
  if (headerEnd == std::string::npos) return;
  Request request;
  std::size_t lineStart = 0;
  // The last header's line break sits at headerEnd itself, hence <=. With "GET / HTTP/1.1" and "A:
  // b", headerEnd is 20: the breaks at 14 and 20 are taken, and the one at 22 ends the loop.
  for (std::size_t lineEnd; (lineEnd = buffer.find("\r\n", lineStart)) <= headerEnd;
       lineStart = lineEnd + 2) {
    const auto line = buffer.substr(lineStart, lineEnd - lineStart);
    if (lineStart == 0) {
      request.requestLine = line;
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto value = line.find_first_not_of(' ', colon + 1);
    request.headers[name] = value == std::string::npos ? std::string() : line.substr(value);
  }
  const auto declared = request.headers.find("content-length");
  const auto length = declared == request.headers.end() ? 0 : std::stoul(declared->second);
  // The 4 is the blank-line separator. A body still on its way leaves the buffer in place, and the
  // next readyRead parses it again from the start.
  if (buffer.size() < headerEnd + 4 + length) return;
  request.body = buffer.substr(headerEnd + 4, length);
  // buffer refers to this map entry and must not be used from here on; the request holds its own
  // copies.
  buffers_.erase(socket);
  const auto answer = reply(request);
  // Recorded after the callback has run, so a callback that looks at requests sees the earlier
  // ones only.
  requests.push_back(std::move(request));
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Reply\r\n";
  bool typed = false;
  for (const auto& [name, value] : answer.headers) {
    head += name + ": " + value + "\r\n";
    typed = typed || name == "Content-Type";
  }
  if (!typed) head += "Content-Type: application/json\r\n";
  // Replies that carry no body say so by their status alone.
  const bool bodiless = answer.status == 204 || answer.status == 304;
  // Counts the whole body before cutAfter shortens it, so the client can notice the missing bytes.
  if (!bodiless) head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  std::string body = bodiless ? std::string() : answer.body;
  if (answer.cutAfter) body.resize(std::min(body.size(), *answer.cutAfter));
  const auto send = [socket, text = QByteArray::fromStdString(head + body)] {
    socket->write(text);
    socket->disconnectFromHost();
  };
  if (answer.delayMs > 0) {
    // The socket as context cancels the delayed answer if the socket is destroyed first.
    QTimer::singleShot(answer.delayMs, socket, send);
  } else {
    send();
  }
}

}  // namespace tolv::core::testing
