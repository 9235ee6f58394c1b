#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <ime_core.h>

#include "Platform/Scheduling/serial_queue.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/native_slot.h"

namespace tolv::core {

class NativeChoiceTrace;

// A read view of the owner's engine, pinned to the model as published when it
// was taken. An analysis consumes it through its slot.
using NativeOwnerQuery = NativeSlot<ImeOwnerQuery, ime_owner_query_free>;
// Typed words bound to the view they were chosen against; the engine takes
// the handle over when it queues their learning.
using NativeTokenChoice = NativeSlot<ImeOwnerTokenChoice, ime_owner_token_choice_free>;

// Drives one engine owner: every change of a language's user model and
// runtime policy is submitted as a command, mirrored by a ticket in a
// first-in, first-out queue and carried through the engine's write cycle
// (begin, prepare, publish, finish, acknowledge) on one serial writer queue,
// one command at a time and in the order submitted. Queries read the model as
// published and wait only for queued authority barriers (imports, resets,
// explicit learning and unlearning, policy and overlay changes), never for
// learning from commits, snapshots or the close.
//
// Shared ownership: the owner keeps itself alive while tickets are queued.
// It frees the engine owner only through a completed close; every call after
// that fails with code -2. Nothing is logged here: callers decide what to
// report.
class NativeEngineOwner : public std::enable_shared_from_this<NativeEngineOwner> {
  struct Passkey {};

 public:
  // The error of every owner operation. Codes keep the engine's scale: 1
  // nothing to do, -1 bad argument, -2 closed, -3 wrong owner or order (or a
  // command the engine did not take), -4 stale authority and other owner
  // failures, -5 not ready (a wait that found no result), -6 read-only, 3
  // stale query; or the failure code of a command.
  struct Failure {
    std::int32_t code = 0;
    std::string detail;  // shown to the user

    // A failed engine call: its status with the engine's message for this
    // thread, or a generic text where the engine left none.
    static Failure native(std::int32_t status);
    // The engine owner is gone or closed.
    static Failure closed();

    const std::string& description() const { return detail; }
    friend bool operator==(const Failure&, const Failure&) = default;
  };

  // What a finished command produced.
  struct Result {
    // Only `sequence`, `effect` and `error_code` are read by the owner itself.
    ImeOwnerResultSummary summary{};
    std::optional<std::string> snapshot;  // of a snapshot command
    std::optional<std::string> error;     // why it failed, or why durability is unconfirmed
  };

  // One accepted command. Its result is stored once the writer has read it.
  class Ticket {
   public:
    Ticket(std::uint64_t sequence, bool writesModel, bool authorityBarrier)
        : sequence_(sequence), writesModel_(writesModel), authorityBarrier_(authorityBarrier) {}

    // The engine's sequence number of the command; never 0.
    std::uint64_t sequence() const { return sequence_; }
    bool writesModel() const { return writesModel_; }
    // Queries wait until this command has been applied.
    bool authorityBarrier() const { return authorityBarrier_; }

   private:
    friend class NativeEngineOwner;

    const std::uint64_t sequence_;
    const bool writesModel_;
    const bool authorityBarrier_;
    std::optional<Result> result_;  // guarded by the owner's guardLock_
  };

  // Calls one of the engine's submitting functions with the engine owner
  // handle and a place for the command's sequence number; returns its status.
  using Submit = std::function<std::int32_t(ImeEngineOwner* owner, std::uint64_t* sequence)>;

  // Hands the engine in `*engine` to a new engine owner. `installationPath`
  // is the installation identity file of a persistent user model; empty for
  // none. On success `*engine` is null; on failure it keeps the engine.
  static core::Result<std::shared_ptr<NativeEngineOwner>, Failure> create(ImeEngine** engine,
                                                                          std::string_view installationPath);

  NativeEngineOwner(Passkey, ImeEngineOwner* pointer);
  NativeEngineOwner(const NativeEngineOwner&) = delete;
  NativeEngineOwner& operator=(const NativeEngineOwner&) = delete;
  // Releases the fields only: an engine owner that was never closed stays
  // with the engine.
  ~NativeEngineOwner();

  // Submits one command and queues its ticket; the writer starts on it.
  // Fails with -2 when closed, the engine's status when it refuses, and -3
  // when it accepts without a sequence number (nothing queued then).
  core::Result<std::shared_ptr<Ticket>, Failure> enqueue(bool writesModel, bool authorityBarrier,
                                                         const Submit& submit);
  // Runs the writer until the queue has drained or the writer paused, then
  // gives the ticket's result. Fails with the paused failure (or -5) when the
  // ticket has none, and with the command's own code when it failed. Blocks;
  // never call it on the writer queue.
  core::Result<Result, Failure> wait(const std::shared_ptr<Ticket>& ticket);
  // Returns once the ticket's command has been applied, or the writer
  // paused; at once when it already was. Blocks; never call it on the
  // writer queue.
  void awaitApplied(const std::shared_ptr<Ticket>& ticket);
  // Schedules one pass of the writer, which retries a paused cycle.
  void kick();
  // Queues the close once; true when the owner is already closed.
  bool requestClose();
  // The ticket of the queued close, for callers that must wait for it.
  std::shared_ptr<Ticket> closeTicket() const;
  // Called once on the writer queue when the close has completed.
  void setOnClosed(std::function<void()> onClosed);

  // A read view once every queued authority barrier has been applied. A
  // barrier command that failed does not stop it; a writer paused before a
  // barrier does.
  core::Result<NativeOwnerQuery, Failure> query();
  // The engine owner's current view revision; 0 when closed or unreadable.
  std::uint64_t modelRevision() const;
  // Whether any queued ticket is an authority barrier.
  bool hasPendingAuthorityChange() const;

  // Typed words `tokens` committed after `previous`, to learn later.
  core::Result<NativeTokenChoice, Failure> tokenChoice(std::span<const std::string> tokens,
                                                       std::span<const std::string> previous);
  // Queues the learning of the choice, which the engine then takes over; a
  // choice made against an older view fails and keeps its handle. Nobody
  // waits for the learning.
  core::Result<void, Failure> acceptTokens(NativeTokenChoice& choice);

 private:
  friend class NativeChoiceTrace;

  bool openLocked() const;
  bool hasBarrierLocked() const;
  // One pass of the writer: cycles from the head ticket until the queue is
  // empty or a cycle fails. Runs on `writer_` only.
  void drive();
  // The write cycle of the head ticket.
  core::Result<void, Failure> process(const std::shared_ptr<Ticket>& ticket);

  mutable std::mutex guardLock_;
  // Guarded by guardLock_: every call with `pointer_`, and the fields below
  // up to `onClosed_`, and every ticket's result.
  ImeEngineOwner* pointer_;
  std::deque<std::shared_ptr<Ticket>> queue_;
  bool closed_ = false;
  std::shared_ptr<Ticket> closeTicket_;
  std::shared_ptr<NativeEngineOwner> pendingRetention_;
  std::function<void()> onClosed_;
  // Touched only on `writer_`.
  std::optional<Failure> pausedError_;
  // Last, so that it is stopped before the fields its tasks use go.
  platform::SerialQueue writer_;
};

}  // namespace tolv::core
