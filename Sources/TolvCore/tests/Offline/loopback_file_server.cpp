/*
 * A small HTTP server on the local machine that serves one byte array, whole or from an offset,
 * and can be scripted to fail or stall. Each connection collects bytes until the request header is
 * complete; the request is then recorded, shown to the callback and answered. Scripted answers are
 * used up one per request, in order, and once they run out the default Answer applies.
 */
#include "TolvCore/tests/Offline/loopback_file_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace tolv::core::testing {

LoopbackFileServer::LoopbackFileServer(QByteArray content) : content_(std::move(content)) {
  // Without a port given, the system picks a free one, which url() reads back.
  server_.listen(QHostAddress::LocalHost);
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (auto* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        pending_.erase(socket);
        // Deleted later, because this runs inside a signal of the socket itself.
        socket->deleteLater();
      });
    }
  });
}

LoopbackFileServer::~LoopbackFileServer() = default;

std::string LoopbackFileServer::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + target;
}

void LoopbackFileServer::serve(QTcpSocket* socket) {
  auto& buffer = pending_[socket];
  buffer += socket->readAll();
  const auto end = buffer.indexOf("\r\n\r\n");
  // The header may arrive in pieces; what has come so far stays in pending_ until the blank line
  // is there.
  if (end < 0) return;
  const auto lines = buffer.left(end).split('\n');
  buffer.clear();
  Request request;
  const auto requestLine = lines.front().trimmed().split(' ');
  if (requestLine.size() >= 2) request.target = requestLine[1];
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const auto colon = lines[i].indexOf(':');
    if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "range")
      request.range = lines[i].mid(colon + 1).trimmed();
  }
  // Recorded before the answer is written, so a client that has its answer finds its request in
  // the list.
  requests_.push_back(request);
  if (onRequest) onRequest(request);
  answer(socket, request);
}

void LoopbackFileServer::answer(QTcpSocket* socket, const Request& request) {
  Answer answer;
  if (!script_.empty()) {
    answer = script_.front();
    script_.pop_front();
  }
  const auto size = content_.size();
  int status = answer.status;
  QByteArray headers;
  QByteArray body;
  // Status 0 means answering from the content. Any other status is sent as it is, with an empty
  // body.
  if (status == 0) {
    qsizetype from = 0;
    if (!request.range.isEmpty() && !answer.ignoreRange && request.range.startsWith("bytes=") &&
        request.range.endsWith('-')) {
      // Cuts the number out of "bytes=100-": 10 characters less the 7 around the digits leaves 3,
      // giving 100.
      from = request.range.mid(6, request.range.size() - 7).toLongLong();
    }
    // An offset of 0 is excluded, so empty content still gets a 200.
    if (from >= size && from > 0) {
      status = 416;
      headers = "Content-Range: bytes */" + QByteArray::number(size) + "\r\n";
    } else {
      status = from > 0 ? 206 : 200;
      if (from > 0) {
        headers = "Content-Range: bytes " + QByteArray::number(from) + "-" + QByteArray::number(size - 1) +
                  "/" + QByteArray::number(size) + "\r\n";
      }
      body = content_.mid(from);
    }
  }
  // Taken before the body is cut, so a stalled answer announces more bytes than it sends.
  const auto length = body.size();
  if (answer.stallAfter >= 0) body.truncate(answer.stallAfter);
  socket->write("HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\nContent-Length: " +
                QByteArray::number(length) + "\r\n" + headers + "Connection: close\r\n\r\n");
  socket->write(body);
  // A stalled answer keeps the connection open, leaving the client waiting for the rest. Otherwise
  // Qt closes it once the written data has gone out.
  if (answer.stallAfter < 0) socket->disconnectFromHost();
}

}  // namespace tolv::core::testing
