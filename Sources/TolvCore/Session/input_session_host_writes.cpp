/*
 * Writes text into the host and works out whether the host took it. observedInsert captures
 * evidence before writing; a result that is neither accepted nor rejected is checked against it,
 * and if that fails the evidence and callback wait in pendingHostInsertion_ for
 * confirmPendingHostInsertion. The second half tracks the space after a committed candidate:
 * candidateSpaceTransaction predicts the host's text, and takeCandidateSpace hands the space out
 * only while the host shows exactly that. Host calls can re-enter the session, so state is
 * compared again after them.
 */
#include <algorithm>
#include <array>
#include <utility>

#include <QString>

#include "TolvCore/Base/utf16.h"
#include "TolvCore/Session/input_session.h"

namespace tolv::core {

namespace {

// Marks that may take the place of the automatic space after a commit.
constexpr std::array<std::string_view, 28> kSpaceTakingMarks = {
    ".",  ",",  "!", "?", ";", ":",  "…",  "،",  "؛",  "؟",  "。", "，", "！", "？",
    "：", "；", ")", "]", "}", "）", "】", "》", "〉", "」", "』", "”",  "’",  "»"};

// Exactly `range` of the host's text; an answer of another length is none.
std::optional<std::string> exactText(const TextClient& client, HostTextRange range) {
  auto text = client.textUTF16(range);
  if (!text || static_cast<std::int64_t>(utf16Length(*text)) != range.length) return std::nullopt;
  return text;
}

}  // namespace

// True means the text was not rejected and the composition is unchanged, not that the host
// confirmed it; confirmation is reported only through `accepted`, perhaps after this call returns.
bool InputSession::observedInsert(std::string_view text, std::int64_t replacing,
                                  std::optional<CommitTarget> given, std::function<void()> accepted) {
  const CommitTarget target = given.value_or(currentTarget());
  const auto client = liveClient();
  if (!client || text.empty()) return false;
  if (!isCurrent(target)) return false;
  // The host may call back into the session while it writes; a second write
  // for the same composition from inside the first is refused.
  if (writingComposition_ && ownsComposition(*writingComposition_)) return false;
  // An earlier insertion gets its last chance here, before this write changes the text its
  // evidence describes. If still unconfirmed it is dropped.
  confirmPendingHostInsertion();
  if (!isCurrent(target)) return false;
  pendingHostInsertion_.reset();
  auto evidence = HostInsertionEvidence::capture(client, text, replacing, target.editor);
  if (!isCurrent(target)) return false;

  // The previous value is kept for nested writes, so each return below has to put it back.
  const auto outerWrite = std::exchange(writingComposition_, target);
  const std::string composingBefore = composing_;
  const std::string directWordBefore = directWord_;
  const HostWriteResult result =
      replacing < 1 ? client->insertText(text) : client->replaceBeforeCursor(replacing, text);
  // Leaves the key out of the comparison: when this holds but isCurrent does not, only a later key
  // has come in.
  const auto stillHeld = [&] {
    return sameClient(target.client) && editorSession_ == target.editor &&
           compositionID_ == target.composition && composing_ == composingBefore &&
           directWord_ == directWordBefore;
  };
  // Done before the test below, so text the host took is recorded even when its composition is
  // gone.
  if (result != HostWriteResult::rejected) rememberWritten(text);
  if (result == HostWriteResult::rejected || !stillHeld()) {
    writingComposition_ = outerWrite;
    return false;
  }
  // Only a key moved on: the text is in, but what it was for is no longer asked.
  if (!isCurrent(target)) {
    writingComposition_ = outerWrite;
    return true;
  }

  if (result == HostWriteResult::accepted) {
    if (accepted) accepted();
  } else {
    const bool confirmed = evidence && hostConfirmed(*evidence);
    if (isCurrent(target)) {
      if (confirmed) {
        if (accepted) accepted();
      } else {
        // The host may show something else: forget what was remembered of its
        // text and read it again next time.
        sentenceTokens_.clear();
        contextDirty_ = true;
        if (evidence) {
          pendingHostInsertion_ = std::make_shared<PendingHostInsertion>(
              PendingHostInsertion{std::move(*evidence), std::move(accepted), false});
        }
      }
    }
  }
  // Asked again because `accepted` or the confirming reads may have changed the composition.
  // directInsert, for one, updates directWord_ only on true.
  const bool held = stillHeld();
  writingComposition_ = outerWrite;
  return held;
}

void InputSession::confirmPendingHostInsertion() {
  if (isSecureInput_) {
    pendingHostInsertion_.reset();
    return;
  }
  // The local copy keeps the insertion alive while the reads and its callback run, even if the
  // member is replaced meanwhile. `checking` stops a re-entrant call from confirming it twice.
  const auto pending = pendingHostInsertion_;
  if (!pending || pending->checking) return;
  pending->checking = true;
  if (hostConfirmed(pending->evidence) && pendingHostInsertion_ == pending) {
    // Cleared before the callback, which may itself write and leave a new pending insertion here.
    pendingHostInsertion_.reset();
    if (pending->accepted) pending->accepted();
  }
  pending->checking = false;
}

bool InputSession::hostConfirmed(const HostInsertionEvidence& evidence) const {
  const auto client = liveClient();
  const std::uint64_t editor = editorSession_;
  if (!evidence.isConfirmed(client, editor)) return false;
  // The reads may have re-entered the session and moved it to another client.
  return liveClient() == client && editorSession_ == editor;
}

std::optional<InputSession::CandidateSpace> InputSession::candidateSpaceTransaction(
    const std::shared_ptr<TextClient>& client, std::string_view text, std::int64_t replacing) const {
  if (!client) return std::nullopt;
  const auto stretch = HostWriteStretch::read(*client, replacing);
  if (!stretch) return std::nullopt;
  const HostTextRange& replaced = stretch->replaced;
  const auto head =
      exactText(*client, {stretch->surrounding.location, replaced.location - stretch->surrounding.location});
  const auto body = exactText(*client, replaced);
  const auto tail = exactText(*client, {replaced.end(), stretch->surrounding.end() - replaced.end()});
  // If the replaced text already equals the new one, a later read could not tell whether the write
  // happened, so no space is tracked.
  if (!head || !body || !tail || *body == text) return std::nullopt;

  const auto textLength = static_cast<std::int64_t>(utf16Length(text));
  CandidateSpace space;
  space.clientID = ClientIdentity(client);
  // Replacing {7, 3} by 4 units in a text of 50 gives caret 11 and length 51. If the surrounding
  // stretch runs from 2 to 15, head and tail have 5 units each and the expected range is {2, 14}.
  space.caret = replaced.location + textLength;
  space.length = stretch->length - replaced.length + textLength;
  space.expectedText = *head + std::string(text) + *tail;
  space.range = {stretch->surrounding.location, static_cast<std::int64_t>(utf16Length(space.expectedText))};
  return space;
}

std::string InputSession::CandidateSpace::textBeforeSpace(int maxUnits) const {
  // maxUnits counts the space too: with 8, at most 7 units come back.
  QString before = QString::fromStdString(expectedText)
                       .left(static_cast<qsizetype>(caret - range.location))
                       .right(maxUnits);
  // The cut may split a surrogate pair.
  if (!before.isEmpty() && before.front().isLowSurrogate()) before[0] = QChar::ReplacementCharacter;
  before.chop(1);  // the space itself
  return before.toStdString();
}

std::optional<InputSession::CandidateSpace> InputSession::takeCandidateSpace(std::string_view before) {
  // Taken out before any check, so the space is offered once: a failed check forgets it as well.
  auto space = std::exchange(candidateSpace_, std::nullopt);
  if (!space) return std::nullopt;
  if (std::find(kSpaceTakingMarks.begin(), kSpaceTakingMarks.end(), before) == kSpaceTakingMarks.end()) {
    return std::nullopt;
  }
  const auto client = liveClient();
  if (!client || ClientIdentity(client) != space->clientID) return std::nullopt;
  if (client->selectionUTF16() != HostTextRange{space->caret, 0}) return std::nullopt;
  const auto marked = client->markedUTF16();
  if (!marked || holdsMarkedText(marked)) return std::nullopt;
  // The whole length is compared too, since an edit outside the remembered range would leave the
  // text compared below unchanged.
  if (client->lengthUTF16() != space->length) return std::nullopt;
  if (client->textUTF16(space->range) != space->expectedText) return std::nullopt;
  return space;
}

}  // namespace tolv::core
