/*
 * Turns a typed mark into text, folding it into the commit of an open composition or writing it
 * after one. The mark is first mapped to its output form, then the language rules choose what is
 * written and how much earlier text it replaces. A pair's closing half is inserted along with its
 * opener or just after it, and the caret is then moved back between them. The pending closes
 * recorded by that move let a later closing mark step over the existing one. Host calls can
 * re-enter the session, so client, editor and key revision are compared again before state
 * changes.
 */
#include <algorithm>
#include <array>
#include <utility>

#include <QChar>

#include "TolvCore/Base/utf16.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

namespace {

// The rules look at this much text before a mark.
constexpr int kPunctuationContextLength = 8;

// Typed marks that step over a closing mark other than themselves.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kTypeOverEquivalents = {{
    {"）", ")"},
    {"】", "]"},
    {"」", "]"},
    {"》", ">"},
    {"”", "\""},
    {"’", "'"},
}};

// Empty text returns false, so a rule that commits nothing is not taken for a selector run.
bool isFreeVariationSelectorRun(std::string_view text) {
  const std::u32string scalars = toScalars(text);
  if (scalars.empty()) return false;
  for (const char32_t scalar : scalars) {
    if (!MvfRules::isVariationSelector(scalar)) return false;
  }
  return true;
}

}  // namespace

const std::map<std::string, std::string, std::less<>>& InputSession::pairTable() {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"（", "）"}, {"【", "】"}, {"「", "」"}, {"『", "』"}, {"《", "》"}, {"〈", "〉"}, {"“", "”"},
      {"‘", "’"},   {"(", ")"},   {"[", "]"},   {"{", "}"},   {"\"", "\""}, {"'", "'"},
  };
  return table;
}

// The equivalence runs one way: a pending "」" is stepped over by a typed "]", but a pending "]" is
// not stepped over by "」".
bool InputSession::typeOverTriggers(std::string_view close, std::string_view typed) {
  if (close == typed) return true;
  return std::find(kTypeOverEquivalents.begin(), kTypeOverEquivalents.end(), std::pair(close, typed)) !=
         kTypeOverEquivalents.end();
}

// Accepts exactly one ASCII letter or digit and shifts it by a constant distance: "A" is U+0041,
// and adding 0xFEE0 gives U+FF21, "Ａ".
std::optional<std::string> InputSession::zhFullwidthAlnum(std::string_view text) {
  const std::u32string scalars = toScalars(text);
  if (scalars.size() != 1) return std::nullopt;
  const char32_t scalar = scalars[0];
  const bool alnum = (scalar >= U'0' && scalar <= U'9') || (scalar >= U'A' && scalar <= U'Z') ||
                     (scalar >= U'a' && scalar <= U'z');
  if (!alnum) return std::nullopt;
  return toUtf8(std::u32string(1, scalar + 0xFEE0));
}

// The digit conversion runs only without a composition, because it inspects text already in the
// host. An open composition and its mark go out in one write unless the mark might step over a
// close. In that case the composition is committed first, so that the caret sits directly before
// the close when typeOverApplied compares the text after it.
void InputSession::onPunct(const std::string& typed) {
  if (!hasComposing() && symbolAutoconvertApplied(typed)) return;
  if (hasComposing() && !mayTypeOver(typed)) {
    commitCompositionWithMark(typed);
    return;
  }
  const bool composed =
      commitsHighlightBefore(typed) ? commitChineseHighlight() : commitComposingRaw(false, true);
  if (!composed) return;
  if (typeOverApplied(typed)) return;
  typeMark(typed);
}

void InputSession::commitCompositionWithMark(const std::string& typed) {
  const CommitTarget target = currentTarget();
  const auto client = liveClient();
  if (!client) return;
  const std::string out = zhPunctOutput(typed);
  // The rules see the composition as the text the mark follows.
  const std::string composed = pendingChineseText() + rules_->composingDisplay(composing_);
  const std::u32string before = toScalars(client->textBeforeCursor(kPunctuationContextLength) + composed);
  // Reading from the host may have changed the session, so the target captured at the start must
  // still hold before anything is committed.
  if (!isCurrent(target)) return;
  // Host text and composition together can exceed the window: 8 scalars from the host plus 3
  // composed make 11, and the last 8 are kept.
  const auto context =
      before.substr(before.size() - std::min<std::size_t>(before.size(), kPunctuationContextLength));
  const LanguageRules::Punctuation punctuation = rules_->punctuation(toUtf8(context), out);
  const std::string& commit = punctuation.commit;
  // Counts the scalars the rule removes from the end of the composition; a negative count becomes
  // 0. With 2 composed scalars, a count of 2 still fits in this commit, while 3 would reach into
  // host text and takes the two-write path below.
  const auto dropped = static_cast<std::size_t>(std::max<std::int64_t>(punctuation.deleteCount, 0));
  if (dropped > toScalars(composed).size()) {
    // The mark replaces text from before the composition: two writes.
    if (!commitComposingRaw(false, true)) return;
    typeMark(typed);
    return;
  }
  const std::u32string kept = context.substr(0, context.size() - dropped);
  CommitTail tail;
  // The gap is judged against the last scalar that survives the drop, not against one the mark
  // replaces.
  tail.text = mixedScriptGap(kept.empty() ? std::nullopt : std::optional<char32_t>(kept.back()),
                             firstScalar(commit)) +
              applyEncoding(commit);
  tail.droppedScalars = dropped;
  tail.attachesSelector = language_ == Language::mvf && isFreeVariationSelectorRun(commit);
  const auto close = pairCloseFor(commit, typed);
  if (close) tail.text += *close;
  const bool composedOut =
      commitsHighlightBefore(typed) ? commitChineseHighlight(&tail) : commitComposingRaw(false, true, &tail);
  // Only a tail reported as written finishes the mark; otherwise the session would record a mark
  // that never reached the host.
  if (!composedOut || !tail.written) return;
  finishMark(commit, out);
  if (close) stepIntoPair(client, *close);
  refreshCandidates();
}

void InputSession::typeMark(const std::string& typed) {
  const std::string out = zhPunctOutput(typed);

  const auto client = liveClient();
  // A mark that attaches to the word before it takes the place of the space
  // the last commit wrote after that word.
  const auto space = takeCandidateSpace(out);
  std::string before;
  if (space) {
    before = space->textBeforeSpace(kPunctuationContextLength);
  } else if (client) {
    before = client->textBeforeCursor(kPunctuationContextLength);
  }
  const LanguageRules::Punctuation punctuation = rules_->punctuation(before, out);
  const std::string& commit = punctuation.commit;
  const std::int64_t deleteCount = punctuation.deleteCount;
  // The pair's closing half goes in with the mark that opens it.
  const bool inserts = deleteCount < 1 && !space;
  const auto close = inserts ? pairCloseFor(commit, typed) : std::nullopt;

  if (space) {
    if (client) {
      // The range covers the space plus whatever the rule deletes before it. With the caret at 6
      // and a count of 0 it is {5, 1}; with a count of 1 it is {4, 2}.
      client->replaceText({space->caret - deleteCount - 1, deleteCount + 1}, applyEncoding(commit));
    }
  } else if (deleteCount < 1) {
    const std::string text = mixedScriptGap(lastScalar(before), firstScalar(commit)) + applyEncoding(commit) +
                             close.value_or(std::string());
    if (language_ == Language::mvf) {
      // A variation selector typed on its own shapes the letter before it; the
      // next word's gap depends on whether the host shows it.
      auto evidence = isFreeVariationSelectorRun(commit) && client
                          ? HostInsertionEvidence::capture(client, text, 0, editorSession_)
                          : std::nullopt;
      // Cleared before the write, so evidence from an earlier selector cannot outlive an insertion
      // that fails or is never observed.
      mvfExplicitFvs_.reset();
      const bool written =
          observedInsert(text, 0, std::nullopt, [weak = weak_from_this(), evidence = std::move(evidence)] {
            if (const auto self = weak.lock()) self->mvfExplicitFvs_ = evidence;
          });
      if (!written) return;
    } else if (client) {
      client->insertText(text);
    }
  } else if (client) {
    client->replaceBeforeCursor(deleteCount, applyEncoding(commit));
  }

  finishMark(commit, out);
  if (close && client) stepIntoPair(client, *close);
  if (!inserts) attemptPairComplete(commit, typed);
  refreshCandidates();
}

// Shared by both write paths. The sentence test uses the mapped mark rather than what the rules
// committed, and a sentence end drops the tokens so that later words start with a fresh context.
void InputSession::finishMark(const std::string& commit, const std::string& out) {
  sessionHadCommit_ = true;
  recordTypedLiteralBoundary(commit);
  if (rules_->isSentenceEnd(out)) {
    sentenceTokens_.clear();
    contextTokens_.clear();
    contextDirty_ = false;
  }
}

bool InputSession::commitsHighlightBefore(std::string_view typed) const {
  if (language_ != Language::zh || settings_.commitMode != CommitMode::intercept || !hasComposing())
    return false;
  const auto first = firstScalar(typed);
  // Letters and digits are no marks: they go after the keys as typed.
  return first && !QChar::isLetterOrNumber(*first) && !rules_->isWordChar(typed);
}

// Commits highlighted candidates until the keys run out. If five keys are open and the candidate
// takes three, the next round resolves the list for the remaining two. The list must belong to the
// present keys and the highlight must lie inside it; otherwise the loop ends and the rest is
// committed raw. Returns false once the editor has changed, so the caller writes no mark there.
bool InputSession::commitChineseHighlight(CommitTail* tail) {
  // Every choice takes at least one key, so the keys bound the choices.
  for (std::size_t choices = composing_.size(); choices > 0 && !composing_.empty(); --choices) {
    const CommitTarget start = currentTarget();
    resolvePendingCandidates();
    if (!ownsEditor(start)) return false;
    const int highlight = grabbedIndex_.value_or(pageStart_);
    if (lastCandidatePrefix_ != composing_ || highlight < 0 ||
        highlight >= static_cast<int>(lastCandidates_.size())) {
      break;
    }
    const std::size_t keys = composing_.size();
    commitCandidate(lastCandidates_[static_cast<std::size_t>(highlight)], tail);
    if (!ownsEditor(start)) return false;
    // A candidate for the leading keys leaves the rest to the next highlight.
    if (composing_.size() >= keys) break;
  }
  // Chosen words and keys no list offered are written as they stand.
  return commitComposingRaw(false, true, tail);
}

// The order matters: fullwidth letters and digits come before punctuation, and the slash setting
// before the table. Quotes come from zhQuotes_ because one key yields either an opening or a
// closing form.
std::string InputSession::zhPunctOutput(std::string_view typed) {
  if (language_ != Language::zh) return std::string(typed);
  if (settings_.zhFullwidthAscii) {
    if (auto fullwidth = zhFullwidthAlnum(typed)) return std::move(*fullwidth);
  }
  if (settings_.zhPunctChinese) {
    if (typed == "/" && settings_.zhSlashCaesura) return "、";
    if (auto quote = zhQuotes_.next(typed)) return std::move(*quote);
    const auto fullwidth = zhFullwidthPunct().find(typed);
    return fullwidth == zhFullwidthPunct().end() ? std::string(typed) : fullwidth->second;
  }
  const auto ascii = zhPunctToASCII().find(std::string(typed));
  return ascii == zhPunctToASCII().end() ? std::string(typed) : ascii->second;
}

// For a straight quote typed under Chinese punctuation, only an opening curly quote gets a
// partner; a closing one returns nothing and so starts no new pair.
std::optional<std::string> InputSession::pairRight(std::string_view left, std::string_view raw) {
  if (language_ == Language::zh && settings_.zhPunctChinese && (raw == "\"" || raw == "'")) {
    // The closing curly quote is written ahead, so the quote is closed again.
    if (left == ZhQuoteState::leftDouble || left == ZhQuoteState::leftSingle) return zhQuotes_.next(raw);
    return std::nullopt;
  }
  const auto entry = pairTable().find(left);
  if (entry == pairTable().end()) return std::nullopt;
  return entry->second;
}

std::optional<std::string> InputSession::pairCloseFor(std::string_view left, std::string_view raw) {
  // A closing mark whose caret move could land late, inside what is typed
  // next, would cost letters: the opening mark then stands alone.
  const auto client = liveClient();
  if (!settings_.pairComplete || !client || !client->movesCaret()) return std::nullopt;
  return pairRight(left, raw);
}

// Moves back by the UTF-16 length of the close, and records it as pending only from the callback.
// If another key, editor or client has taken over by then, nothing is recorded, since the caret
// may no longer be inside this pair.
void InputSession::stepIntoPair(const std::shared_ptr<TextClient>& client, const std::string& close) {
  if (liveClient() != client) return;
  const std::uint64_t editor = editorSession_;
  const std::uint64_t revision = keyRevision_;
  client->nudgeCaret(
      -static_cast<std::int64_t>(utf16Length(close)),
      [weak = weak_from_this(), host = std::weak_ptr<TextClient>(client), editor, revision, close] {
        const auto self = weak.lock();
        if (!self || !self->sameClient(host) || self->editorSession_ != editor ||
            self->keyRevision_ != revision) {
          return;
        }
        self->pendingPairCloses_.push_back(close);
        self->pairJustCompleted_ = true;
      });
}

// A close is returned only when a live client exists, so the client needs no null check here. It
// is compared again after the insertion, before the caret is moved.
void InputSession::attemptPairComplete(std::string_view left, std::string_view raw) {
  const auto right = pairCloseFor(left, raw);
  if (!right) return;
  const auto client = liveClient();
  const std::uint64_t editor = editorSession_;
  const std::uint64_t revision = keyRevision_;
  client->insertText(*right);
  if (liveClient() != client || editorSession_ != editor || keyRevision_ != revision) return;
  stepIntoPair(client, *right);
}

// The inserted text serves as both output and raw key, so "“" misses the straight-quote branch of
// pairRight and takes "”" from the table.
void InputSession::completePairAfterPanelInsert(std::string_view text) {
  if (pairTable().contains(text)) attemptPairComplete(text, text);
}

// Only the innermost pending close is considered, so nested pairs are left from the inside out.
// With Chinese punctuation off, the typed mark is first mapped to ASCII, the form in which it
// would be written.
bool InputSession::mayTypeOver(std::string_view typed) const {
  if (!settings_.pairComplete || pendingPairCloses_.empty()) return false;
  std::string mark(typed);
  if (language_ == Language::zh && !settings_.zhPunctChinese) {
    if (const auto ascii = zhPunctToASCII().find(mark); ascii != zhPunctToASCII().end()) mark = ascii->second;
  }
  return typeOverTriggers(pendingPairCloses_.back(), mark);
}

// True means the key is spent, either because the caret is moving or because the session moved on
// during a host call. False lets onPunct type the mark normally.
bool InputSession::typeOverApplied(std::string_view typed) {
  if (!mayTypeOver(typed)) return false;
  const auto client = liveClient();
  if (!client) return false;
  const std::string close = pendingPairCloses_.back();

  const std::uint64_t editor = editorSession_;
  const std::uint64_t revision = keyRevision_;
  // The host may call back into the session from any of these calls; the key
  // is then spent.
  const auto movedOn = [&] {
    return liveClient() != client || editorSession_ != editor || keyRevision_ != revision;
  };
  const bool selected = client->hasSelection();
  if (movedOn()) return true;
  std::optional<std::string> following;
  if (!selected) {
    following = client->textAfterCursor(static_cast<int>(utf16Length(close)));
    if (movedOn()) return true;
  }
  // The caret is no longer where the pair was completed.
  if (following != close) {
    pendingPairCloses_.clear();
    pairJustCompleted_ = false;
    return false;
  }
  const bool moving = client->nudgeCaret(
      static_cast<std::int64_t>(utf16Length(close)),
      [weak = weak_from_this(), host = std::weak_ptr<TextClient>(client), editor, revision, close] {
        const auto self = weak.lock();
        // The close is popped only if it is still the innermost one, as the stack may have changed
        // before the host confirms the move.
        if (!self || !self->sameClient(host) || self->editorSession_ != editor ||
            self->keyRevision_ != revision || self->pendingPairCloses_.empty() ||
            self->pendingPairCloses_.back() != close) {
          return;
        }
        self->pendingPairCloses_.pop_back();
        self->pairJustCompleted_ = false;
      });
  if (movedOn()) return true;
  if (!moving) return false;
  refreshCandidates();
  return true;
}

}  // namespace tolv::core
