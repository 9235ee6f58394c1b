/*
 * Follows one composition through the engine, from the lists shown to the learning of its commit.
 * create opens the trace; publish turns candidates into engine rows, publishes them and then
 * fetches one action per row; select and prospective refer back to such actions; accept puts the
 * prospective on the owner's queue. create and publish call the engine under the owner's lock
 * after checking that the owner is open, while select and prospective work on the trace handle
 * alone.
 */
#include "TolvCore/Engine/native_choice_trace.h"

#include <limits>
#include <mutex>
#include <string_view>
#include <utility>

#include "TolvCore/Engine/native_strings.h"

namespace tolv::core {
namespace {

// Kinds of a shown row.
constexpr std::uint32_t kPageRow = 0;
constexpr std::uint32_t kPhraseRow = 1;
constexpr std::uint32_t kEmojiRow = 2;
constexpr std::uint32_t kOtherHostRow = 3;

// How many context words the trace keeps.
constexpr std::uint32_t kContextLimit = 8;

// Set by create itself, without an engine call, when the owner still has a barrier.
constexpr std::int32_t kNotReady = -5;

// Actions made by a publication belong to the engine.
const NativeActionFunctions ownerActionFunctions{&ime_owner_action_free, &ime_owner_action_same};

using Publication = NativeSlot<ImeOwnerPublication, ime_owner_publication_free>;

// The identifier the engine records for a candidate the host added.
std::string hostRowId(const Candidate& candidate, const std::optional<std::string>* phraseID) {
  // A phrase identifier wins over the origin. Without one, origins not named below, such as emoji,
  // get an empty identifier.
  if (phraseID != nullptr && phraseID->has_value()) return **phraseID;
  switch (candidate.origin.kind()) {
    case CandidateOrigin::Kind::english:
      return "english";
    case CandidateOrigin::Kind::calculation:
      return "calculation";
    case CandidateOrigin::Kind::quickDateTime:
      return "quick-date-time";
    default:
      return "";
  }
}

// Finds the rows of `page` that shown candidates refer to. The page is read
// only when a candidate keeps a row of another page.
class PageRows {
 public:
  explicit PageRows(const NativeChoicePage& page) : page_(page) {}

  // A row of this very page gives its index directly. A row of another page is compared with this
  // page's rows one by one through the engine, so 5 such rows against a page of 100 can take up to
  // 500 comparisons.
  core::Result<std::uint32_t, NativeChoicePublishFailure> indexOf(const NativeChoiceRow& row) {
    if (row.page.pointer() == page_.pointer()) return checkedIndex(row.index);
    if (!rowCount_) {
      ImeOwnerPageView view{};
      if (const std::int32_t status = ime_owner_page_read(page_.pointer(), &view); status != 0)
        return NativeEngineOwner::Failure::native(status);
      // Kept for the later rows of the same publish, so the page is read successfully at most
      // once.
      rowCount_ = view.candidate_count;
    }
    for (std::int64_t index = 0; static_cast<std::uint64_t>(index) < *rowCount_; ++index) {
      if (NativeChoiceRow{page_, index} == row) return checkedIndex(index);
    }
    return ChineseQueryFailure::changedPrefix;
  }

 private:
  static core::Result<std::uint32_t, NativeChoicePublishFailure> checkedIndex(std::int64_t index) {
    // Without the upper bound the cast would wrap: 4294967296 would become 0 and name the wrong
    // row.
    if (index < 0 || index > std::numeric_limits<std::uint32_t>::max())
      return ChineseQueryFailure::invalidNativeResult;
    return static_cast<std::uint32_t>(index);
  }

  // Held by reference, so the page must outlive this object; publish makes one per call over its
  // own argument.
  const NativeChoicePage& page_;
  std::optional<std::uint64_t> rowCount_;
};

}  // namespace

NativeChoiceTrace::NativeChoiceTrace(std::shared_ptr<NativeEngineOwner> owner, ImeOwnerTrace* trace)
    : owner_(std::move(owner)), trace_(trace) {}

core::Result<NativeChoiceTrace, NativeEngineOwner::Failure> NativeChoiceTrace::create(
    std::shared_ptr<NativeEngineOwner> owner, std::uint64_t editor, std::uint64_t composition,
    const std::string& keys, std::uint32_t layout, std::uint32_t fuzzy, bool traditional,
    std::span<const std::string> context, std::span<const std::string> previous) {
  const std::string joined = joinEngineTokens(context);
  ImeOwnerTrace* trace = nullptr;
  const auto made = withNativeStrings(
      previous,
      [&](const char* const* previousArray, std::uint64_t previousCount) -> core::Result<void, NativeEngineOwner::Failure> {
        // Both checks and the engine call share one hold of the lock, so no other holder can
        // change the owner's state between them.
        const std::lock_guard lock(owner->guardLock_);
        if (!owner->openLocked()) return NativeEngineOwner::Failure::closed();
        if (owner->hasBarrierLocked()) return NativeEngineOwner::Failure{kNotReady, "引擎策略变更尚未应用"};
        const std::int32_t status =
            ime_owner_trace_new(owner->pointer_, editor, composition, keys.c_str(), layout, fuzzy,
                                traditional ? 1 : 0, joined.c_str(), kContextLimit, previousArray, previousCount, &trace);
        if (status != 0) return NativeEngineOwner::Failure::native(status);
        return {};
      });
  if (!made) return made.error();
  // The owner is moved only here because the callback above uses it by reference; moving it
  // earlier would leave the callback a null pointer.
  return NativeChoiceTrace(std::move(owner), trace);
}

core::Result<std::vector<Candidate>, NativeChoicePublishFailure> NativeChoiceTrace::publish(
    const NativeChoicePage& page, std::span<const Candidate> candidates,
    std::span<const std::optional<std::string>> phraseIDs, const std::string& queryKeys) {
  // Two texts per candidate, its identifier and its word, so that every row
  // can point at its own pair.
  std::vector<std::string> texts;
  texts.reserve(candidates.size() * 2);
  for (std::size_t position = 0; position < candidates.size(); ++position) {
    // phraseIDs may be shorter than the candidates; positions past its end count as having no
    // identifier.
    const std::optional<std::string>* phraseID = position < phraseIDs.size() ? &phraseIDs[position] : nullptr;
    texts.push_back(hostRowId(candidates[position], phraseID));
    texts.push_back(candidates[position].word);
  }

  Publication publication;
  auto published = withNativeStrings(
      texts,
      [&](const char* const* pairs, std::uint64_t) -> core::Result<void, NativeChoicePublishFailure> {
        PageRows pageRows(page);
        std::vector<ImeOwnerUiRow> rows;
        rows.reserve(candidates.size());
        for (std::size_t position = 0; position < candidates.size(); ++position) {
          const Candidate& candidate = candidates[position];
          ImeOwnerUiRow row{};
          if (candidate.nativeChoiceRow) {
            // A row that cannot be matched ends the whole publish here, before the engine has been
            // asked to record anything.
            TOLV_TRY_ASSIGN(index, pageRows.indexOf(*candidate.nativeChoiceRow));
            row.kind = kPageRow;
            row.page_index = index;
            rows.push_back(row);
            continue;
          }
          // The candidate at position 2 reads texts 4 and 5. This holds because page rows have a
          // pair in texts too, although they don't use it; leaving theirs out would shift the
          // pairs of the candidates after them.
          row.id = pairs[2 * position];
          row.text = pairs[2 * position + 1];
          switch (candidate.origin.kind()) {
            case CandidateOrigin::Kind::phrase:
              row.kind = kPhraseRow;
              // A phrase stands for the whole input: it covers every key byte.
              row.consumed = queryKeys.size();
              break;
            case CandidateOrigin::Kind::emoji:
              row.kind = kEmojiRow;
              break;
            case CandidateOrigin::Kind::english:
            case CandidateOrigin::Kind::calculation:
            case CandidateOrigin::Kind::quickDateTime:
              // The three origins share one kind; the identifier from hostRowId tells them apart,
              // unless a phrase identifier took its place.
              row.kind = kOtherHostRow;
              break;
            case CandidateOrigin::Kind::engine:
            case CandidateOrigin::Kind::mvfSuffix:
              // The engine's own rows come with a page row; one without is
              // not what the engine gave.
              return ChineseQueryFailure::invalidNativeResult;
          }
          rows.push_back(row);
        }

        // Taken after the rows are built, so the row comparisons above run without this lock. The
        // open check must stay under the same hold as the publish call that uses the owner's
        // pointer.
        const std::lock_guard lock(owner_->guardLock_);
        if (!owner_->openLocked()) return NativeEngineOwner::Failure::closed();
        if (const std::int32_t status = ime_owner_trace_publish(owner_->pointer_, trace_.pointer(), page.pointer(),
                                                                rows.data(), rows.size(), publication.slot());
            status != 0)
          return NativeEngineOwner::Failure::native(status);
        return {};
      });
  if (!published) return published.takeError();

  std::vector<Candidate> shown;
  shown.reserve(candidates.size());
  for (std::size_t position = 0; position < candidates.size(); ++position) {
    ImeOwnerAction* action = nullptr;
    // The candidate's position serves as the row's position because the loop above adds exactly
    // one row per candidate, in order. Skipping a candidate there would give the later ones the
    // wrong actions.
    if (const std::int32_t status = ime_owner_publication_action(publication.pointer(), position, &action);
        status != 0)
      return NativeEngineOwner::Failure::native(status);
    Candidate copy = candidates[position];
    // The copy takes the action over at once, so if a later position fails, the actions already
    // fetched are released along with the list.
    copy.nativeChoiceAction = NativeChoiceAction(action, ownerActionFunctions);
    shown.push_back(std::move(copy));
  }
  return shown;
}

core::Result<NativeChoiceSelection, NativeEngineOwner::Failure> NativeChoiceTrace::select(
    const NativeChoiceAction& action, const std::string& text, const std::string& consumed) {
  NativeChoiceSelection selection;
  // An empty action is passed on as a null handle, and the engine's status decides the outcome.
  // The selection reaches the caller just when that status is 0.
  if (const std::int32_t status =
          ime_owner_trace_select(trace_.pointer(), action.pointer(), text.c_str(), consumed.c_str(), selection.slot());
      status != 0)
    return NativeEngineOwner::Failure::native(status);
  return selection;
}

core::Result<NativeChoiceProspective, NativeEngineOwner::Failure> NativeChoiceTrace::prospective(
    std::uint32_t actionKind, std::uint32_t targetKind, const NativeChoiceAction* action, const std::string& literal,
    const std::string& logical, const std::string& inserted, Utf16Range range) {
  // The request and the insertion borrow the callers' strings instead of copying them, so they
  // must not be kept beyond this call. A null action becomes a null handle.
  const ImeOwnerTerminalRequest request{actionKind, targetKind, action != nullptr ? action->pointer() : nullptr,
                                        literal.c_str()};
  const ImeOwnerHostInsertion insertion{inserted.c_str(), logical.c_str(), range.start, range.end};
  NativeChoiceProspective made;
  if (const std::int32_t status = ime_owner_trace_prospective(trace_.pointer(), &request, &insertion, made.slot());
      status != 0)
    return NativeEngineOwner::Failure::native(status);
  return made;
}

core::Result<std::shared_ptr<NativeEngineOwner::Ticket>, NativeEngineOwner::Failure> NativeChoiceTrace::accept(
    NativeChoiceProspective& prospective) {
  ImeOwnerTrace* trace = trace_.pointer();
  // The callback holds a plain trace pointer and a reference to the caller's prospective, so both
  // must be alive whenever it runs. It passes the prospective's slot and not its handle, which
  // lets the engine take the handle out.
  auto ticket = owner_->enqueue(true, false, [trace, &prospective](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return ime_owner_accept_choice(owner, trace, prospective.slot(), 1, sequence);
  });
  return ticket;
}

}  // namespace tolv::core
