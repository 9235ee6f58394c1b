#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tolv::app {

// The connection under a recognition stream: one websocket carrying text
// frames. Callbacks and completions run on the transport's own thread.
class AsrWebSocketTransport {
 public:
  using OpenCallback = std::function<void()>;
  // The close code the server sent in its closing frame.
  using CloseCallback = std::function<void(int code)>;
  // True once the frame has gone to the network.
  using SendCompletion = std::function<void(bool sent)>;
  // The next message's text; none when receiving failed (a failed handshake,
  // a dropped connection, a time-out).
  using ReceiveCompletion = std::function<void(std::optional<std::string> text)>;

  static constexpr int kNormalClosure = 1000;
  static constexpr int kGoingAway = 1001;

  virtual ~AsrWebSocketTransport() = default;

  // Stores the callbacks and starts connecting.
  virtual void resume(OpenCallback onOpen, CloseCallback onClose) = 0;
  virtual void send(std::string text, SendCompletion completion) = 0;
  virtual void receive(ReceiveCompletion completion) = 0;
  // Closes with `code` and lets go of the connection; nothing is called back
  // afterwards.
  virtual void cancel(int code) = 0;
};

}  // namespace tolv::app
