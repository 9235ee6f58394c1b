/*
 * Passes captured buffers through a serial queue under sessions that can be closed or cancelled.
 * Submitting prepares a conversion under the gate and queues it; the queued job then converts and
 * emits with the gate free. Ending a session queues a marker job behind the accepted buffers, and
 * the future it fulfils tells the caller that the queue has got that far.
 */
#include "TolvType/Voice/capture_pcm_delivery.h"

#include <string>
#include <utility>

#include "Platform/Scheduling/serial_queue.h"

namespace tolv::app {

CapturePCMDelivery::CapturePCMDelivery()
    : queue_(std::make_unique<platform::SerialQueue>(std::string(kQueueLabel))) {}

CapturePCMDelivery::~CapturePCMDelivery() = default;

std::shared_ptr<CapturePCMDelivery::Session> CapturePCMDelivery::open() {
  auto session = std::make_shared<Session>();
  std::lock_guard lock(gate_);
  active_ = session;
  return session;
}

void CapturePCMDelivery::submit(const std::shared_ptr<Session>& session, const Prepare& prepare, Emit emit) {
  std::lock_guard lock(gate_);
  if (active_ == nullptr || active_ != session || !session->accepting_) return;
  // Runs under the gate, so a concurrent `end` waits for it, and `prepare` must not call back into
  // this object.
  auto conversion = prepare();
  if (conversion) queueJob(session, std::move(*conversion), std::move(emit));
}

std::shared_future<void> CapturePCMDelivery::end(const std::shared_ptr<Session>& session, bool deliverPending,
                                                 std::optional<Conversion> last, Emit emitLast) {
  std::lock_guard lock(gate_);
  session->accepting_ = false;
  if (!deliverPending) session->cancelled_ = true;
  // A repeated call can still cancel queued buffers through the flag above, but adds no second
  // remainder.
  if (session->ending_) return *session->ending_;

  if (deliverPending && last) queueJob(session, std::move(*last), std::move(emitLast));
  auto finished = std::make_shared<std::promise<void>>();
  std::shared_future<void> ending = finished->get_future().share();
  session->ending_ = ending;
  // Holds the delivery and the session weakly: a capture released before its
  // end runs has nothing left to clear.
  queue_->async([weakSelf = weak_from_this(), weakSession = std::weak_ptr(session), finished] {
    const auto self = weakSelf.lock();
    const auto ended = weakSession.lock();
    if (self && ended) {
      std::lock_guard lock(self->gate_);
      // A session opened in the meantime stays active.
      if (self->active_ == ended) self->active_.reset();
    }
    // Done outside the gate and on either path, so the waiter is released even when nothing needed
    // clearing.
    finished->set_value();
  });
  return ending;
}

void CapturePCMDelivery::queueJob(const std::shared_ptr<Session>& session, Conversion conversion, Emit emit) {
  queue_->async([self = shared_from_this(), session, conversion = std::move(conversion),
                 emit = std::move(emit)] { self->deliver(session, conversion, emit); });
}

bool CapturePCMDelivery::delivering(const std::shared_ptr<Session>& session) {
  std::lock_guard lock(gate_);
  return active_ == session && !session->cancelled_;
}

void CapturePCMDelivery::deliver(const std::shared_ptr<Session>& session, const Conversion& conversion,
                                 const Emit& emit) {
  // Checked before converting, so a cancelled capture's queued buffers cost no conversion work.
  if (!delivering(session)) return;
  const auto chunk = conversion();
  if (!chunk) return;
  // A stop without delivery may have come while converting.
  if (!delivering(session)) return;
  if (emit) emit(*chunk);
}

}  // namespace tolv::app
