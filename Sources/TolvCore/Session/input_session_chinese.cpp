/*
 * Shows the Chinese composition in the host as marked text and reads the host back to tell whether
 * that text still stands as written. The last write is remembered, and comparisons use it together
 * with the text on both sides of the composition. Reads of the host are made twice and dropped if
 * the answers differ, because it can change between calls. The same readings give a Chinese query
 * its identity: the composition in intercept mode, a snapshot of the editor otherwise.
 */
#include <algorithm>
#include <utility>
#include <variant>

#include "TolvCore/Engine/candidate_engine.h"
#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/input_session.h"

namespace tolv::core {

namespace {

// Why the preview composition failed, without the typed keys.
std::string composeFailureText(const ChineseInputAssets::ComposeFailure& failure) {
  return std::visit(
      [](const auto& reason) -> std::string {
        using Reason = std::decay_t<decltype(reason)>;
        if constexpr (std::is_same_v<Reason, ChineseQueryFailure>) {
          return std::string(rawValue(reason));
        } else if constexpr (std::is_same_v<Reason, ChineseInputLoadFailure>) {
          return reason.detail;
        } else {
          return reason.message;
        }
      },
      failure);
}

// kNotFound is tested by itself, since a host may report it in place of a real position.
bool validOffset(std::int64_t value) { return value >= 0 && value != HostTextRange::kNotFound; }

// The units before `start` and after `end` that a composition or caret is
// recognised by.
bool readSurroundings(const TextClient& client, std::int64_t start, std::int64_t end, std::int64_t length,
                      std::vector<std::uint16_t>& before, std::vector<std::uint16_t>& after) {
  // Clamped to the text there is: a start of 3 asks for at most 3 units from offset 0, and at the
  // end of the text the tail has length 0.
  const std::int64_t beforeCount = std::min(start, ChineseEditorSnapshot::kBeforeUnits);
  auto head = exactUnits(client, {start - beforeCount, beforeCount});
  auto tail = exactUnits(client, {end, std::min(length - end, ChineseEditorSnapshot::kAfterUnits)});
  // Both outputs are filled or neither is, so no caller sees half of the surroundings.
  if (!head || !tail) return false;
  before = std::move(*head);
  after = std::move(*tail);
  return true;
}

}  // namespace

// Words already chosen for earlier segments, joined in order; they stand before the keys still
// being composed.
std::string InputSession::pendingChineseText() const {
  std::string text;
  for (const auto& segment : pendingChineseSegments_) text += segment.candidate.word;
  return text;
}

// Returns true when the host holds the text or has just been given it, false when nothing may be
// written. Passing true binds the composition to the present client; passing false demands that
// this is still the same one.
bool InputSession::markCurrentComposition(bool recordTypedTarget) {
  const auto client = liveClient();
  if (isSecureInput_ || !client) return false;
  if (language_ == Language::zh) {
    // A refresh after the user moved to another client must not write the
    // composition there.
    if (recordTypedTarget) {
      chineseTypedClient_ = ClientIdentity(client);
    } else if (chineseTypedClient_ != ClientIdentity(client)) {
      return false;
    }
  }
  if (language_ != Language::zh) {
    std::string display = rules_->composingDisplay(composing_);
    if (language_ == Language::mvf && mvfPendingGap_) display.insert(0, " ");
    client->setMarkedText(display);
    return true;
  }
  const auto marked = composeChineseMarkedText();
  if (!marked) return false;
  // Writing the same text again would reset chineseMarkedWriteObserved_ below and lose the proof
  // that the host shows it faithfully.
  if (marked == chineseMarkedWrite_) return true;
  // Recorded before the host is called, so a callback from setMarkedText already finds the new
  // text, marked as not yet observed.
  chineseMarkedWrite_ = *marked;
  chineseMarkedWriteObserved_ = false;
  client->setMarkedText(*marked);
  return true;
}

std::optional<std::string> InputSession::typedChineseMarkedText() const {
  // A host that commits the marked text itself when the composition ends
  // commits what it shows: it is shown the composition as it is committed
  // as typed, not split into syllables.
  const auto client = liveClient();
  if (!client || !client->hostCommitsMarkedText()) return std::nullopt;
  return pendingChineseText() + rules_->composingDisplay(composing_);
}

// Chooses among three forms: the text as typed for hosts that commit marked text themselves, the
// raw keys without assets, and otherwise the text composed from the keys. No value means that
// composing failed or that its answer is out of date.
std::optional<std::string> InputSession::composeChineseMarkedText() {
  if (auto typed = typedChineseMarkedText()) return typed;
  const std::string pending = pendingChineseText();
  const auto assets = engine_ ? engine_->chineseInputAssets() : nullptr;
  if (!assets) return pending + composing_;

  const auto client = liveClient();
  // These copies are both the input to compose and the state it is checked against afterwards. A
  // new input to compose needs a place in that check too.
  const std::string keys = composing_;
  const std::uint64_t keyRevision = keyRevision_;
  const std::uint64_t editor = editorSession_;
  const std::uint64_t composition = compositionID_;
  const std::int64_t layout = settings_.zhLayoutMode;
  const std::uint32_t fuzzyMask = settings_.zhFuzzyMask;
  const bool editEnabled = settings_.zhInputEditEnabled;
  auto composed = assets->compose(keys, layout, static_cast<std::int32_t>(fuzzyMask), editEnabled);
  if (!composed) {
    Log::warn(Log::Category::engine, "中文独立预编辑失败: " + composeFailureText(composed.error()));
    return std::nullopt;
  }
  // Composing runs engine code; anything may have changed meanwhile.
  const bool unchanged = !isSecureInput_ && language_ == Language::zh && client && liveClient() == client &&
                         composing_ == keys && keyRevision_ == keyRevision && editorSession_ == editor &&
                         compositionID_ == composition && settings_.zhLayoutMode == layout &&
                         settings_.zhFuzzyMask == fuzzyMask && settings_.zhInputEditEnabled == editEnabled &&
                         engine_ && engine_->chineseInputAssets() == assets;
  if (!unchanged) return std::nullopt;
  return pending + composed.value().displayText();
}

// Describes a bare caret: any selection, an unreadable position or a caret beyond the reported
// length gives no snapshot.
std::optional<ChineseEditorSnapshot> InputSession::captureChineseEditor() const {
  const auto client = liveClient();
  if (isSecureInput_ || !client || client->hasSelection()) return std::nullopt;
  const auto selection = client->selectionUTF16();
  if (!selection || !validOffset(selection->location) || selection->length != 0) return std::nullopt;
  const std::int64_t caret = selection->location;
  const auto length = client->lengthUTF16();
  if (!length || *length == HostTextRange::kNotFound || *length < caret) return std::nullopt;
  const auto marked = client->markedUTF16();

  ChineseEditorSnapshot snapshot{ClientIdentity(client), {caret, 0}, marked, *length, {}, {}};
  if (!readSurroundings(*client, caret, caret, *length, snapshot.before, snapshot.after)) return std::nullopt;
  // Text and positions come from separate calls; equal answers on this second reading tie the
  // surroundings to the caret they were read for.
  if (client->hasSelection() || client->selectionUTF16() != snapshot.selection ||
      client->markedUTF16() != marked || client->lengthUTF16() != length) {
    return std::nullopt;
  }
  return snapshot;
}

ChineseCompositionBoundary::Observation InputSession::captureChineseCompositionBoundary() const {
  const auto client = liveClient();
  if (isSecureInput_ || !client) return std::nullopt;
  const auto selection = client->selectionUTF16();
  const auto marked = client->markedUTF16();
  const auto length = client->lengthUTF16();
  if (!selection || !marked || !length) return std::nullopt;
  const std::int64_t n = *length;
  const auto [s, l] = *selection;
  // Compares by subtraction, which cannot overflow here because s is already known to lie between
  // 0 and n; s + l could.
  if (!validOffset(n) || !validOffset(s) || l < 0 || s > n || n - s < l) return std::nullopt;

  const bool hasMarked = marked->location != HostTextRange::kNotFound && marked->length > 0;
  // Without marked text the selection stands in as the body, so a boundary exists before the first
  // composition is shown.
  const HostTextRange body = hasMarked ? *marked : *selection;
  if (body.location < 0 || body.length < 0 || body.location > n || body.length > n - body.location)
    return std::nullopt;
  const bool caretAtMarkedEnd = hasMarked && l == 0 && s == marked->end();
  std::optional<std::string> markedText;
  if (hasMarked) {
    markedText = client->textUTF16(*marked);
    if (!markedText) return std::nullopt;
  }
  // Holds the length of the text without the body. Marked text at 5 of length 3 in a text of 20
  // gives 5 and 17; when it grows to 4 the text has 21 and the result is still 17, so typing does
  // not alter the boundary.
  ChineseCompositionBoundary boundary{ClientIdentity(client), body.location, n - body.length, {}, {}};
  if (!readSurroundings(*client, body.location, body.end(), n, boundary.before, boundary.after))
    return std::nullopt;
  if (client->selectionUTF16() != selection || client->markedUTF16() != marked ||
      client->lengthUTF16() != length) {
    return std::nullopt;
  }
  return ChineseCompositionBoundary::Seen{std::move(boundary), std::move(markedText), caretAtMarkedEnd};
}

// Not a pure question: the first faithful sight of the written text sets
// chineseMarkedWriteObserved_, and from then on a difference means edited instead of undecided. A
// failed reading is undecided at either stage.
ChineseCompositionBoundary::Comparison InputSession::compareChineseCompositionBoundary(
    const std::optional<ChineseCompositionBoundary>& boundary) {
  using Comparison = ChineseCompositionBoundary::Comparison;
  const auto seen = captureChineseCompositionBoundary();
  if (!seen || !boundary || !chineseMarkedWrite_) return Comparison::undecided;
  // A host is judged only after it once showed exactly what was written with
  // the caret at its end: hosts that never report their marked text
  // faithfully are never taken for edited.
  if (seen->boundary != *boundary || seen->markedText != chineseMarkedWrite_) {
    return chineseMarkedWriteObserved_ ? Comparison::edited : Comparison::undecided;
  }
  // Once observed, a caret that left the end of the marked text counts as an edit, even with the
  // text unchanged.
  if (chineseMarkedWriteObserved_) return seen->caretAtMarkedEnd ? Comparison::intact : Comparison::edited;
  if (!seen->caretAtMarkedEnd) return Comparison::undecided;
  chineseMarkedWriteObserved_ = true;
  return Comparison::intact;
}

// Drops the composition without committing it, then publishes an empty list. The host is dealt
// with first, while chineseMarkedWrite_ still tells which text is the session's own.
void InputSession::discardChineseCompositionAfterExternalEdit() {
  // The session's marked text, still shown, belongs to no composition any
  // more; whatever else the host shows now stays there.
  if (const auto client = liveClient(); client && chineseMarkedWrite_) {
    const auto marked = client->markedUTF16();
    // Unmarks only if the marked text equals the last write, so marked text of another origin is
    // not touched.
    if (holdsMarkedText(marked) && client->textUTF16(*marked) == chineseMarkedWrite_) client->unmarkText();
  }
  invalidateCandidateQuery();
  composing_.clear();
  beginZhComposition();
  candidateSpace_.reset();
  sentenceTokens_.clear();
  // The host's text changed outside the session, so the context gathered earlier no longer
  // describes it.
  contextDirty_ = true;
  grabbedIndex_.reset();
  expanded_ = false;
  publish({}, CandidateSource::none, true);
}

// In intercept mode the identity is made of the session's own counters and the stored boundary,
// without reading the host's text. Otherwise it depends on a fresh snapshot, and no snapshot means
// no query.
std::optional<ChineseInputIdentity> InputSession::chineseInputIdentity() const {
  const auto client = liveClient();
  if (settings_.commitMode == CommitMode::intercept && client) {
    return ChineseCompositionInput{ClientIdentity(client), editorSession_, compositionID_,
                                   chineseCompositionBoundary_};
  }
  auto snapshot = captureChineseEditor();
  if (!snapshot) return std::nullopt;
  return std::move(*snapshot);
}

}  // namespace tolv::core
