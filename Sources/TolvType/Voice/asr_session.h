#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Service/asr_protocol.h"
#include "TolvType/Voice/asr_web_socket_transport.h"

class QNetworkRequest;

namespace tolv::platform {
class SerialQueue;
}  // namespace tolv::platform

namespace tolv::app {

// One dictation streamed to the service's speech recognition over one
// websocket: the start frame, the PCM chunks one frame at a time (the next
// leaves when the previous one's send has completed, so the socket paces the
// upload and audio waits in memory while the link is slow), and the end frame
// once the caller has finished; the replies become stream events.
//
// Every state change and every event happens on the session's own serial
// queue; `send`, `finish` and `cancel` may be called from any thread and only
// queue work. Events: any number of partial and final, then at most one
// closed or error; cancelling ends without an event. The session sets no
// timer of its own: a stalled connection ends through the transport's
// time-outs as a receive failure.
class AsrSession final : public core::AsrStream, public std::enable_shared_from_this<AsrSession> {
 public:
  using EventHandler = core::AiProvider::AsrEventHandler;
  using TransportFactory =
      std::function<std::shared_ptr<AsrWebSocketTransport>(const QNetworkRequest& request)>;

  static constexpr std::string_view kQueueLabel = "cn.sarvelun.ime.macos.asr.delivery";
  // Sent chunks are released from the front of the pending list after this
  // many.
  static constexpr std::size_t kCompactionRun = 128;

  // Starts connecting on the session's queue and returns at once. A base URL
  // that gives no acceptable websocket address (wss, or ws to this machine)
  // reports the error at once, on this thread, and connects nothing. The
  // account token travels only in the upgrade request's header. No factory:
  // the system websocket.
  static std::shared_ptr<AsrSession> make(std::string_view baseURL, std::string_view imeLanguage,
                                          std::optional<std::string> token, TransportFactory transportFactory,
                                          EventHandler onEvent);
  // Closes a connection still open with 1001, without an event.
  ~AsrSession() override;

  void send(std::span<const std::byte> pcm) override;
  void finish() override;
  void cancel() override;

  // Only `make` can form the key: callbacks hold the session weakly.
  class Key {
    friend class AsrSession;
    Key() = default;
  };
  AsrSession(Key, std::string_view imeLanguage, EventHandler onEvent);

 private:
  enum class FrameKind { start, audio, end };
  struct InFlight {
    std::uint64_t id;
    FrameKind kind;
  };

  void open(std::string_view baseURL, std::optional<std::string> token,
            const TransportFactory& transportFactory);
  // The steps below run on the queue.
  void connect(const std::shared_ptr<AsrWebSocketTransport>& transport);
  void opened(const AsrWebSocketTransport* transport);
  void sendFrame(std::string text, FrameKind kind, const std::shared_ptr<AsrWebSocketTransport>& transport);
  void sent(const AsrWebSocketTransport* transport, std::uint64_t frame, bool succeeded);
  void drain();
  void receiveLoop(const std::shared_ptr<AsrWebSocketTransport>& transport);
  void received(const std::shared_ptr<AsrWebSocketTransport>& transport, std::optional<std::string> text);
  void handle(std::string_view text);
  void closedByServer(const AsrWebSocketTransport* transport, int code);
  void terminate(int code, std::optional<core::AsrStreamEvent> event);
  // The error of a connection that ended unasked: lost once it had opened,
  // else never made.
  core::AsrStreamEvent connectionEnded() const;
  bool current(const AsrWebSocketTransport* transport) const { return !done_ && task_.get() == transport; }
  // Runs `step` on the queue while the session lives.
  void hop(std::function<void(AsrSession&)> step);

  std::unique_ptr<platform::SerialQueue> queue_;
  std::string asrCode_;
  EventHandler onEvent_;
  std::shared_ptr<AsrWebSocketTransport> task_;
  bool startSubmitted_ = false;
  bool started_ = false;
  bool finished_ = false;
  bool endSubmitted_ = false;
  bool done_ = false;
  std::vector<std::vector<std::byte>> pending_;
  std::size_t pendingIndex_ = 0;
  std::optional<InFlight> inFlight_;
  std::uint64_t nextFrameId_ = 1;
  core::AsrProtocol::StreamDecoder decoder_;
};

}  // namespace tolv::app
