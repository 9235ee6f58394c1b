/*
 * Writes a chosen row, a single character of it or the raw keys to the host, and passes on what
 * may be learned from it. The commit paths note their target first and compare it again after
 * calls that reach the host, since the host may call back and change the session. They then join
 * gap, encoded text and any suffix or tail, and give observedInsert a callback that does the
 * learning and updates the context. The composition is cleared only after the insert succeeded, so
 * a failed one leaves the keys in place.
 */
#include <algorithm>
#include <utility>

#include <QChar>

#include "TolvCore/Base/utf16.h"
#include "TolvCore/Engine/mvf_encoder.h"
#include "TolvCore/Session/candidate_navigation.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

namespace {

using OriginKind = CandidateOrigin::Kind;

constexpr char32_t kNarrowNoBreakSpace = 0x202F;
constexpr char32_t kPrivateNarrowNoBreakSpace = 0xE263;  // U+202F in the legacy encodings

// Rows of other origins, such as phrases, emoji and calculations, teach nothing and break the
// sentence when committed.
bool isLearnable(const Candidate& candidate) {
  const OriginKind kind = candidate.origin.kind();
  return kind == OriginKind::engine || kind == OriginKind::mvfSuffix;
}

bool isSuffixConnector(char32_t scalar) {
  return scalar == kNarrowNoBreakSpace || scalar == kPrivateNarrowNoBreakSpace;
}

enum class ScriptClass { asciiLetter, asciiDigit, otherLetter, other };

// Letters are tested first, split by the ASCII limit. A digit outside ASCII falls under other, so
// it never asks for a space beside a letter.
ScriptClass scriptClass(char32_t scalar) {
  if (QChar::isLetter(scalar)) return scalar < 0x80 ? ScriptClass::asciiLetter : ScriptClass::otherLetter;
  if (QChar::isNumber(scalar) && scalar < 0x80) return ScriptClass::asciiDigit;
  return ScriptClass::other;
}

// One scalar inside the range is enough, and both ends belong to it.
bool containsMongolianLetter(std::string_view word) {
  for (const char32_t scalar : toScalars(word)) {
    if (scalar >= 0x1820 && scalar <= 0x1842) return true;
  }
  return false;
}

}  // namespace

// Text changes only for mvf, so lengths and comparisons against the host must use the encoded form
// there.
std::string InputSession::applyEncoding(std::string_view text) const {
  if (language_ != Language::mvf) return std::string(text);
  return MvfEncoder::encode(text, settings_.mvfEncoding);
}

// Empty when there is no client or nothing stands before the caret. maxLength counts only without
// marked text.
std::optional<char32_t> InputSession::lastScalarBeforeCaret(int maxLength) const {
  const auto client = liveClient();
  if (!client) return std::nullopt;
  std::string text;
  // The composition stands before the caret as marked text, and the commit
  // takes its place: what the written text follows is what precedes it.
  if (const auto marked = client->markedUTF16(); holdsMarkedText(marked)) {
    // Two UTF-16 units hold one scalar even if it is a surrogate pair. With marked text at
    // position 1 the range is clamped to start 0, length 1.
    const std::int64_t start = std::max<std::int64_t>(0, marked->location - 2);  // one scalar at most
    text = client->textUTF16({start, marked->location - start}).value_or("");
  } else {
    text = client->textBeforeCursor(maxLength);
  }
  const std::u32string before = toScalars(text);
  if (before.empty()) return std::nullopt;
  return before.back();
}

// The space to write before a commit, empty for a suffix that joins the word before it. It reads
// the host, so callers must compare their target again afterwards; when the target was lost
// inside, the gap comes back empty.
std::string InputSession::leadingGap(std::string_view text, bool isAppend) {
  if (isAppend) return {};
  const CommitTarget target = currentTarget();
  const auto before = lastScalarBeforeCaret(1);
  if (!isCurrent(target)) return {};
  std::string gap;
  if (language_ == Language::mvf && hasComposing()) {
    // Decided when the composition began, from the text it follows.
    if (mvfPendingGap_) gap = " ";
  } else {
    gap = mvfWordGap();
  }
  return gap + mixedScriptGap(before, firstScalar(text));
}

// Works in both directions: a Han character before "a" and "a" before a Han character are the same
// pair. Two ASCII classes side by side, such as "a" and "7", get no space, nor does any pair with
// a space or nothing on one side.
std::string InputSession::mixedScriptGap(std::optional<char32_t> before,
                                         std::optional<char32_t> first) const {
  if (!before || !first || QChar::isSpace(*before) || QChar::isSpace(*first)) return {};
  const ScriptClass a = scriptClass(*before);
  const ScriptClass b = scriptClass(*first);
  const auto pairs = [&](ScriptClass x, ScriptClass y) { return (a == x && b == y) || (a == y && b == x); };
  const bool zh = language_ == Language::zh;
  if (pairs(ScriptClass::otherLetter, ScriptClass::asciiLetter)) {
    return (zh ? settings_.zhSpaceLatin : settings_.autoSpaceMixed) ? " " : "";
  }
  if (pairs(ScriptClass::otherLetter, ScriptClass::asciiDigit)) {
    return (zh ? settings_.zhSpaceDigit : settings_.autoSpaceMixed) ? " " : "";
  }
  return {};
}

std::string InputSession::commitSuffixText() const {
  if (language_ == Language::bo) return settings_.boAutoTsheg ? "་" : "";
  return rules_->commitSuffix();
}

// Only rows of phrase origin have an id, so an engine row that happens to spell the same word does
// not count as use of the phrase.
std::optional<std::string> InputSession::phraseIDOf(const Candidate& candidate) const {
  if (candidate.origin.kind() != OriginKind::phrase) return std::nullopt;
  const auto hit = phraseHitIds_.find(candidate.word);
  if (hit == phraseHitIds_.end()) return std::nullopt;
  return hit->second;
}

// Commits a row, or turns it into a pending segment if it covers only part of the Chinese keys.
// The tail, if given, is written in the same insert, and its written flag is set only on success.
void InputSession::commitCandidate(const Candidate& candidate, CommitTail* tail) {
  const CommitTarget target = currentTarget();
  // The list the user chose from no longer belongs to the keys.
  if (language_ == Language::zh && chineseRun_ && !isCurrent(*chineseRun_, false)) {
    refreshCandidates();
    return;
  }
  if (candidate.origin.kind() == OriginKind::calculation) {
    commitCalculation(candidate);
    return;
  }
  const bool chineseComposition = language_ == Language::zh && hasComposing();
  if (chineseComposition) {
    // The trace must exist before the segment is chosen, because chooseChineseSegment records the
    // choice in it. A segment writes no final text to the host, so the method ends there.
    ensureChineseTrace();
    if (!composing_.empty() && candidate.origin.kind() == OriginKind::engine &&
        chooseChineseSegment(candidate, target))
      return;
  }

  // Segments chosen earlier have not been committed yet; they go out in one insert together with
  // this row.
  const std::string text = pendingChineseText() + candidate.word;
  std::string encoded = applyEncoding(text);
  const bool isAppend = rules_->isAppendToken(candidate.word);
  if (isAppend) {
    // The host already ends in the connector a suffix begins with.
    const auto before = lastScalarBeforeCaret(2);
    const auto first = firstScalar(encoded);
    // Writing both connectors would double it: if the host ends in U+202F and the suffix begins
    // with it, the suffix loses its first scalar. Either form of the connector may stand on either
    // side.
    if (before && first && isSuffixConnector(*before) && isSuffixConnector(*first)) {
      encoded = toUtf8(toScalars(encoded).substr(1));
    }
  }
  if (!isCurrent(target)) return;
  const std::string gap = leadingGap(encoded, isAppend);
  if (!isCurrent(target)) return;
  const std::string suffix = applyEncoding(commitSuffixText());
  const std::string inserted = gap + encoded + suffix;
  const auto phraseID = phraseIDOf(candidate);
  const bool learnable = isLearnable(candidate);
  // With segments pending, even a row of the typed letters is committed as part of the larger text
  // and keeps its tokens.
  const bool rawChineseRow = language_ == Language::zh && candidate.chineseSource == ChineseRowSource::raw &&
                             pendingChineseSegments_.empty();
  std::vector<std::string> tokens;
  if (learnable && language_ == Language::zh && !rawChineseRow) {
    // Tokens follow the order of the text: those of the segments first, then those of the row.
    for (const auto& segment : pendingChineseSegments_) {
      const auto segmentTokens = candidateTokens(segment.candidate);
      tokens.insert(tokens.end(), segmentTokens.begin(), segmentTokens.end());
    }
    const auto wordTokens = candidateTokens(candidate);
    tokens.insert(tokens.end(), wordTokens.begin(), wordTokens.end());
  } else if (learnable && language_ != Language::zh) {
    tokens.push_back(rules_->tokenOf(candidate.word));
  }
  // A Chinese composition learns through its choice trace instead.
  std::shared_ptr<NativeChoiceProspective> prospective;
  if (chineseComposition) {
    const NativeChoiceAction* action =
        candidate.nativeChoiceAction ? &*candidate.nativeChoiceAction : nullptr;
    prospective =
        recordChineseProspective(static_cast<std::uint32_t>(terminalActionKind_), action ? 0 : 2, action,
                                 candidate.word, text, gap, text, inserted, "中文上屏事件未获原生证明: ");
  }
  const auto learning = chineseComposition ? nullptr : prepareTokenLearning(tokens);
  // Taken at the time of the commit, so a change of the setting before the host answers does not
  // alter what this commit may teach.
  const bool traceAcceptance = learningAllowed();

  const auto client = liveClient();
  if (!isCurrent(target) || !client) return;
  candidateSpace_.reset();
  const std::string tailText = tail ? tail->text : std::string();
  // Remembered only if the text ends in the automatic space; a tail would stand after it. The
  // transaction is built before the insert, from the state the host is in now.
  if (suffix == " " && tailText.empty()) {
    auto space = candidateSpaceTransaction(client, inserted, 0);
    if (isCurrent(target)) candidateSpace_ = std::move(space);
  }
  // With nothing to write, the composition and its keys are left as they are.
  if (inserted.empty() && tailText.empty()) {
    candidateSpace_.reset();
    return;
  }

  // Everything the callback needs is captured by value, since the composition is reset before a
  // late answer from the host arrives.
  auto accepted = [weak = weak_from_this(), word = candidate.word, phraseID, learnable, rawChineseRow, tokens,
                   learning, trace = chineseTrace_, prospective, traceAcceptance] {
    const auto self = weak.lock();
    if (!self) return;
    bool learned = false;
    if (traceAcceptance && trace && prospective) {
      learned = self->acceptChineseProspective(trace, prospective, "中文已上屏事件未写入: ");
    } else if (learning) {
      learned = self->submitLearning(*learning);
    }
    if (learnable) {
      if (!rawChineseRow) {
        self->recordAcceptedTokens(tokens, learned);
        return;
      }
      // A row of the typed letters starts the context afresh with those letters.
      self->sentenceTokens_.clear();
      self->contextTokens_.clear();
      self->contextDirty_ = false;
      self->pushContext(word);
      return;
    }
    // Rows that teach nothing end the sentence but leave the context tokens alone.
    self->sentenceTokens_.clear();
    if (phraseID && self->onPhraseUsed_) self->onPhraseUsed_(*phraseID);
  };
  // On failure the keys stay and the remembered space is dropped, unless the session has moved on
  // and the space belongs to another target.
  if (!observedInsert(inserted + tailText, 0, target, std::move(accepted))) {
    if (isCurrent(target)) candidateSpace_.reset();
    return;
  }
  if (tail) tail->written = true;

  mvfPendingGap_ = false;
  mvfPostCommit_ = false;
  mvfExplicitFvs_.reset();
  invalidateCandidateQuery();
  composing_.clear();
  beginZhComposition();
  grabbedIndex_.reset();
  sessionHadCommit_ = true;
  refreshCandidates(language_ == Language::mvf && learnable && containsMongolianLetter(candidate.word));
}

// Ends the composition from outside, writing the keys or dropping them, and then forgets sentence,
// context and quotes as at a fresh start. If the raw commit fails, it returns before any of these
// are cleared.
void InputSession::commitComposition(bool commitComposing) {
  // A write for this composition is under way: it ends the composition itself.
  if (writingComposition_ && ownsComposition(*writingComposition_)) return;
  candidateSpace_.reset();
  if (isSecureInput_) return;
  ++keyRevision_;
  invalidateCandidateQuery();
  if (!commitComposingRaw(false, commitComposing)) return;

  sentenceTokens_.clear();
  mvfPendingGap_ = false;
  mvfPostCommit_ = false;
  mvfExplicitFvs_.reset();
  forgetTypingMarks();
  contextTokens_.clear();
  contextDirty_ = false;
  zhQuotes_.reset();
  sessionHadCommit_ = false;
  publish({}, CandidateSource::none, true);
}

// Writes the keys as typed, or drops them if commit is false. True means the caller may go on,
// which includes the case of no composition; false means the text was not written or the target
// was lost.
bool InputSession::commitComposingRaw(bool hardBreak, bool commit, CommitTail* tail) {
  if (!hasComposing()) return true;
  if (!commit) {
    invalidateCandidateQuery();
    composing_.clear();
    mvfPendingGap_ = false;
    mvfPostCommit_ = false;
    mvfExplicitFvs_.reset();
    beginZhComposition();
    // Taken after the reset, so the comparison below shows only what changed while the host
    // removed its marked text.
    const CommitTarget target = currentTarget();
    if (const auto client = liveClient()) client->unmarkText();
    return isCurrent(target);
  }

  const CommitTarget target = currentTarget();
  const auto client = liveClient();
  if (!client) return false;
  std::string display = rules_->composingDisplay(composing_);
  if (tail && tail->droppedScalars > 0) {
    const std::u32string scalars = toScalars(display);
    // The minimum keeps the length from wrapping below zero: dropping five of three scalars leaves
    // an empty display. Only the raw keys are shortened, never the pending segments.
    display = toUtf8(scalars.substr(0, scalars.size() - std::min(tail->droppedScalars, scalars.size())));
  }
  const std::string logical = pendingChineseText() + display;
  const std::string encoded = applyEncoding(logical);
  const std::string gap = leadingGap(encoded, false);
  if (!isCurrent(target)) return false;
  const std::string token = rules_->tokenOf(display);
  // Chinese goes through the trace instead, and mvf only adds to the context.
  const bool learnsToken = language_ != Language::zh && language_ != Language::mvf;
  const auto learning = learnsToken ? prepareTokenLearning({token}) : nullptr;
  std::shared_ptr<NativeChoiceProspective> prospective;
  if (language_ == Language::zh) {
    // Raw keys end the composition as a gesture of their own.
    const auto actionKind = static_cast<std::uint32_t>(terminalActionKind_ == 0 ? 3 : terminalActionKind_);
    // Target kind 1 stands for chosen segments with no keys left, as in commitSelectedChinese, and
    // 2 for text that still contains raw keys. The tail is not part of the recorded insert.
    prospective = recordChineseProspective(actionKind, composing_.empty() ? 1 : 2, nullptr, display, logical,
                                           gap, logical, gap + encoded, "中文原文事件未获原生证明: ");
  }
  const bool traceAcceptance = learningAllowed();

  std::function<void()> accepted = [weak = weak_from_this(), language = language_, token, logical, hardBreak,
                                    learning, trace = chineseTrace_, prospective, traceAcceptance] {
    const auto self = weak.lock();
    if (!self) return;
    if (traceAcceptance) self->acceptChineseProspective(trace, prospective, {});
    // Raw text is handled by language: mvf extends its context unless a hard break clears it,
    // Chinese starts the context again with the whole text, and the others record the token.
    if (language == Language::mvf) {
      self->sentenceTokens_.clear();
      if (hardBreak) {
        self->contextTokens_.clear();
        self->contextDirty_ = false;
      } else if (!token.empty()) {
        self->pushContext(token);
      }
    } else if (language == Language::zh) {
      self->sentenceTokens_.clear();
      self->contextTokens_.clear();
      self->contextDirty_ = false;
      self->pushContext(logical);
    } else if (!token.empty()) {
      const bool learned = learning && self->submitLearning(*learning);
      self->recordAcceptedTokens({token}, learned);
    }
  };
  const std::string written = gap + encoded + (tail ? tail->text : std::string());
  const bool attachesSelector = tail && tail->attachesSelector;
  if (attachesSelector) {
    // A variation selector the user typed shapes the letter before it; the
    // next word's gap depends on whether the host shows it.
    mvfExplicitFvs_.reset();
    // The evidence is captured while this closure is built, before the insert, so it describes the
    // host without the new text. It is stored only once the insert is accepted.
    accepted = [accepted = std::move(accepted), weak = weak_from_this(),
                evidence = HostInsertionEvidence::capture(client, written, 0, editorSession_)] {
      accepted();
      if (const auto self = weak.lock()) self->mvfExplicitFvs_ = evidence;
    };
    if (!isCurrent(target)) return false;
  }
  if (!observedInsert(written, 0, target, std::move(accepted))) return false;
  if (tail) tail->written = true;

  invalidateCandidateQuery();
  composing_.clear();
  mvfPendingGap_ = false;
  mvfPostCommit_ = false;
  // The callback may already have stored the evidence by now, so it must not be cleared when a
  // selector was attached.
  if (!attachesSelector) mvfExplicitFvs_.reset();
  beginZhComposition();
  sessionHadCommit_ = true;
  return true;
}

// Commits a row over the word typed in direct mode, which already stands in the host and is
// replaced. Without such a word the row is inserted at the caret.
void InputSession::commitGrabbed(const Candidate& candidate) {
  const CommitTarget target = currentTarget();
  if (language_ == Language::zh && chineseRun_ && !isCurrent(*chineseRun_, false)) {
    refreshCandidates();
    return;
  }
  if (candidate.origin.kind() == OriginKind::calculation) {
    commitCalculation(candidate);
    return;
  }

  const std::string encoded = applyEncoding(candidate.word);
  const std::string inserted =
      directWord_.empty() ? leadingGap(encoded, rules_->isAppendToken(candidate.word)) + encoded : encoded;
  if (!isCurrent(target)) return;
  const std::string suffix = applyEncoding(commitSuffixText());
  const auto phraseID = phraseIDOf(candidate);
  // The host counts UTF-16 units of what it shows, so the length is taken from the encoded word
  // and not from its UTF-8 bytes.
  const auto replacing = static_cast<std::int64_t>(utf16Length(applyEncoding(directWord_)));
  const bool fromEngine = candidate.origin.kind() == OriginKind::engine;
  std::vector<std::string> tokens;
  if (fromEngine) {
    tokens = language_ == Language::zh ? candidateTokens(candidate)
                                       : std::vector<std::string>{rules_->tokenOf(candidate.word)};
  }
  const auto learning = prepareTokenLearning(tokens);
  std::shared_ptr<NativeChoiceProspective> prospective;
  if (language_ == Language::zh && !directWord_.empty()) {
    ensureChineseTrace();
    const NativeChoiceAction* action =
        candidate.nativeChoiceAction ? &*candidate.nativeChoiceAction : nullptr;
    // The choice targets the row only when the row covers the whole word typed.
    const bool wholeWord = action && candidate.consumed == static_cast<std::int64_t>(directWord_.size());
    prospective =
        recordChineseProspective(static_cast<std::uint32_t>(terminalActionKind_), wholeWord ? 0 : 2, action,
                                 candidate.word, candidate.word, {}, inserted, inserted + suffix, {});
  }
  const bool traceAcceptance = learningAllowed();

  if (const auto client = liveClient(); client && isCurrent(target)) {
    candidateSpace_.reset();
    if (suffix == " ") {
      auto space = candidateSpaceTransaction(client, inserted + suffix, replacing);
      if (isCurrent(target)) candidateSpace_ = std::move(space);
    }
  }

  auto accepted = [weak = weak_from_this(), phraseID, fromEngine, tokens, learning, trace = chineseTrace_,
                   prospective, traceAcceptance] {
    const auto self = weak.lock();
    if (!self) return;
    bool learned = false;
    // Once a trace exists, token learning is not used as a fallback, even if the trace refuses the
    // event.
    if (trace) {
      if (traceAcceptance)
        learned = self->acceptChineseProspective(trace, prospective, "中文直输采纳未写入: ");
    } else if (learning) {
      learned = self->submitLearning(*learning);
    }
    if (fromEngine) {
      self->recordAcceptedTokens(tokens, learned);
      return;
    }
    self->sentenceTokens_.clear();
    if (phraseID && self->onPhraseUsed_) self->onPhraseUsed_(*phraseID);
  };
  if (!observedInsert(inserted + suffix, replacing, target, std::move(accepted))) {
    if (isCurrent(target)) candidateSpace_.reset();
    return;
  }

  // Reached only after a successful insert; until then the direct word has to stay known, since
  // its length decides what is replaced.
  invalidateCandidateQuery();
  directWord_.clear();
  directWordAcceptance_.reset();
  beginZhComposition();
  grabbedIndex_.reset();
  sessionHadCommit_ = true;
  refreshCandidates();
}

// Commits the first or last character of the highlighted row, or of the page's first row if none
// is highlighted. False means there was no row or character to take it from, or that the row is a
// calculation.
bool InputSession::commitWordCharacter(KeyStroke::WordCharacter which) {
  const int highlight = grabbedIndex_.value_or(pageStart_);
  if (highlight < 0 || highlight >= static_cast<int>(lastCandidates_.size())) return false;
  const Candidate& highlighted = lastCandidates_[static_cast<std::size_t>(highlight)];
  if (highlighted.origin.kind() == OriginKind::calculation) return false;
  const std::u32string scalars = toScalars(highlighted.word);
  if (scalars.empty()) return false;
  // Cut by scalars and not by bytes, so a character of several bytes stays whole. A word of one
  // scalar gives the same result for first and last.
  const std::string character =
      toUtf8(std::u32string(1, which == KeyStroke::WordCharacter::first ? scalars.front() : scalars.back()));
  // The new row keeps the consumed count, so taking a character from a row that covers part of the
  // Chinese keys still leaves the rest to be chosen. Its only token is the character itself.
  commitCandidate(Candidate(character, highlighted.score, highlighted.consumed, std::nullopt,
                            std::vector<std::string>{character}, highlighted.origin, std::nullopt,
                            std::nullopt));
  return true;
}

// True means the digit was used up as a selection key, even where no row matches it in the
// expanded list. False leaves the key to the caller.
bool InputSession::selectByDigit(int digit) {
  if (digit < 1 || composing_.empty() || lastCandidates_.empty()) return false;
  if (expanded_) {
    if (language_ == Language::mvf) {
      // The expanded traditional-Mongolian window numbers its whole list.
      if (digit <= static_cast<int>(lastCandidates_.size())) commitCandidate(lastCandidates_[digit - 1]);
      return true;
    }
    // Elsewhere a digit counts along the grid row of the highlight; the grid's
    // frames count from the first candidate.
    const auto index =
        CandidateNavigation::shortcutIndex(digit, grabbedIndex_.value_or(pageStart_), candidateFrames_);
    if (index && *index < static_cast<int>(lastCandidates_.size())) commitCandidate(lastCandidates_[*index]);
    return true;
  }
  // Finds the page that begins at pageStart_. For a page from 9 with nine rows, digit 3 commits
  // entry 11; a digit past the end of the page is not used up.
  for (const IndexRange& page : candidatePageRanges_) {
    if (page.lower != pageStart_) continue;
    if (page.count() < digit) return false;
    commitCandidate(lastCandidates_[static_cast<std::size_t>(page.lower + digit - 1)]);
    return true;
  }
  return false;
}

}  // namespace tolv::core
