#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QByteArray>

class QLocalServer;

namespace tolv::platform {

// A named port through which processes of the same user on this machine find
// and ask each other: a local socket named after the port's name in the
// user's private temporary folder. Only processes of the same user may connect. A
// port lives until its object is destroyed or its process ends.
class LocalMessagePort {
 public:
  // Answers one request (the sender's message id and data) on the thread the
  // port was created on, which must run an event loop; none sends no reply.
  using Callout = std::function<std::optional<QByteArray>(std::int32_t messageId, const QByteArray& data)>;

  // A port under `name` that answers through `callout`, or, with no callout,
  // one that only marks its name; null when a live port already holds the
  // name or the socket cannot be made.
  static std::unique_ptr<LocalMessagePort> create(const std::string& name, Callout callout = {});
  // Removes the sockets of ports whose processes ended without closing them
  // (a crash, a kill): those that no process listens on.
  static void removeEnded();
  ~LocalMessagePort();

  LocalMessagePort(const LocalMessagePort&) = delete;
  LocalMessagePort& operator=(const LocalMessagePort&) = delete;

 private:
  LocalMessagePort(std::unique_ptr<QLocalServer> server, Callout callout);
  void accept();

  std::unique_ptr<QLocalServer> server_;
  Callout callout_;
};

// The other side: looking a port up and asking it. Both block the calling
// thread, which needs no event loop.
namespace RemoteMessagePort {

// Whether a live port holds `name`.
bool exists(const std::string& name);

// Sends `data` with `messageId` to the port `name` and waits for its reply,
// allowing `timeoutSeconds` for sending and as much again for the reply.
// None when there is no such port, it sent no reply or time ran out.
std::optional<QByteArray> request(const std::string& name, std::int32_t messageId, const QByteArray& data,
                                  double timeoutSeconds);

}  // namespace RemoteMessagePort

}  // namespace tolv::platform
