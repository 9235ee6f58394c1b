/*
 * Plays the network for a session under test: the session's calls are stored under one mutex, and
 * the test later runs the stored callbacks from its own thread. Each callback is taken out under
 * the lock but run after its release, because it may call back into the transport and the mutex is
 * not recursive.
 */
#include "TolvType/tests/Voice/scripted_transport.h"

#include <algorithm>
#include <utility>

namespace tolv::app::testing {

void ScriptedTransport::resume(OpenCallback onOpen, CloseCallback onClose) {
  std::lock_guard lock(mutex_);
  onOpen_ = std::move(onOpen);
  onClose_ = std::move(onClose);
  resumed_ = true;
}

void ScriptedTransport::send(std::string text, SendCompletion completion) {
  std::lock_guard lock(mutex_);
  sent_.push_back({std::move(text), std::move(completion)});
  // The count rises before the comparison, so a second send with one still open records 2.
  mostInFlight_ = std::max(mostInFlight_, ++inFlight_);
}

void ScriptedTransport::receive(ReceiveCompletion completion) {
  std::lock_guard lock(mutex_);
  // There is one slot, so a new receive replaces a waiting one.
  receiving_ = std::move(completion);
}

void ScriptedTransport::cancel(int code) {
  std::lock_guard lock(mutex_);
  // Only noted; the close callback runs when the test calls close().
  cancelCodes_.push_back(code);
}

void ScriptedTransport::open() {
  OpenCallback onOpen;
  {
    std::lock_guard lock(mutex_);
    onOpen = onOpen_;
  }
  if (onOpen) onOpen();
}

void ScriptedTransport::complete(std::size_t index, bool sent) {
  SendCompletion completion;
  {
    std::lock_guard lock(mutex_);
    // at() throws for a frame that was never sent.
    auto& frame = sent_.at(index);
    if (!frame.completed) --inFlight_;
    frame.completed = true;
    // Copied, because the completion may send again, and growing `sent_` would invalidate `frame`.
    completion = frame.completion;
  }
  completion(sent);
}

std::size_t ScriptedTransport::completeAll() {
  std::size_t completed = 0;
  for (;;) {
    std::optional<std::size_t> next;
    {
      std::lock_guard lock(mutex_);
      // Searched anew each round, since a completion may have added frames.
      for (std::size_t i = 0; i < sent_.size() && !next; ++i) {
        if (!sent_[i].completed) next = i;
      }
    }
    if (!next) return completed;
    complete(*next);
    ++completed;
  }
}

bool ScriptedTransport::reply(std::optional<std::string> text) {
  ReceiveCompletion completion;
  {
    std::lock_guard lock(mutex_);
    // Emptied before the call, so that a receive made inside the completion is kept.
    completion = std::exchange(receiving_, nullptr);
  }
  if (!completion) return false;
  completion(std::move(text));
  return true;
}

void ScriptedTransport::close(int code) {
  CloseCallback onClose;
  {
    std::lock_guard lock(mutex_);
    onClose = onClose_;
  }
  if (onClose) onClose(code);
}

bool ScriptedTransport::resumed() {
  std::lock_guard lock(mutex_);
  return resumed_;
}

bool ScriptedTransport::receiving() {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(receiving_);
}

std::vector<std::string> ScriptedTransport::frames() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const auto& frame : sent_) texts.push_back(frame.text);
  return texts;
}

std::vector<int> ScriptedTransport::cancelCodes() {
  std::lock_guard lock(mutex_);
  return cancelCodes_;
}

int ScriptedTransport::mostInFlight() {
  std::lock_guard lock(mutex_);
  return mostInFlight_;
}

}  // namespace tolv::app::testing
