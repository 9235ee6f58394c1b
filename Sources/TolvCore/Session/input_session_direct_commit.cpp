/*
 * Writes typed text straight into the host while directWord_ mirrors the word in progress.
 * directInsert extends that word; text that is no word character goes to directPunct, which ends
 * the word through flushDirectWord before typing the mark. A finished word is learned or kept as
 * context only if the host still shows it before the caret. CommitTarget snapshots are compared
 * around calls that may re-enter the session, and a stale one abandons the insert.
 */
#include <algorithm>
#include <utility>

#include "TolvCore/Base/utf16.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/key_layout.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

void InputSession::directInsert(std::string text) {
  grabbedIndex_.reset();
  if (language_ == Language::bo && stackArmed_) {
    text = tibetanSubjoined(text);
    stackArmed_ = false;
  }
  if (!rules_->isWordChar(text)) {
    directPunct(std::move(text));
    return;
  }
  const std::string word = rules_->transformAppend(directWord_, text);
  // The letters already in the host stay as they are.
  const std::u32string wordScalars = toScalars(word);
  // With "ab" typed and "abc" returned, only "c" is written. The min keeps substr in range when
  // the new word is shorter, where part comes out empty.
  std::string part = toUtf8(wordScalars.substr(std::min(toScalars(directWord_).size(), wordScalars.size())));

  CommitTarget target = currentTarget();
  const bool startsWord = directWord_.empty();
  if (startsWord) {
    resolveContext();
    if (!isCurrent(target)) return;
    part = leadingGap(part, false) + part;
    if (!isCurrent(target)) return;
  }
  // One insert still unconfirmed when the next arrives leaves this false for the rest of the word,
  // as does a backspace, which drops the acceptance.
  const bool chain = startsWord || (directWordAcceptance_ && directWordAcceptance_->confirmed);
  if (language_ == Language::zh && startsWord) {
    beginZhComposition();
    target = currentTarget();
    auto context = engineContext();
    if (!isCurrent(target)) return;
    chineseInitialContext_ = std::move(context);
    target = currentTarget();
  }
  if (language_ == Language::zh) ensureChineseTrace();

  const auto learning =
      chain && language_ != Language::zh ? prepareTokenLearning({rules_->tokenOf(word)}) : nullptr;
  // Shared with the callback because observedInsert may keep it and run it after this call has
  // returned.
  auto acceptance = std::make_shared<DirectWordAcceptance>(DirectWordAcceptance{word, learning, false});
  const bool written =
      observedInsert(applyEncoding(part), 0, target, [acceptance, chain] { acceptance->confirmed = chain; });
  if (!written) return;
  editChineseTail(directWord_, word);
  directWord_ = word;
  directWordAcceptance_ = std::move(acceptance);
  sessionHadCommit_ = true;
  refreshCandidates();
}

void InputSession::flushDirectWord(bool hardBreak) {
  confirmPendingHostInsertion();
  invalidateCandidateQuery();
  if (directWord_.empty()) return;
  // Taken out before the host is read, so a call re-entering from there finds no word to flush
  // twice.
  const std::string word = std::exchange(directWord_, std::string());
  const std::string token = rules_->tokenOf(word);
  const auto acceptance = std::exchange(directWordAcceptance_, nullptr);
  beginZhComposition();
  if (token.empty()) return;
  if (hardBreak) {
    contextTokens_.clear();
    contextDirty_ = false;
    return;
  }
  if (!hostShowsBeforeCaret(applyEncoding(word))) {
    sentenceTokens_.clear();
    contextDirty_ = true;
    return;
  }
  const bool valid = acceptance && acceptance->word == word && acceptance->confirmed;
  const bool learned = valid && acceptance->learning && submitLearning(*acceptance->learning);
  if (language_ == Language::zh) {
    sentenceTokens_.clear();
    contextTokens_.clear();
    contextDirty_ = false;
    pushContext(word);
    return;
  }
  recordAcceptedTokens({token}, learned);
}

bool InputSession::hostShowsBeforeCaret(std::string_view text) const {
  const auto client = liveClient();
  if (!client) return false;
  const auto selection = client->selectionUTF16();
  const auto length = static_cast<std::int64_t>(utf16Length(text));
  // With the caret at 10 and a text of 3 units, units 7 to 9 are compared; a caret nearer the
  // start than the text is long would give a negative location.
  if (!selection || selection->length != 0 || selection->location == HostTextRange::kNotFound ||
      selection->location < length) {
    return false;
  }
  return client->utf16Units({selection->location - length, length}) == utf16Units(text);
}

void InputSession::directPunct(std::string text) {
  if (directWord_.empty() && symbolAutoconvertApplied(text)) return;
  // Must precede the mark: the flush looks for the word directly before the caret.
  flushDirectWord(false);
  if (typeOverApplied(text)) return;
  typeMark(text);
}

}  // namespace tolv::core
