// Deferred caret moves: hosts apply an insertion on a later turn, so a caret
// move that follows one (into a bracket pair, say) runs on the next turn of
// the main queue, and only when no key arrived, the client is the same and
// the caret is still exactly where the insertion leaves it.
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Session/input_session.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Controller/tolv_input_controller_p.h"

namespace tolv::app {

void TolvInputController::bindCaretMovement(const std::shared_ptr<IMKClientAdapter>& adapter) {
  auto weak = weakSelf();
  std::weak_ptr<IMKClientAdapter> weakAdapter = adapter;
  adapter->scheduleCaretMove = [weak, weakAdapter](IMKClientAdapter::CaretMove move) {
    auto* self = Anchor::resolve(weak);
    auto target = weakAdapter.lock();
    if (self == nullptr || target == nullptr) return false;
    return self->scheduleCaretMove(target, std::move(move));
  };
}

void TolvInputController::cancelCaretMovement() {
  if (caretMoveRequest_ != nullptr) caretMoveRequest_->cancel();
  caretMoveRequest_.reset();
  pendingCaretMove_ = nullptr;
}

bool TolvInputController::scheduleCaretMove(const std::shared_ptr<IMKClientAdapter>& adapter,
                                            IMKClientAdapter::CaretMove move) {
  if (!ownsCurrentTarget() || adapter_ != adapter) return false;
  cancelCaretMovement();

  const std::uint64_t revision = session_->keyRevision();
  auto weak = weakSelf();
  std::weak_ptr<IMKClientAdapter> weakAdapter = adapter;
  auto request = std::make_shared<InputDeliveryRequest>([weak, weakAdapter, revision] {
    auto* self = Anchor::resolve(weak);
    auto target = weakAdapter.lock();
    return self != nullptr && target != nullptr && self->ownsCurrentTarget() && self->adapter_ == target &&
           self->session_->keyRevision() == revision;
  });
  caretMoveRequest_ = request;

  // Where the writes just made leave the caret, which a host that applies
  // them later does not report yet.
  const auto selection = adapter->selectionAfterWrites();
  const bool caretKnown =
      selection && selection->location != core::HostTextRange::kNotFound && selection->length == 0;
  if (!request->isCurrent() || caretMoveRequest_ != request || !caretKnown) {
    if (caretMoveRequest_ == request) caretMoveRequest_.reset();
    return false;
  }
  const std::int64_t caret = selection->location;
  pendingCaretMove_ = [weak, request, move = std::move(move), caret](std::function<bool()> guard) {
    if (request->isCurrent() && guard()) {
      move(core::HostTextRange{caret, 0}, [request, guard] { return request->isCurrent() && guard(); });
    }
    if (auto* self = Anchor::resolve(weak); self != nullptr && self->caretMoveRequest_ == request) {
      self->caretMoveRequest_.reset();
    }
  };
  return true;
}

void TolvInputController::dispatchCaretMove(std::function<bool()> guard) {
  if (!pendingCaretMove_) return;
  CaretMoveRun run = std::move(pendingCaretMove_);
  pendingCaretMove_ = nullptr;
  env_.mainQueue->post([run = std::move(run), guard = std::move(guard)] { run(guard); });
}

void TolvInputController::enqueueCaretMovement(const std::shared_ptr<InputDeliveryRequest>& request) {
  dispatchCaretMove([request] { return request != nullptr && request->isCurrent(); });
}

}  // namespace tolv::app
