/*
 * Routes keystrokes through the session; the returned bool says whether a key was consumed, and
 * false leaves it to the application. handle first settles what earlier keys left open, such as
 * outside edits, pending confirmations and automatic insertions, then passes the key on by commit
 * mode. Intercept mode gathers keys in composing_ as marked text until a commit, while direct mode
 * writes letters at once and lets directWord_ follow them. Flags such as stackArmed_ and
 * pairJustCompleted_ carry state from one key to the next, so the order of steps matters.
 */
#include <utility>

#include "TolvCore/Base/utf16.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/key_layout.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

namespace {

using Kind = KeyStroke::Kind;

}  // namespace

bool InputSession::handle(const KeyStroke& stroke) {
  // Stands first so that under secure input the key passes through with no session state changed
  // and no host text read.
  if (isSecureInput_) return false;
  // The boundary was captured by beginComposition before any key was marked. Only a comparison
  // that says `edited` drops the composition; a key other than Escape then goes on as fresh input.
  if (language_ == Language::zh && settings_.commitMode == CommitMode::intercept && hasComposing() &&
      compareChineseCompositionBoundary(chineseCompositionBoundary_) ==
          ChineseCompositionBoundary::Comparison::edited) {
    discardChineseCompositionAfterExternalEdit();
    // Escape has done what it is for: the composition is gone.
    if (stroke.kind == Kind::escape) return true;
  }
  const CommitTarget target = currentTarget();
  confirmPendingHostInsertion();
  // The confirmation's follow-up work started something new: this key is spent.
  if (!isCurrent(target)) return true;
  rejectedMvfSelection_.reset();
  if (const auto waiting = handleKeyDuringMvfSelection(stroke, target)) return *waiting;

  terminalActionKind_ = stroke.kind == Kind::space ? 1 : stroke.kind == Kind::enter ? 2 : 0;
  // Only a character key can be a mark that takes the place of the space, so other kinds end the
  // offer.
  if (stroke.kind != Kind::character) candidateSpace_.reset();
  // A second space counts as double only if it follows directly; a key of another kind in between
  // disarms it.
  if (stroke.kind != Kind::space) doubleSpaceArmedAt_.reset();
  if (stroke.kind == Kind::backspace || stroke.kind == Kind::escape) mvfExplicitFvs_.reset();
  // undoPairClose compares this counter to notice that another key or caret move came in during
  // its host calls. Targets taken before this point belong to the previous revision, so a new one
  // is taken below.
  ++keyRevision_;

  if (needsCurrentCandidates(stroke)) {
    if (const auto queued = queueMvfSelection(stroke)) return *queued;
    const CommitTarget before = currentTarget();
    resolvePendingCandidates();
    if (!isCurrent(before)) return true;
  }
  // Must run before the mode handlers: a backspace right after an automatic insertion undoes that
  // insertion, and may be spent here without erasing anything else.
  if (const auto undone = undoAutomaticInsertion(stroke)) return *undone;
  if (const auto suffixKey = handleMvfSuffixKey(stroke)) {
    if (!*suffixKey) writtenUnseen_.clear();
    return *suffixKey;
  }

  // Tab, and Down over a bar laid out sideways, open the grid first.
  const bool opensGrid =
      stroke.kind == Kind::tab || (stroke.kind == Kind::arrowDown && !candidateUsesVerticalList_);
  if (opensGrid && !stroke.shift && !expanded_ && !lastCandidates_.empty()) return setExpanded(true);

  // The expanded window keeps its own keys and, in intercept mode, its digits.
  const bool keepsExpanded = (stroke.kind != Kind::backspace && stroke.kind != Kind::character) ||
                             (stroke.kind == Kind::character && stroke.digit && !composesDigit(stroke) &&
                              settings_.commitMode == CommitMode::intercept);
  if (!keepsExpanded) expanded_ = false;

  if (stroke.kind == Kind::character && commitCalculationByDigit(stroke)) return true;

  const bool consumed =
      settings_.commitMode == CommitMode::direct ? handleDirect(stroke) : handleIntercept(stroke);
  // No marked text may stay behind the application's own handling of the key.
  if (!consumed && hasComposing()) commitComposition(true);
  // What the application does with the key is not for the session to know.
  if (!consumed) writtenUnseen_.clear();
  return consumed;
}

// None lets the key go on to its normal handling; true means the undo has used it up.
std::optional<bool> InputSession::undoAutomaticInsertion(const KeyStroke& stroke) {
  const bool backspace = stroke.kind == Kind::backspace;
  if (autoNumberJustInserted_) {
    // The chance to undo lasts for one key, whichever it is. For a number text "2. ", backspace
    // removes 3 units before the caret in one step.
    const std::string number = std::move(*autoNumberJustInserted_);
    autoNumberJustInserted_.reset();
    if (backspace) {
      if (const auto client = liveClient())
        client->replaceBeforeCursor(static_cast<std::int64_t>(utf16Length(number)), "");
      refreshCandidates();
      return true;
    }
    pairJustCompleted_ = false;
    return std::nullopt;
  }
  if (!pairJustCompleted_) return std::nullopt;
  pairJustCompleted_ = false;
  if (!backspace || pendingPairCloses_.empty()) return std::nullopt;
  return undoPairClose();
}

// Removes the closing mark that stands right after the caret. None sends the backspace on; true
// spends it, because a host call re-entered the session and the key no longer belongs to what is
// there now.
std::optional<bool> InputSession::undoPairClose() {
  const auto client = liveClient();
  if (!client) return std::nullopt;
  const std::string close = pendingPairCloses_.back();
  const std::uint64_t editor = editorSession_;
  const std::uint64_t revision = keyRevision_;
  // The host may call back into the session from any of these calls.
  const auto movedOn = [&] {
    return liveClient() != client || editorSession_ != editor || keyRevision_ != revision ||
           pendingPairCloses_.empty() || pendingPairCloses_.back() != close;
  };
  const auto selection = client->selectionUTF16();
  if (movedOn()) return true;
  if (!selection || selection->length != 0 || selection->location == HostTextRange::kNotFound)
    return std::nullopt;
  const HostTextRange closeRange{selection->location, static_cast<std::int64_t>(utf16Length(close))};
  const auto after = client->textUTF16(closeRange);
  if (movedOn()) return true;
  if (after != close) return std::nullopt;
  // The caret is read a second time because closeRange was built from the first reading; had it
  // moved meanwhile, the deletion would no longer be at the caret.
  const auto again = client->selectionUTF16();
  if (movedOn()) return true;
  if (again != selection) return std::nullopt;
  const HostWriteResult written = client->replaceText(closeRange, "");
  if (movedOn()) return true;
  // After a rejected write the mark is still in the host, so its entry stays.
  if (written != HostWriteResult::rejected) pendingPairCloses_.pop_back();
  // The backspace itself goes on and deletes the opening mark.
  return std::nullopt;
}

bool InputSession::handleIntercept(const KeyStroke& stroke) {
  switch (stroke.kind) {
    case Kind::character:
      if (language_ == Language::zh && !stroke.shift && !composing_.empty() && stroke.wordCharacter &&
          commitWordCharacter(*stroke.wordCharacter)) {
        return true;
      }
      if (stroke.isStackKey) {
        // A second press disarms it, so pressing the key twice leaves no effect.
        stackArmed_ = !stackArmed_;
        return true;
      }
      if (const auto stacked = takeStackedText(stroke)) {
        onChar(*stacked);
        return true;
      }
      // A digit that selects nothing falls through and is typed as a character.
      if (stroke.digit && !composesDigit(stroke) && selectByDigit(*stroke.digit)) return true;
      if (stroke.text.empty()) return false;
      expanded_ = false;
      onChar(stroke.text);
      return true;
    case Kind::space:
      return handleInterceptSpace(stroke);
    case Kind::backspace:
      // While chosen segments are pending, backspace first tries to take back a choice; only if
      // that is refused does it erase a key.
      if (language_ == Language::zh && !pendingChineseSegments_.empty() && undoChineseSegment()) return true;
      if (composing_.empty()) {
        // The application will delete something the session does not see, so the context has to be
        // read from the host again.
        sentenceTokens_.clear();
        contextDirty_ = true;
        dismissCalculationIfShown();
        return false;
      }
      eraseComposingKey();
      refreshCandidates();
      return true;
    case Kind::enter:
      if (composing_.empty()) {
        // All keys may have been turned into chosen segments; Enter then commits those and makes
        // no line break.
        if (language_ == Language::zh && !pendingChineseSegments_.empty()) {
          commitSelectedChinese();
          return true;
        }
        clearContextAfterEnter();
        return !stroke.shift && autoNumberOnEnter();
      }
      return handleInterceptEnter();
    case Kind::escape:
      // Escape works in steps: the first press folds the grid, the next discards the composition.
      if (expanded_) {
        expanded_ = false;
        republish();
        return true;
      }
      if (!hasComposing()) return false;
      discardComposition();
      return true;
    case Kind::pagePrev:
    case Kind::pageNext:
      // A page key over a shown list turns its page; where there is none to
      // turn to, it types its mark after the composition, as marks do.
      if ((hasComposing() || grabbedIndex_ || expanded_) && !lastCandidates_.empty()) {
        if (turnPage(stroke.kind == Kind::pageNext)) {
          republish();
          return true;
        }
        if (!hasComposing() || stroke.text.empty()) return true;
      }
      if (stroke.text.empty()) return false;
      onChar(stroke.text);
      return true;
    case Kind::arrowUp:
    case Kind::arrowDown:
    case Kind::arrowLeft:
    case Kind::arrowRight:
      if (stroke.shift) {
        const bool vertical = stroke.kind == Kind::arrowUp || stroke.kind == Kind::arrowDown;
        return vertical && !lastCandidates_.empty() && setExpanded(stroke.kind == Kind::arrowDown);
      }
      // Returning false here while composing makes handle commit the composition before the
      // application moves its caret.
      if (!composing_.empty()) return !lastCandidates_.empty() && navigateCandidate(stroke.kind);
      if (pendingChineseSegments_.empty()) cursorMoved();
      return false;
    case Kind::cursorMove:
      // cursorMoved throws a running composition away. It is skipped while one exists, and the
      // false result lets handle commit it instead.
      if (!hasComposing()) cursorMoved();
      return false;
    case Kind::tab:
      return stepCandidate(!stroke.shift);
  }
  return false;
}

bool InputSession::handleDirect(const KeyStroke& stroke) {
  // Enter and Tab take the grabbed candidate in place of the typed word.
  const bool grabbedShown = grabbedIndex_ && *grabbedIndex_ < static_cast<int>(lastCandidates_.size());
  if ((stroke.kind == Kind::enter || stroke.kind == Kind::tab) && grabbedShown) {
    commitGrabbed(lastCandidates_[static_cast<std::size_t>(*grabbedIndex_)]);
    return true;
  }
  // The host does the key's own work; the list follows the word it leaves.
  const auto commonTail = [this] {
    grabbedIndex_.reset();
    stackArmed_ = false;
    refreshCandidates();
    return false;
  };
  switch (stroke.kind) {
    case Kind::character:
      if (stroke.isStackKey) {
        stackArmed_ = !stackArmed_;
        return true;
      }
      if (const auto stacked = takeStackedText(stroke)) {
        directInsert(*stacked);
        return true;
      }
      if (stroke.text.empty()) return false;
      directInsert(stroke.text);
      return true;
    case Kind::space:
      // Where the space key yields text of its own, that text takes the same path as a typed
      // character and the word is not flushed here.
      if (const auto output = boSpaceOutput(stroke.shift)) {
        directInsert(*output);
        return true;
      }
      // The host has not yet received the space, so the word still stands directly before the
      // caret, where the flush looks for it.
      flushDirectWord(false);
      if (language_ == Language::zh && settings_.zhFullwidthAscii) {
        grabbedIndex_.reset();
        stackArmed_ = false;
        return zhFullwidthSpaceApplied();
      }
      return commonTail();
    case Kind::backspace:
      sentenceTokens_.clear();
      // The host deletes its own character; this only drops one scalar from the mirror, so "abc"
      // becomes "ab".
      if (!directWord_.empty()) {
        std::u32string scalars = toScalars(directWord_);
        scalars.pop_back();
        const std::string before = std::exchange(directWord_, toUtf8(scalars));
        editChineseTail(before, directWord_);
      }
      // Without an acceptance the next insert cannot continue the chain: typing "abc", a backspace
      // and "d" leaves "abd", which is passed on as context but not learned.
      directWordAcceptance_.reset();
      contextDirty_ = true;
      return commonTail();
    case Kind::enter:
      // Without a grabbed candidate Enter ends the word and the sentence in the host.
      flushDirectWord(true);
      clearContextAfterEnter();
      return !stroke.shift && autoNumberOnEnter();
    case Kind::escape:
      if (expanded_) {
        expanded_ = false;
        republish();
        return true;
      }
      // A query still running counts as something to dismiss, since its list could otherwise
      // appear after Escape.
      if (!grabbedIndex_ && lastCandidates_.empty() && !pendingQuery_) return false;
      invalidateCandidateQuery();
      grabbedIndex_.reset();
      publish({}, CandidateSource::none, true);
      return true;
    case Kind::tab:
      if (lastCandidates_.empty() || grabbedIndex_) return false;
      // From a folded list, the first Tab opens the grid in handle, the second grabs the page's
      // first candidate here, and the third commits it through the test at the top.
      grabbedIndex_ = pageStart_;
      republish();
      return true;
    case Kind::arrowUp:
    case Kind::arrowDown:
    case Kind::arrowLeft:
    case Kind::arrowRight:
      if (!stroke.shift && grabbedIndex_) return navigateCandidate(stroke.kind);
      if (stroke.shift) {
        if (stroke.kind == Kind::arrowUp && expanded_) {
          expanded_ = false;
          republish();
          return true;
        }
        if (stroke.kind == Kind::arrowDown) return setExpanded(true);
      } else if (!grabbedIndex_ && (stroke.kind == Kind::arrowDown || expanded_)) {
        if (lastCandidates_.empty()) return false;
        grabbedIndex_ = pageStart_;
        republish();
        return true;
      }
      cursorMoved();
      return false;
    case Kind::cursorMove:
      cursorMoved();
      return false;
    case Kind::pagePrev:
    case Kind::pageNext:
      // Until a candidate is grabbed, a page key is ordinary typing and enters its mark. Once one
      // is grabbed the key is consumed even if there is no page to turn to.
      if (!grabbedIndex_ || lastCandidates_.empty()) {
        if (stroke.text.empty()) return false;
        directInsert(stroke.text);
        return true;
      }
      if (turnPage(stroke.kind == Kind::pageNext)) republish();
      return true;
  }
  return false;
}

std::optional<std::string> InputSession::takeStackedText(const KeyStroke& stroke) {
  // A key without stackedText leaves the flag armed; onChar or directInsert then converts its text
  // with tibetanSubjoined and disarms it. The two routes exclude each other, so a letter is not
  // stacked twice.
  if (language_ != Language::bo || !stackArmed_ || !stroke.stackedText) return std::nullopt;
  stackArmed_ = false;
  return stroke.stackedText;
}

bool InputSession::composesDigit(const KeyStroke& stroke) const {
  // On the keypad layout the digits 2 to 9 spell the syllables.
  return language_ == Language::zh && settings_.zhLayoutMode == ZhRules::layoutT9 && stroke.digit &&
         *stroke.digit >= 2 && *stroke.digit <= 9;
}

bool InputSession::handleInterceptSpace(const KeyStroke& stroke) {
  // The grabbed candidate, or else the first of the page. With pageStart_ at 9 and only 7
  // candidates left there is none, and commitHighlight, which dereferences this, must not be
  // called.
  const std::optional<int> highlight =
      grabbedIndex_.value_or(pageStart_) < static_cast<int>(lastCandidates_.size())
          ? std::optional<int>(grabbedIndex_.value_or(pageStart_))
          : std::nullopt;
  const auto commitHighlight = [&] {
    commitCandidate(lastCandidates_[static_cast<std::size_t>(*highlight)]);
  };
  const SpaceSelectMode mode = settings_.spaceSelectMode;
  // Comes before boSpaceOutput, so in mode `on` an unshifted space picks the candidate where it
  // would otherwise be typed.
  if (!stroke.shift && mode == SpaceSelectMode::on && !composing_.empty() && highlight) {
    commitHighlight();
    return true;
  }
  if (const auto output = boSpaceOutput(stroke.shift)) {
    // A plain space ends the composition and is written after it; any other output is fed back as
    // a typed character.
    if (*output != " ") {
      onChar(*output);
      return true;
    }
    writeSpaceAfterComposition();
    refreshCandidates();
    return true;
  }
  if (language_ == Language::zh && composing_.empty() && !pendingChineseSegments_.empty()) {
    commitSelectedChinese();
    return true;
  }
  if (composing_.empty()) {
    // The full-width space is tried first, and the double-space rule is reached only if it did not
    // apply.
    if (zhFullwidthSpaceApplied() || doubleSpacePeriodApplied()) return true;
    dismissCalculationIfShown();
    return false;
  }
  // Mode `off` still selects once a candidate is grabbed, and `smart` also when the language rules
  // ask for it. In `off` with nothing grabbed, the raw keys are committed with a space behind
  // them.
  const bool selects =
      mode == SpaceSelectMode::on ||
      (mode == SpaceSelectMode::smart && (rules_->spaceSelectsCandidate() || grabbedIndex_)) ||
      (mode == SpaceSelectMode::off && grabbedIndex_);
  if (selects && highlight) {
    commitHighlight();
    return true;
  }
  if (writeSpaceAfterComposition()) {
    // Armed only after the space was written. The next key must also be a space, or handle disarms
    // it. A commit that fails arms nothing, yet the key is still consumed.
    if (settings_.doubleSpacePeriod) {
      doubleSpaceArmedAt_ = nowProvider_();
    } else {
      doubleSpaceArmedAt_.reset();
    }
    refreshCandidates();
  }
  return true;
}

bool InputSession::writeSpaceAfterComposition() {
  if (!hasComposing()) {
    if (const auto client = liveClient(); client && client->insertText(" ") != HostWriteResult::rejected) {
      rememberWritten(" ");
    }
    return true;
  }
  CommitTail space{" "};
  return commitComposingRaw(true, true, &space);
}

bool InputSession::handleInterceptEnter() {
  if (grabbedIndex_ && *grabbedIndex_ < static_cast<int>(lastCandidates_.size())) {
    commitCandidate(lastCandidates_[static_cast<std::size_t>(*grabbedIndex_)]);
    return true;
  }
  // Enter normally commits the keys as typed. A leading English candidate goes instead, but only
  // on the first page and only if the list was made for exactly the present keys, not for an
  // earlier prefix.
  if (language_ == Language::zh && pageStart_ == 0 && lastCandidatePrefix_ == composing_ &&
      !lastCandidates_.empty() && lastCandidates_.front().origin.kind() == CandidateOrigin::Kind::english) {
    commitCandidate(lastCandidates_.front());
    return true;
  }
  if (commitComposingRaw(false, true)) {
    sentenceTokens_.clear();
    if (language_ != Language::mvf && language_ != Language::zh) {
      contextTokens_.clear();
      contextDirty_ = false;
    }
    refreshCandidates(language_ == Language::mvf);
  }
  return true;
}

void InputSession::onChar(std::string text) {
  if (language_ == Language::bo && stackArmed_) {
    text = tibetanSubjoined(text);
    stackArmed_ = false;
  }
  // Decided before isWordChar is asked, and only while nothing is composed: the same apostrophe
  // inside a composition is judged by the language rules.
  const bool chinesePunctuationQuote =
      language_ == Language::zh && text == "'" && !hasComposing() && settings_.zhPunctChinese;
  if (chinesePunctuationQuote || !rules_->isWordChar(text)) {
    onPunct(text);
    return;
  }
  // Marks have already left through onPunct with the space still on offer. A word character
  // settles that the space stays.
  candidateSpace_.reset();
  if (composing_.empty() && rules_->directCommitWhenEmpty(text)) {
    if (const auto client = liveClient()) {
      client->insertText(applyEncoding(text));
    }
    sessionHadCommit_ = true;
    return;
  }
  // Only the first key opens a composition. False means the session moved on while the host was
  // being read, and the key is then dropped.
  if (composing_.empty() && pendingChineseSegments_.empty() && !beginComposition()) return;
  ensureChineseTrace();
  const std::string before = composing_;
  composing_ = rules_->transformAppend(composing_, text);
  if (!pendingChineseSegments_.empty()) pendingChineseSegments_.back().tailEdited = true;
  editChineseTail(before, composing_);
  markCurrentComposition(true);
  refreshCandidates();
}

bool InputSession::beginComposition() {
  beginZhComposition();
  // Taken after beginZhComposition, so that the checks below compare against the composition just
  // begun. Each step that may call the host is followed by one, and a stale target stops the
  // start.
  const CommitTarget target = currentTarget();
  if (language_ == Language::mvf) {
    const bool gap = !mvfWordGap().empty();
    if (!isCurrent(target)) return false;
    if (gap) mvfPendingGap_ = true;
  }
  if (language_ == Language::zh) {
    // Read before anything is marked, so handle can later compare the host's text with its state
    // ahead of the composition.
    const auto seen = captureChineseCompositionBoundary();
    if (!isCurrent(target)) return false;
    if (seen) chineseCompositionBoundary_ = seen->boundary;
  }
  resolveContext();
  if (!isCurrent(target)) return false;
  if (language_ == Language::zh) {
    chineseInitialContext_ = engineContext();
    if (!isCurrent(target)) return false;
  }
  return true;
}

void InputSession::eraseComposingKey() {
  const std::string before = composing_;
  // composing_ must not be empty, as pop_back on an empty string is undefined; handleIntercept
  // checks this first. Working on scalars removes a letter of three UTF-8 bytes whole.
  std::u32string keys = toScalars(composing_);
  keys.pop_back();
  composing_ = toUtf8(keys);
  if (!pendingChineseSegments_.empty()) pendingChineseSegments_.back().tailEdited = true;
  editChineseTail(before, composing_);
  // With the last key gone, chosen segments may still remain and stay marked. Only when nothing is
  // left is the composition closed and the mark removed.
  if (hasComposing()) {
    markCurrentComposition(true);
    return;
  }
  mvfPendingGap_ = false;
  beginZhComposition();
  if (const auto client = liveClient()) client->unmarkText();
}

void InputSession::discardComposition() {
  // Comes first, so that a query made for these keys does not bring back a list after they are
  // gone.
  invalidateCandidateQuery();
  composing_.clear();
  mvfPendingGap_ = false;
  mvfExplicitFvs_.reset();
  beginZhComposition();
  if (const auto client = liveClient()) client->unmarkText();
  publish({}, CandidateSource::none, true);
}

void InputSession::clearContextAfterEnter() {
  sentenceTokens_.clear();
  contextTokens_.clear();
  // The emptied context is declared current, so text before the line break is not read back in.
  // cursorMoved does the opposite and asks for a new reading.
  contextDirty_ = false;
  publish({}, CandidateSource::none, true);
}

void InputSession::cursorMoved() {
  pendingMvfSelection_.reset();
  // The pending insertion gets one last check, which may still run its callback; after that it is
  // dropped, since typing goes on elsewhere.
  confirmPendingHostInsertion();
  pendingHostInsertion_.reset();
  candidateSpace_.reset();
  mvfPendingGap_ = false;
  mvfPostCommit_ = false;
  mvfExplicitFvs_.reset();
  // Under secure input only remembered state is cleared above; the steps below, which read or
  // change the host's text, are skipped.
  if (isSecureInput_) return;

  ++keyRevision_;
  invalidateCandidateQuery();
  if (hasComposing()) {
    // The keys are dropped, not committed. They are cleared before unmarkText, so a host calling
    // back from there finds no composition.
    composing_.clear();
    beginZhComposition();
    if (const auto client = liveClient()) client->unmarkText();
  }
  forgetTypingMarks();
  sentenceTokens_.clear();
  contextDirty_ = true;

  const auto client = liveClient();
  // Quote state is rebuilt from the text before the new caret; without a client it starts from an
  // empty string.
  zhQuotes_.seed(client ? client->textBeforeCursor(256) : std::string());
  refreshCandidates(false, CalculationOffer::withheld);
}

}  // namespace tolv::core
