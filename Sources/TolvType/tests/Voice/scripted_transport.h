#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TolvType/Voice/asr_web_socket_transport.h"

namespace tolv::app::testing {

// A transport the test plays the network of: it records what the session
// asks, and the test answers from its own thread, as a network thread
// would. Every member may be called from any thread.
class ScriptedTransport final : public AsrWebSocketTransport {
 public:
  void resume(OpenCallback onOpen, CloseCallback onClose) override;
  void send(std::string text, SendCompletion completion) override;
  void receive(ReceiveCompletion completion) override;
  void cancel(int code) override;

  // The network's side.
  void open();
  // Completes the frame sent as number `index` (from 0).
  void complete(std::size_t index, bool sent = true);
  // Completes every frame sent so far whose send has not completed, and
  // those that follow, until none waits; returns how many it completed.
  std::size_t completeAll();
  // Hands `text` (none: a failure) to the pending receive; false when the
  // session is not receiving.
  bool reply(std::optional<std::string> text);
  void close(int code);

  // What the session did.
  bool resumed();
  bool receiving();
  std::vector<std::string> frames();
  std::vector<int> cancelCodes();
  // The most frames whose sends were uncompleted at one time.
  int mostInFlight();

 private:
  struct Sent {
    std::string text;
    SendCompletion completion;
    bool completed = false;
  };

  std::mutex mutex_;
  OpenCallback onOpen_;
  CloseCallback onClose_;
  bool resumed_ = false;
  std::vector<Sent> sent_;
  ReceiveCompletion receiving_;
  std::vector<int> cancelCodes_;
  int inFlight_ = 0;
  int mostInFlight_ = 0;
};

}  // namespace tolv::app::testing
