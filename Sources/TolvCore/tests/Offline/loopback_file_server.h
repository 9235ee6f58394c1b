#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

namespace tolv::core::testing {

// An HTTP server on 127.0.0.1 that serves one file, honouring open ranges
// ("bytes=N-"), and answers as scripted. It runs on the thread that made it;
// that thread must run its event loop.
class LoopbackFileServer {
 public:
  struct Request {
    QByteArray target;
    QByteArray range;  // the "Range" header, empty without one
  };

  // How the next request is answered; requests past the script are served.
  struct Answer {
    int status = 0;             // 0 serves the file; any other status is sent with an empty body
    bool ignoreRange = false;   // serve the whole file with 200 even to a range request
    long long stallAfter = -1;  // send only this many body bytes, then hold the connection
  };

  explicit LoopbackFileServer(QByteArray content);
  ~LoopbackFileServer();

  std::string url(const std::string& target = "/pkg.zip") const;
  void script(Answer answer) { script_.push_back(answer); }
  const std::vector<Request>& requests() const { return requests_; }
  // Runs on the server's thread as each request arrives, before it is answered.
  std::function<void(const Request&)> onRequest;

 private:
  void serve(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const Request& request);

  QByteArray content_;
  std::deque<Answer> script_;
  std::vector<Request> requests_;
  std::map<QTcpSocket*, QByteArray> pending_;
  // Last, so that it goes first: its sockets still report to the members above.
  QTcpServer server_;
};

}  // namespace tolv::core::testing
