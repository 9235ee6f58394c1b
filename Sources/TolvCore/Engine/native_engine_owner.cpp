/*
 * Carries submitted commands through the engine's write cycle and hands their outcomes back
 * through tickets. enqueue() submits under guardLock_ and posts drive() to the writer queue;
 * drive() takes the head ticket, and process() stores its result before popping it. A failed cycle
 * leaves the head queued and its failure in pausedError_, where wait() finds it for a ticket
 * without a result. query() first waits out queued barriers. A close travels the same queue as any
 * command; once it completes, the engine owner is freed and openLocked() turns later callers away.
 */
#include "TolvCore/Engine/native_engine_owner.h"

#include <utility>

#include "TolvCore/Engine/native_strings.h"

namespace tolv::core {
namespace {

constexpr std::int32_t kNothingToDo = 1;
constexpr std::int32_t kCancelled = 2;
// This code and the two below it are also assigned on this side, where no engine call has failed
// and ime_last_error() has nothing to say about the cause.
constexpr std::int32_t kClosed = -2;
constexpr std::int32_t kWrongOrder = -3;
constexpr std::int32_t kNotReady = -5;
constexpr std::uint32_t kEffectClosed = 5;

// The budgets of one prepare step: 10 s of learning, at most 100,000 steps of
// projecting learned weights, and the decay factor of learning.
constexpr std::uint64_t kPrepareBudgetMs = 10000;
constexpr std::uint64_t kProjectionSteps = 100000;
constexpr double kLearningDecay = 0.999;

constexpr const char* kCallFailed = "原生 owner 调用失败";
constexpr const char* kEngineClosed = "引擎已关闭";
constexpr const char* kNotAccepted = "原生 owner 未接收命令";
constexpr const char* kOutOfOrder = "原生 owner 队列顺序不一致";
constexpr const char* kNoResultYet = "用户模型等待访问恢复";
constexpr const char* kCommandFailed = "用户模型操作失败";

// Keeps a missing text (null) distinct from an empty one, and frees the Result from depending on
// the engine's pointer.
std::optional<std::string> copied(const char* text) {
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

// Must run on the thread of the failed call and before another engine call there. The returns in
// this code build the failure before their local slots are destroyed, so a release cannot come in
// between.
NativeEngineOwner::Failure NativeEngineOwner::Failure::native(std::int32_t status) {
  // "Nothing to do" and "cancelled" record no message: whatever the slot
  // holds then belongs to an earlier call on this thread.
  const char* message = status == kNothingToDo || status == kCancelled ? nullptr : ime_last_error();
  return {status, message != nullptr && *message != '\0' ? message : kCallFailed};
}

NativeEngineOwner::Failure NativeEngineOwner::Failure::closed() { return {kClosed, kEngineClosed}; }

core::Result<std::shared_ptr<NativeEngineOwner>, NativeEngineOwner::Failure> NativeEngineOwner::create(
    ImeEngine** engine, std::string_view installationPath) {
  // A string_view need not end in a null character, and the engine call takes a C string.
  const std::string path(installationPath);
  ImeEngineOwner* pointer = nullptr;
  const std::int32_t status = ime_owner_new(engine, path.empty() ? nullptr : path.c_str(), &pointer);
  if (status != 0) return Failure::native(status);
  // make_shared needs a public constructor, hence the private Passkey type as a parameter. The
  // owner has to live in a shared_ptr, because enqueue() and kick() call shared_from_this().
  return std::make_shared<NativeEngineOwner>(Passkey{}, pointer);
}

NativeEngineOwner::NativeEngineOwner(Passkey, ImeEngineOwner* pointer)
    : pointer_(pointer), writer_("cn.sarvelun.ime.owner.writer") {}

NativeEngineOwner::~NativeEngineOwner() = default;

// The caller holds guardLock_, which is not recursive. The answer is good only until that lock is
// released, so process() asks again each time it takes the lock.
bool NativeEngineOwner::openLocked() const { return pointer_ != nullptr && !closed_; }

bool NativeEngineOwner::hasBarrierLocked() const {
  for (const std::shared_ptr<Ticket>& ticket : queue_)
    if (ticket->authorityBarrier()) return true;
  return false;
}

core::Result<std::shared_ptr<NativeEngineOwner::Ticket>, NativeEngineOwner::Failure> NativeEngineOwner::enqueue(
    bool writesModel, bool authorityBarrier, const Submit& submit) {
  const std::lock_guard lock(guardLock_);
  if (!openLocked()) return Failure::closed();
  std::uint64_t sequence = 0;
  // `submit` runs with guardLock_ held and must not call back into a method that takes it. Since
  // `sequence` starts at 0, an engine that accepts without writing a number is caught by the next
  // check.
  if (const std::int32_t status = submit(pointer_, &sequence); status != 0) return Failure::native(status);
  if (sequence == 0) return Failure{kWrongOrder, kNotAccepted};
  // Submitting and appending under one lock keeps the queue in the engine's
  // order of sequence numbers.
  auto ticket = std::make_shared<Ticket>(sequence, writesModel, authorityBarrier);
  queue_.push_back(ticket);
  // A deliberate reference cycle that drive() breaks once it finds the queue empty. The posted
  // task's own reference ends with its pass, so after a paused cycle this one alone may keep the
  // owner and its queued tickets alive.
  pendingRetention_ = shared_from_this();
  // One pass is posted per submission, but a pass drains all it finds: after three quick
  // submissions the first may carry out all three, and the other two return at once.
  writer_.async([self = shared_from_this()] { self->drive(); });
  return ticket;
}

void NativeEngineOwner::kick() {
  writer_.async([self = shared_from_this()] { self->drive(); });
}

void NativeEngineOwner::drive() {
  // Let go of the self-reference only after the lock is released.
  std::shared_ptr<NativeEngineOwner> released;
  for (;;) {
    std::shared_ptr<Ticket> head;
    {
      const std::lock_guard lock(guardLock_);
      // Without an engine owner no cycle can run, so the pass ends here even with tickets still
      // queued.
      if (queue_.empty() || pointer_ == nullptr) {
        released = std::move(pendingRetention_);
        return;
      }
      head = queue_.front();
    }
    if (auto cycle = process(head); !cycle) {
      // The head stays queued; the next submission, kick or wait retries it.
      pausedError_ = cycle.takeError();
      return;
    }
    // A cycle went through, so an older failure must no longer reach wait().
    pausedError_.reset();
  }
}

// Each engine call takes the previous one's output: work, prepared, finalization, finished,
// result. Every failure returns before the ticket is popped, so it is still the head afterwards.
core::Result<void, NativeEngineOwner::Failure> NativeEngineOwner::process(const std::shared_ptr<Ticket>& ticket) {
  // Steps that use the engine owner hold the lock; learning and the durable
  // write run without it, so that submissions and queries are never blocked
  // by them.
  DetachedOwnerWork* work = nullptr;
  {
    const std::lock_guard lock(guardLock_);
    if (!openLocked()) return Failure::closed();
    // 1 (nothing to begin, or work in flight) fails too: the queue says
    // there is a command.
    if (const std::int32_t status = ime_owner_begin_next(pointer_, &work); status != 0)
      return Failure::native(status);
  }
  PreparedOwnerWork* prepared = nullptr;
  if (const std::int32_t status =
          ime_owner_prepare(&work, kPrepareBudgetMs, kProjectionSteps, &prepared, kLearningDecay);
      status != 0)
    return Failure::native(status);
  ImeOwnerFinalization* finalization = nullptr;
  {
    const std::lock_guard lock(guardLock_);
    // The lock was free during the prepare step, so the state seen before it no longer counts.
    if (!openLocked()) return Failure::closed();
    if (const std::int32_t status = ime_owner_publish(pointer_, &prepared, &finalization); status != 0)
      return Failure::native(status);
  }
  ImeOwnerFinished* finished = nullptr;
  if (const std::int32_t status = ime_owner_finish(&finalization, &finished); status != 0)
    return Failure::native(status);
  // The slot releases the result on every return below, including the early ones.
  NativeSlot<ImeOwnerResult, ime_owner_result_free> handle;
  {
    const std::lock_guard lock(guardLock_);
    if (!openLocked()) return Failure::closed();
    if (const std::int32_t status = ime_owner_finish_next(pointer_, &finished, handle.slot()); status != 0)
      return Failure::native(status);
  }

  Result result;
  if (const std::int32_t status = ime_owner_result_read(handle.pointer(), &result.summary); status != 0)
    return Failure::native(status);
  result.snapshot = copied(ime_owner_result_snapshot(handle.pointer()));
  result.error = copied(ime_owner_result_error(handle.pointer()));
  // The engine's idea of the next command must match the head ticket. If the head is 7 and the
  // result says 8, neither ticket gets that result.
  if (result.summary.sequence != ticket->sequence()) return Failure{kWrongOrder, kOutOfOrder};

  std::function<void()> closedCallback;
  {
    const std::lock_guard lock(guardLock_);
    // A close that reports an error code leaves the owner open.
    const bool closes = result.summary.error_code == 0 && result.summary.effect == kEffectClosed;
    ticket->result_ = std::move(result);
    // Storing the result and popping happen under one lock, so a ticket with a result is never
    // seen in the queue.
    queue_.pop_front();
    if (closes) {
      ime_owner_free(&pointer_);
      closed_ = true;
      // Moved out so that it is called once, and after the lock is released: the callback may then
      // use methods that take guardLock_. It still runs on the writer queue, where wait() is
      // forbidden.
      closedCallback = std::move(onClosed_);
    }
  }
  if (closedCallback) closedCallback();
  return {};
}

core::Result<NativeEngineOwner::Result, NativeEngineOwner::Failure> NativeEngineOwner::wait(
    const std::shared_ptr<Ticket>& ticket) {
  std::optional<core::Result<Result, Failure>> outcome;
  // Running on the writer queue keeps other passes out and makes it legal to read pausedError_,
  // which has no lock. Each branch below fills `outcome`.
  writer_.sync([&] {
    // Drains the whole queue, not only up to this ticket, unless the writer
    // pauses.
    drive();
    std::optional<Result> result;
    {
      const std::lock_guard lock(guardLock_);
      result = ticket->result_;
    }
    // A stored result wins over a pause: if command 5 finished and 6 paused the writer, waiting
    // for 5 still succeeds. The -5 case arises when drive() stopped at a null engine owner with
    // this ticket still queued.
    if (!result) {
      outcome.emplace(pausedError_ ? *pausedError_ : Failure{kNotReady, kNoResultYet});
    } else if (const std::int32_t code = result->summary.error_code; code != 0) {
      const bool explained = result->error && !result->error->empty();
      outcome.emplace(Failure{code, explained ? *result->error : kCommandFailed});
    } else {
      outcome.emplace(std::move(*result));
    }
  });
  return std::move(*outcome);
}

void NativeEngineOwner::awaitApplied(const std::shared_ptr<Ticket>& ticket) {
  {
    const std::lock_guard lock(guardLock_);
    // Spares the caller a drain of the whole queue. The lock must be gone before wait(), whose
    // pass takes it on the writer queue.
    if (ticket->result_) return;
  }
  (void)wait(ticket);
}

bool NativeEngineOwner::requestClose() {
  bool queued = false;
  {
    const std::lock_guard lock(guardLock_);
    if (closed_) return true;
    queued = closeTicket_ != nullptr;
  }
  if (!queued) {
    // A second caller racing this one is refused by the engine, which takes
    // one close only; its failure is dropped.
    auto ticket = enqueue(false, false, [](ImeEngineOwner* owner, std::uint64_t* sequence) {
      return ime_owner_close(owner, sequence);
    });
    if (ticket) {
      const std::lock_guard lock(guardLock_);
      closeTicket_ = std::move(ticket).value();
    }
  }
  // Also needed when the close was queued earlier, since the writer may have paused before
  // reaching it.
  kick();
  const std::lock_guard lock(guardLock_);
  return closed_;
}

std::shared_ptr<NativeEngineOwner::Ticket> NativeEngineOwner::closeTicket() const {
  const std::lock_guard lock(guardLock_);
  return closeTicket_;
}

void NativeEngineOwner::setOnClosed(std::function<void()> onClosed) {
  const std::lock_guard lock(guardLock_);
  onClosed_ = std::move(onClosed);
}

// Loops because new barriers can be queued while wait() runs without the lock. The view is taken
// under the same lock that found no barrier, so none can slip in between.
core::Result<NativeOwnerQuery, NativeEngineOwner::Failure> NativeEngineOwner::query() {
  for (;;) {
    std::shared_ptr<Ticket> barrier;
    {
      const std::lock_guard lock(guardLock_);
      for (auto queued = queue_.rbegin(); queued != queue_.rend(); ++queued) {
        if ((*queued)->authorityBarrier()) {
          barrier = *queued;
          break;
        }
      }
      if (barrier == nullptr) {
        if (!openLocked()) return Failure::closed();
        NativeOwnerQuery query;
        if (const std::int32_t status = ime_owner_query(pointer_, query.slot()); status != 0)
          return Failure::native(status);
        return query;
      }
    }
    // Waiting for the last barrier applies every one before it as well.
    auto waited = wait(barrier);
    // A ticket with a result has left the queue, so the next scan cannot find this barrier again.
    if (waited) continue;
    {
      // A barrier command that failed has been carried out all the same.
      const std::lock_guard lock(guardLock_);
      if (barrier->result_) continue;
    }
    return waited.takeError();
  }
}

std::uint64_t NativeEngineOwner::modelRevision() const {
  const std::lock_guard lock(guardLock_);
  if (!openLocked()) return 0;
  std::uint64_t revision = 0;
  if (ime_owner_view_revision(pointer_, &revision) != 0) return 0;
  return revision;
}

bool NativeEngineOwner::hasPendingAuthorityChange() const {
  const std::lock_guard lock(guardLock_);
  return hasBarrierLocked();
}

core::Result<NativeTokenChoice, NativeEngineOwner::Failure> NativeEngineOwner::tokenChoice(
    std::span<const std::string> tokens, std::span<const std::string> previous) {
  // Nesting the two conversions keeps both arrays alive during the engine call, and the lock is
  // taken only once they are built.
  return withNativeStrings(tokens, [&](const char* const* tokenArray, std::uint64_t tokenCount) {
    return withNativeStrings(
        previous,
        [&](const char* const* previousArray,
            std::uint64_t previousCount) -> core::Result<NativeTokenChoice, Failure> {
          const std::lock_guard lock(guardLock_);
          if (!openLocked()) return Failure::closed();
          NativeTokenChoice choice;
          if (const std::int32_t status = ime_owner_token_choice(pointer_, tokenArray, tokenCount, previousArray,
                                                                 previousCount, choice.slot());
              status != 0)
            return Failure::native(status);
          return choice;
        });
  });
}

core::Result<void, NativeEngineOwner::Failure> NativeEngineOwner::acceptTokens(NativeTokenChoice& choice) {
  // Capturing `choice` by reference works because enqueue() calls the function before it returns
  // and does not keep it. Dropping the returned ticket is fine too: the queue holds its own
  // reference.
  auto ticket = enqueue(true, false, [&choice](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return ime_owner_accept_tokens(owner, choice.slot(), 1, sequence);
  });
  if (!ticket) return ticket.takeError();
  return {};
}

}  // namespace tolv::core
