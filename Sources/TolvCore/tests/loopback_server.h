#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QTcpServer>

class QTcpSocket;

namespace tolv::core::testing {

// Spins the Qt main loop until `done` or the time-out; returns `done()`.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000);

// A value a completion hands over from any thread; `take` spins the main
// loop until it has arrived.
template <class T>
class Handover {
 public:
  // The completion that delivers the value.
  auto receiver() {
    return [this](T value) {
      std::lock_guard lock(mutex_);
      value_.emplace(std::move(value));
      ++deliveries_;
    };
  }
  // Whether the value has arrived, without waiting for it.
  bool arrived() {
    std::lock_guard lock(mutex_);
    return value_.has_value();
  }
  // How often the completion ran: once, for a completion that keeps its word.
  int deliveries() {
    std::lock_guard lock(mutex_);
    return deliveries_;
  }
  T take() {
    EXPECT_TRUE(waitFor([this] {
      std::lock_guard lock(mutex_);
      return value_.has_value();
    }));
    std::lock_guard lock(mutex_);
    return std::move(value_).value();
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
  int deliveries_ = 0;
};

// A one-request-per-connection HTTP server on the loopback address, run by
// the Qt main loop, that records each request and answers with `reply`.
class LoopbackServer {
 public:
  struct Request {
    std::string requestLine;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
  };
  struct Reply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers{};
    // Answers only after this long, holding the connection open meanwhile.
    int delayMs = 0;
    // Declares the whole body but sends only this many of its bytes before
    // closing the connection.
    std::optional<std::size_t> cutAfter = std::nullopt;
  };

  LoopbackServer();

  std::string baseAddress() const;

  std::function<Reply(const Request&)> reply = [](const Request&) { return Reply{}; };
  std::vector<Request> requests;

 private:
  void read(QTcpSocket* socket);

  QTcpServer server_;
  std::map<QTcpSocket*, std::string> buffers_;
};

}  // namespace tolv::core::testing
