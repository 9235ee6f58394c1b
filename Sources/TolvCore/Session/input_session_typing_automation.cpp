/*
 * Rewrites or extends text while typing, based on the characters just before the caret: a double
 * space becomes a sentence end, Enter continues a numbered list, and Chinese punctuation between
 * digits turns into ASCII. The handlers returning bool use true to say that the key has been
 * handled and false to leave it to the caller. The space output for Chinese and Tibetan is also
 * decided here.
 */
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QChar>

#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/utf16.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

namespace {

// How far back a list number is looked for: a number of up to three digits,
// its mark and the line break before them fit easily.
constexpr int kNumberingContextLength = 16;

bool isWhitespaceCharacter(std::string_view character) {
  const auto scalar = firstScalar(character);
  return scalar && QChar::isSpace(*scalar);
}

bool isAsciiDigit(std::string_view character) {
  return character.size() == 1 && character[0] >= '0' && character[0] <= '9';
}

// A clock reading in seconds as whole nanoseconds. Readings are compared so,
// since the difference of two in seconds rounds: 0.45 − 0.1 exceeds 0.35.
std::int64_t nanoseconds(double seconds) { return std::llround(seconds * 1e9); }

// A missing client gives an empty list, and callers rely on this: their size checks fail before
// the client is used.
std::vector<std::string> charactersBeforeCaret(const std::shared_ptr<TextClient>& client, int maxLength) {
  return client ? graphemes(client->textBeforeCursor(maxLength)) : std::vector<std::string>();
}

}  // namespace

const std::map<std::string, std::string, std::less<>>& InputSession::zhDigitPunct() {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"：", ":"}, {"。", "."}, {"，", ","}};
  return table;
}

// Only some endings carry their own trailing space, since the replacement removes the spaces
// already typed.
std::string InputSession::doubleSpacePeriodText() const {
  switch (language_) {
    case Language::bo:
      return std::string(BoRules::shad);
    case Language::mvf:
      return "᠃";
    case Language::ug:
    case Language::kkArab:
      return "۔ ";
    case Language::zh:
      return settings_.zhPunctChinese ? "。" : ". ";
    case Language::mnCyrl:
    case Language::latin:
      return ". ";
  }
  return ". ";
}

// Works over two calls. The first space after a word arms the timer and returns false; a second
// one within the window replaces the spaces before the caret. "a" plus one space deletes 1, and
// "a" plus two spaces deletes 2. If the text no longer fits, the call falls through and decides
// afresh whether to arm.
bool InputSession::doubleSpacePeriodApplied() {
  if (!settings_.doubleSpacePeriod) {
    doubleSpaceArmedAt_.reset();
    return false;
  }
  const double now = nowProvider_();
  const auto client = liveClient();
  if (doubleSpaceArmedAt_ &&
      nanoseconds(now) - nanoseconds(*doubleSpaceArmedAt_) <= kDoubleSpaceWindowNanoseconds) {
    doubleSpaceArmedAt_.reset();
    const auto before = charactersBeforeCaret(client, 3);
    int deleteCount = 0;
    // Two spaces: the automatic one after a committed word and the user's first.
    if (before.size() == 3 && before[1] == " " && before[2] == " " && !isWhitespaceCharacter(before[0])) {
      deleteCount = 2;
    } else if (before.size() >= 2 && before.back() == " " &&
               !isWhitespaceCharacter(before[before.size() - 2])) {
      deleteCount = 1;
    }
    if (deleteCount > 0) {
      if (client) client->replaceBeforeCursor(deleteCount, applyEncoding(doubleSpacePeriodText()));
      sentenceTokens_.clear();
      contextTokens_.clear();
      contextDirty_ = false;
      dismissCalculationIfShown();
      refreshCandidates();
      return true;
    }
  }
  // Only a space right after a word (or after the automatic space that
  // follows one) may become the period.
  const auto before = charactersBeforeCaret(client, 2);
  const bool afterWord = !before.empty() && !isWhitespaceCharacter(before.back());
  const bool afterAutomaticSpace =
      before.size() == 2 && before.back() == " " && !isWhitespaceCharacter(before.front());
  if (afterWord || afterAutomaticSpace) {
    doubleSpaceArmedAt_ = now;
  } else {
    // Text that is empty or ends in two spaces disarms, so a longer run of spaces does not turn
    // into a period.
    doubleSpaceArmedAt_.reset();
  }
  return false;
}

// The whole line must be one to three digits and a mark. "12." gives 1, then 1 * 10 + 2 = 12. The
// length limit also keeps the number at 999 or less, so it cannot overflow.
std::optional<InputSession::NumberingPrefix> InputSession::numberingPrefix(std::string_view line) {
  const std::vector<std::string> characters = graphemes(line);
  if (characters.size() < 2 || characters.size() > 4) return std::nullopt;
  const std::string& separator = characters.back();
  if (separator != "." && separator != "、" && separator != "．") return std::nullopt;
  int number = 0;
  for (std::size_t i = 0; i + 1 < characters.size(); ++i) {
    if (!isAsciiDigit(characters[i])) return std::nullopt;
    number = number * 10 + (characters[i][0] - '0');
  }
  return NumberingPrefix{number, separator};
}

// With "12、" before the caret it inserts a line break and "13、". Leading zeros are lost, so "007."
// continues as "8.", and "999." leads to "1000.", which is too long to be continued again.
bool InputSession::autoNumberOnEnter() {
  if (!settings_.autoNumbering || !sessionHadCommit_) return false;
  const auto client = liveClient();
  if (!client) return false;
  const std::string before = client->textBeforeCursor(kNumberingContextLength);
  if (before.empty()) return false;
  const std::size_t lineStart = before.rfind('\n');
  const auto numbered =
      numberingPrefix(lineStart == std::string::npos ? before : before.substr(lineStart + 1));
  if (!numbered) return false;
  std::string prefix = std::to_string(numbered->number + 1) + numbered->separator;
  client->insertText("\n" + prefix);
  // Stored without the line break, so it holds just the number and its mark.
  autoNumberJustInserted_ = std::move(prefix);
  return true;
}

// Needs digit, mark, digit, with the last digit being the key now typed. That digit is part of the
// replacement, so true must stop onPunct from writing it a second time.
bool InputSession::symbolAutoconvertApplied(std::string_view typed) {
  if (language_ != Language::zh || !settings_.symbolAutoconvert || settings_.zhFullwidthAscii) return false;
  if (!isAsciiDigit(typed)) return false;
  const auto client = liveClient();
  const auto before = charactersBeforeCaret(client, 2);
  if (before.size() != 2 || !isAsciiDigit(before[0])) return false;
  const auto ascii = zhDigitPunct().find(before[1]);
  if (ascii == zhDigitPunct().end()) return false;
  // Times, decimals and thousands: 12：3 becomes 12:3.
  client->replaceBeforeCursor(static_cast<std::int64_t>(utf16Length(before[1])),
                              ascii->second + std::string(typed));
  sessionHadCommit_ = true;
  refreshCandidates();
  return true;
}

// Consumes the key even without a client, so no ordinary space follows in this mode.
bool InputSession::zhFullwidthSpaceApplied() {
  if (language_ != Language::zh || !settings_.zhFullwidthAscii) return false;
  if (const auto client = liveClient()) client->insertText("\u3000");
  sessionHadCommit_ = true;
  refreshCandidates();
  return true;
}

// Shift swaps the two outputs. With the setting on, a plain space gives the tsheg and Shift a real
// space; with it off, Shift gives the tsheg and a plain space returns nothing, leaving the key to
// the caller.
std::optional<std::string> InputSession::boSpaceOutput(bool shift) const {
  if (language_ != Language::bo) return std::nullopt;
  const bool tsheg = settings_.boSpaceTsheg ? !shift : shift;
  if (tsheg) return std::string(BoRules::tsheg);
  if (shift) return std::string(" ");
  return std::nullopt;
}

}  // namespace tolv::core
