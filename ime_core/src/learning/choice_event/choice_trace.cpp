/*
 * Keeps one composition as a current tail plus the operations that led to it. create checks the
 * configuration, publish and publish_syllables record what was offered, and edit_tail, select,
 * undo_select and lock_syllable change the input. These four work in one order: open trace,
 * arguments, sequence overflow, then the state, so a refusal returns before any member is written.
 * Selecting moves bytes from the front of text_ to selections_ and undoing moves them back, while
 * locks_ holds offsets into the whole input and needs no change for either. Each change raises
 * sequence_, which outdates the syllables offered before it.
 */
#include "learning/choice_event/choice_trace.h"

#include <algorithm>
#include <limits>
#include <set>

#include "chinese/input_events/keyboard_layouts.h"
#include "chinese/pinyin/keys_cap.h"
#include "text/ascii.h"
#include "text/utf8.h"
#include "text/valid_text.h"

namespace ime::choice_event {
namespace {

constexpr std::uint64_t kMaxCounter = std::numeric_limits<std::uint64_t>::max();

// Keys the analysis no longer decodes offer nothing to choose, and a trace of
// them would keep every whole tail of a composition that only grows.
bool beyond_decoding(std::uint32_t layout, std::string_view keys) {
  return keys.size() > pinyin::max_decoded_keys(layout);
}

bool is_lower_letters(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Layouts whose keys do not spell their syllables, so that a syllable may be
// locked to its letters: the keypad and the shared-letter keys.
bool locks_syllables(std::uint32_t layout) {
  return layout == input_events::kLayoutT9 || layout == input_events::kLayoutDual;
}

}  // namespace

// config_ is declared before text_, so it is initialised first and text_ copies the keys from the
// member; the parameter has been moved from by then.
ChoiceTrace::ChoiceTrace(TraceConfig config)
    : config_(std::move(config)),
      text_(config_.query.keys),
      identity_(std::make_shared<const TraceIdentity>()) {}

Result<ChoiceTrace, ChoiceEventError> ChoiceTrace::create(TraceConfig config) {
  const auto& context = config.query.context;
  if (config.authority.identity.empty() || context.size() > config.context_limit ||
      !std::all_of(context.begin(), context.end(),
                   [](const std::string& word) { return valid_text(word); }) ||
      !std::all_of(config.tokens.begin(), config.tokens.end(),
                   [](const std::string& token) { return valid_text(token); }) ||
      config.query.keys.find('\0') != std::string::npos || beyond_decoding(config.query.layout, config.query.keys))
    return ChoiceEventError::kWrongContext;
  return ChoiceTrace(std::move(config));
}

EventStatus ChoiceTrace::check_open() const {
  if (accepted_) return ChoiceEventError::kAlreadyAccepted;
  return {};
}

EventStatus ChoiceTrace::check_sequence() const {
  // Callers ask this before they write anything, so ++sequence_ cannot wrap to 0 and make an old
  // syllable publication look current.
  if (sequence_ == kMaxCounter) return ChoiceEventError::kOverflow;
  return {};
}

bool ChoiceTrace::is_published(const UiPublication* publication) const {
  // Compares addresses, so an equal publication that is a different object does not count.
  return std::any_of(publications_.begin(), publications_.end(),
                     [&](const auto& published) { return published.get() == publication; });
}

std::uint64_t ChoiceTrace::committed_length() const {
  std::uint64_t length = 0;
  // Counts bytes: with "ni" and "hao" consumed the tail begins at 5.
  for (const SelectedSegment& segment : selections_) length += segment.consumed.size();
  return length;
}

EventStatus ChoiceTrace::validate_ticket(const NativePage& page) const {
  if (!page.stamp.same_authority(config_.authority)) return ChoiceEventError::kWrongAuthority;
  const auto& query = config_.query;
  if (page.query.layout != query.layout || page.query.fuzzy_mask != query.fuzzy_mask ||
      page.query.traditional != query.traditional)
    return ChoiceEventError::kWrongQuery;
  // A page for the tail after selections is asked with the selected words
  // appended to the context, and only the newest ones fit.
  std::vector<std::string> expected = query.context;
  for (const SelectedSegment& segment : selections_) {
    std::vector<std::string> words = segment.published_row().tokens();
    expected.insert(expected.end(), std::make_move_iterator(words.begin()),
                    std::make_move_iterator(words.end()));
  }
  // Drops from the front: with a limit of 3, context {a, b} and selected words {c, d} leave {b, c,
  // d}.
  if (expected.size() > config_.context_limit)
    expected.erase(expected.begin(), expected.end() - static_cast<std::ptrdiff_t>(config_.context_limit));
  if (page.query.context != expected) return ChoiceEventError::kWrongContext;
  return {};
}

EventStatus ChoiceTrace::publish(const UiPublicationRef& publication) {
  IME_TRY(check_open());
  const NativePage& page = *publication.publication().page;
  IME_TRY(validate_ticket(page));
  const std::string& keys = page.keys();
  if (keys != text_) {
    if (keys.empty() || !text_.starts_with(keys)) return ChoiceEventError::kWrongQuery;
    // A page computed for an earlier tail still fits when only appends
    // happened since: walk back to the append that started from its keys.
    const auto from_keys =
        std::find_if(operations_.rbegin(), operations_.rend(), [&](const TraceOperation& op) {
          // The search runs from the newest operation and stops at the first that is not an
          // append. With keys "ni" and appends "ni" to "nih" to "nihao" it passes the append from
          // "nih" and ends at the one from "ni".
          const auto* edit = std::get_if<TraceOperation::Edit>(&op.value);
          return edit == nullptr || edit->kind != EditKind::kAppend || edit->before == keys;
        });
    if (from_keys == operations_.rend()) return ChoiceEventError::kWrongQuery;
    // Tells the two reasons for stopping apart: a selection, undo, lock, truncation or replacement
    // met on the way refuses the page, even if the tail still begins with its keys.
    const auto* edit = std::get_if<TraceOperation::Edit>(&from_keys->value);
    if (edit == nullptr || edit->kind != EditKind::kAppend) return ChoiceEventError::kWrongQuery;
  }
  publications_.push_back(publication.shared());
  return {};
}

EventStatus ChoiceTrace::publish_syllables(const NativePageRef& page_ref, std::vector<std::size_t> indices) {
  IME_TRY(check_open());
  const NativePage& page = page_ref.page();
  IME_TRY(validate_ticket(page));
  if (page.keys() != text_ || !locks_syllables(page.layout())) return ChoiceEventError::kWrongQuery;
  std::set<std::size_t> seen;
  // insert reports false for a repeated index, so {0, 2, 0} is refused at its third entry; an
  // empty list is accepted and offers nothing.
  for (const std::size_t index : indices)
    if (index >= page.syllables.size() || !seen.insert(index).second)
      return ChoiceEventError::kInvalidSyllable;
  syllables_ = SyllablePublication{std::move(indices), page_ref.shared(), sequence_};
  return {};
}

EventStatus ChoiceTrace::edit_tail(EditKind kind, std::string_view before, std::string_view after) {
  IME_TRY(check_open());
  if (before != text_ || after.find('\0') != std::string_view::npos || after == before)
    return ChoiceEventError::kInvalidEdit;
  if ((kind == EditKind::kAppend && !after.starts_with(before)) ||
      (kind == EditKind::kTruncate && !before.starts_with(after)) || beyond_decoding(config_.query.layout, after))
    return ChoiceEventError::kInvalidEdit;
  IME_TRY(check_sequence());

  const std::uint64_t committed = committed_length();
  bool undid_lock = false;
  if (kind == EditKind::kReplace) {
    // A replace that exactly reverses the newest lock of the tail undoes it.
    auto newest = locks_.locks.end();
    for (auto it = locks_.locks.begin(); it != locks_.locks.end(); ++it)
      if (it->start >= committed && (newest == locks_.locks.end() || it->order >= newest->order)) newest = it;
    if (newest != locks_.locks.end()) {
      // The loop took only starts at or above committed, so this cannot wrap.
      const std::uint64_t s = newest->start - committed;
      const std::uint64_t e = newest->end - committed;
      // With "64" locked as "ni'", a replace of "ni'426" by "64426" matches: s is 0, e is 3, and
      // putting "64" back gives exactly after.
      if (e >= s && utf8::is_char_boundary(before, s) && utf8::is_char_boundary(before, e) &&
          e <= before.size() && before.substr(s, e - s) == newest->text &&
          after == std::string(before.substr(0, s)) + newest->replaced + std::string(before.substr(e))) {
        // Moved out first because erase destroys the element, and its lengths and displaced locks
        // are needed below.
        LockSource removed = std::move(*newest);
        locks_.locks.erase(newest);
        // Later locks move back by the length the lock had added: "64" for "ni'" is 2 - 3, one
        // byte to the left.
        for (LockSource& lock : locks_.locks)
          if (lock.start >= removed.end) lock.shift(removed.replaced.size(), removed.text.size());
        for (LockSource& restored : removed.displaced) locks_.locks.push_back(std::move(restored));
        locks_.sort();
        undid_lock = true;
      }
    }
  }
  if (!undid_lock && kind != EditKind::kAppend) {
    // A truncation keeps the locks that end within what is left: with committed 2 and 4 bytes left
    // the limit is 6, so a lock at [2, 5) stays and one at [5, 8) goes. Any other replacement
    // drops every lock reaching into the tail. Appends add bytes behind the locks and leave them
    // alone.
    const std::uint64_t limit = kind == EditKind::kTruncate ? committed + after.size() : committed;
    std::erase_if(locks_.locks, [&](const LockSource& lock) { return lock.end > limit; });
  }

  // text() hands out a reference, so before may view text_ itself and must be copied before text_
  // is overwritten.
  operations_.push_back({TraceOperation::Edit{std::string(before), std::string(after), kind}});
  text_ = after;
  ++sequence_;
  return {};
}

Result<SelectedSegment, ChoiceEventError> ChoiceTrace::selected_segment(const PublishedActionRef& action,
                                                                        std::string_view text,
                                                                        std::string_view consumed,
                                                                        std::uint64_t selection) const {
  if (!is_published(action.publication().get())) return ChoiceEventError::kUnpublished;
  const NativePage& page = *action.publication()->page;
  IME_TRY(validate_ticket(page));
  const std::string& keys = page.keys();
  if (!text_.starts_with(keys)) return ChoiceEventError::kWrongQuery;
  const PublishedRow& row = action.row();
  // Host rows stand for text the engine did not compute: nothing to select.
  if (!row.from_native_page()) return ChoiceEventError::kInvalidSelection;
  const std::uint64_t n = *row.consumed();
  // The page may be for a shorter prefix of the tail, so the n consumed bytes are checked against
  // both: for tail "nihao", page "nih" and n = 2, consumed must be "ni".
  if (text != text_ || n > text_.size() || !utf8::is_char_boundary(text_, n) || consumed.size() != n ||
      n > keys.size() || consumed != std::string_view(text_).substr(0, n) ||
      consumed != std::string_view(keys).substr(0, n))
    return ChoiceEventError::kInvalidSelection;
  return SelectedSegment{std::string(text), std::string(consumed), action.publication(), action.index(),
                         selection};
}

Result<std::uint64_t, ChoiceEventError> ChoiceTrace::select(const PublishedActionRef& action,
                                                            std::string_view text,
                                                            std::string_view consumed) {
  IME_TRY(check_open());
  IME_TRY_ASSIGN(segment, selected_segment(action, text, consumed, next_selection_));
  // The last part of the input is chosen by accepting, never by selecting.
  if (consumed.size() >= text_.size()) return ChoiceEventError::kInvalidSelection;
  if (next_selection_ == kMaxCounter) return ChoiceEventError::kOverflow;
  IME_TRY(check_sequence());

  const std::uint64_t selection = next_selection_;
  // Copies out of segment, so it must run before segment is moved into selections_.
  operations_.push_back(
      {TraceOperation::Select{segment.text, segment.consumed, segment.publication, segment.row, selection}});
  text_ = text_.substr(consumed.size());
  selections_.push_back(std::move(segment));
  ++next_selection_;
  ++sequence_;
  return selection;
}

EventStatus ChoiceTrace::undo_select(std::uint64_t selection) {
  IME_TRY(check_open());
  // Selections are undone in reverse order, since only the newest consumed part borders on the
  // tail.
  if (selections_.empty() || selections_.back().selection != selection) return ChoiceEventError::kInvalidUndo;
  IME_TRY(check_sequence());
  // "ni" before "hao" gives "nihao" again. next_selection_ is not lowered, so an undone identifier
  // is not given out again.
  text_ = selections_.back().consumed + text_;
  selections_.pop_back();
  operations_.push_back({TraceOperation::Undo{selection}});
  ++sequence_;
  return {};
}

EventStatus ChoiceTrace::lock_syllable(const NativeSyllableRef& syllable_ref, std::string_view before,
                                       std::string_view after) {
  IME_TRY(check_open());
  const NativePage& page = *syllable_ref.page();
  IME_TRY(validate_ticket(page));
  // The syllable must come from the very page object last offered, be among its offered indices,
  // and meet an input unchanged since: one more edit raises sequence_ and the offer is void.
  if (before != text_ || before != page.keys() || !locks_syllables(page.layout()) || !syllables_ ||
      syllables_->sequence != sequence_ || syllables_->page != syllable_ref.page() ||
      std::find(syllables_->indices.begin(), syllables_->indices.end(), syllable_ref.index()) ==
          syllables_->indices.end())
    return ChoiceEventError::kInvalidLock;
  const zh_lattice::ZhSyllableItem& syllable = syllable_ref.syllable();
  if (!is_lower_letters(syllable.text)) return ChoiceEventError::kInvalidLock;

  const std::uint64_t s = syllable.start;
  const std::uint64_t e = syllable.end;
  const std::string locked =
      page.layout() == input_events::kLayoutDual ? upper_ascii(syllable.text) : syllable.text;
  // An apostrophe the user typed after the syllable becomes the lock's own.
  const std::uint64_t e2 = e < before.size() && before[e] == '\'' ? e + 1 : e;
  const std::string replacement = locked + "'";
  // On the keypad, "64426" and "64'426" with syllable "ni" at [0, 2) both have to become "ni'426".
  if (after != std::string(before.substr(0, s)) + replacement + std::string(before.substr(e2)))
    return ChoiceEventError::kInvalidLock;
  IME_TRY(check_sequence());

  // The source includes a typed apostrophe, so undoing the lock brings back "64'" and not just
  // "64".
  locks_.lock(committed_length() + s, before.substr(s, e2 - s), replacement);
  operations_.push_back({TraceOperation::Lock{syllable_ref.page(), syllable_ref.index(), std::string(before),
                                              std::string(after)}});
  text_ = after;
  ++sequence_;
  return {};
}

std::optional<NativeActionRef> SelectedSegment::native_action() const {
  // Copies the reference out, so the result shares ownership of the page.
  if (const PublishedRow::Native* native = published_row().native()) return *native;
  return std::nullopt;
}

}  // namespace ime::choice_event
