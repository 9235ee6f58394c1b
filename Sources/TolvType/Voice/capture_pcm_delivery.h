#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tolv::platform {
class SerialQueue;
}  // namespace tolv::platform

namespace tolv::app {

// The hand-off between the audio engine's thread and the consumer of one
// capture: buffers reach the consumer in the engine's order, one at a time on
// a serial queue of their own; a cancelled capture's buffers are dropped; and
// the capture's stop can wait until everything it captured has been
// delivered. Conversion runs on the queue, never on the engine's thread.
class CapturePCMDelivery : public std::enable_shared_from_this<CapturePCMDelivery> {
 public:
  static constexpr std::string_view kQueueLabel = "cn.sarvelun.ime.macos.capture.delivery";

  using Chunk = std::vector<std::byte>;
  // A conversion deferred to the queue; none skips the buffer.
  using Conversion = std::function<std::optional<Chunk>()>;
  using Emit = std::function<void(std::span<const std::byte> chunk)>;
  using Prepare = std::function<std::optional<Conversion>()>;

  // One capture's flags, read and written under the delivery's gate only.
  // Compared by identity: a session is never active twice.
  class Session {
    friend class CapturePCMDelivery;
    bool accepting_ = true;
    bool cancelled_ = false;
    std::optional<std::shared_future<void>> ending_;
  };

  CapturePCMDelivery();
  ~CapturePCMDelivery();
  CapturePCMDelivery(const CapturePCMDelivery&) = delete;
  CapturePCMDelivery& operator=(const CapturePCMDelivery&) = delete;

  // A new session, made the active one. Only one capture runs at a time: the
  // previous session's end has cleared the active one before the next start.
  std::shared_ptr<Session> open();

  // From the engine's thread: when `session` is the active one and still
  // accepting, runs `prepare` at once and queues the conversion it returns,
  // whose chunk then goes to `emit` on the queue.
  void submit(const std::shared_ptr<Session>& session, const Prepare& prepare, Emit emit);

  // Closes `session` to new buffers. With `deliverPending` those already
  // queued still reach their consumer, and then `last` does (the remainder
  // that only the end of the input releases); without it they are dropped.
  // The result is ready once the queue has finished with the session; ending
  // a session again gives the same result.
  std::shared_future<void> end(const std::shared_ptr<Session>& session, bool deliverPending,
                               std::optional<Conversion> last = std::nullopt, Emit emitLast = nullptr);

 private:
  // One buffer's delivery job, run on the queue.
  void deliver(const std::shared_ptr<Session>& session, const Conversion& conversion, const Emit& emit);
  // Whether `session` is still active and not cancelled; takes the gate.
  bool delivering(const std::shared_ptr<Session>& session);
  // Queues a delivery job; with the gate held, so jobs keep callback order.
  void queueJob(const std::shared_ptr<Session>& session, Conversion conversion, Emit emit);

  std::mutex gate_;  // guards active_ and every session's flags; never held while converting or emitting
  std::shared_ptr<Session> active_;
  // Declared last: its destruction runs the jobs still queued while the gate
  // and the active session exist.
  std::unique_ptr<platform::SerialQueue> queue_;
};

}  // namespace tolv::app
