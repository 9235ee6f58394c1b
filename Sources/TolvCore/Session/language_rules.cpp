/*
 * Holds the text rules of each input language: which characters belong to a word, how the text
 * before the cursor is cut into context tokens, which marks end a sentence and how typed text or
 * punctuation is adjusted. LanguageRules supplies defaults that the language classes override, and
 * makeLanguageRules picks the class. Context is mostly cut in two steps, lastSegment keeping the
 * current sentence and splitTokens dividing it. Comparison by character is done on Unicode
 * scalars, not UTF-8 bytes. Apart from these, ZhQuoteState tracks open Chinese quotes, and
 * composingCase with applyComposingCase carries typed capitals over to a word.
 */
#include "TolvCore/Session/language_rules.h"

#include <algorithm>

#include <QChar>
#include <QList>
#include <QString>

#include <ime_core.h>

#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

namespace {

// Drops from the front, so the tokens nearest the cursor stay in order: six tokens with a count of
// 4 lose the first two.
std::vector<std::string> keepLast(std::vector<std::string> tokens, std::size_t count) {
  if (tokens.size() > count) tokens.erase(tokens.begin(), tokens.end() - static_cast<std::ptrdiff_t>(count));
  return tokens;
}

bool isOneAsciiCharacter(std::string_view text) {
  return text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool contains(std::initializer_list<std::string_view> marks, std::string_view mark) {
  return std::find(marks.begin(), marks.end(), mark) != marks.end();
}

// Trims both ends and leaves the inside alone; the bounds begin < end keep text made up wholly of
// trimmed scalars from running past itself, and it comes back empty.
std::u32string trimScalars(std::u32string_view text, bool (*trims)(char32_t)) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && trims(text[begin])) ++begin;
  while (end > begin && trims(text[end - 1])) --end;
  return std::u32string(text.substr(begin, end - begin));
}

// Whitespace goes first, then the tsheg, so a final tsheg followed by a space is still removed. A
// tsheg between syllables stays.
std::string trimTsheg(std::string_view text) {
  std::u32string scalars = toScalars(trimmingWhitespaceAndNewlines(text));
  return toUtf8(trimScalars(scalars, [](char32_t c) { return c == U'\u0F0B'; }));
}

// Signs and punctuation that lie within the Arabic block but do not belong to words, such as the
// comma U+060C, the semicolon U+061B and the question mark U+061F.
bool isArabicNonWord(char32_t c) {
  return (c >= 0x0600 && c <= 0x060D) || c == 0x061B || c == 0x061C || c == 0x061E || c == 0x061F ||
         (c >= 0x066A && c <= 0x066D) || c == 0x06D4 || c == 0x06DD || c == 0x06DE || c == 0x06E9;
}

}  // namespace

bool isWhitespaceOrNewline(char32_t scalar) { return QChar::isSpace(scalar); }

// Starts afresh at every separator, so text that ends in one gives an empty result. "a. b" cut at
// "." gives " b", with its leading space kept for the caller to trim.
std::string lastSegment(std::string_view text, std::u32string_view separators) {
  std::u32string segment;
  for (const char32_t c : toScalars(text)) {
    if (separators.find(c) != std::u32string_view::npos) {
      segment.clear();
    } else {
      segment.push_back(c);
    }
  }
  return toUtf8(segment);
}

std::vector<std::string> splitTokens(std::string_view text, std::u32string_view separators,
                                     bool (*trims)(char32_t)) {
  std::vector<std::string> tokens;
  std::u32string piece;
  auto flush = [&] {
    const std::u32string trimmed = trimScalars(piece, trims);
    // Adjacent separators, as in "a, b", leave an empty piece between them, which is dropped here.
    if (!trimmed.empty()) tokens.push_back(toUtf8(trimmed));
    piece.clear();
  };
  for (const char32_t c : toScalars(text)) {
    if (separators.find(c) != std::u32string_view::npos) {
      flush();
    } else {
      piece.push_back(c);
    }
  }
  // The last piece has no separator after it and would be lost without this call.
  flush();
  return tokens;
}

// ---- defaults

bool LanguageRules::directCommitWhenEmpty(std::string_view) const { return false; }

std::string LanguageRules::transformAppend(std::string_view composing, std::string_view text) const {
  return std::string(composing) + std::string(text);
}

LanguageRules::Punctuation LanguageRules::punctuation(std::string_view, std::string_view punct) const {
  return {0, std::string(punct)};
}

std::string LanguageRules::tokenOf(std::string_view text) const {
  return trimmingWhitespaceAndNewlines(text);
}
bool LanguageRules::isAppendToken(std::string_view) const { return false; }
bool LanguageRules::spaceSelectsCandidate() const { return false; }
std::string LanguageRules::sentencePeriod() const { return "."; }
std::string LanguageRules::composingDisplay(std::string_view composing) const {
  return std::string(composing);
}

// ---- Latin

bool LatinRules::isWordChar(std::string_view text) const {
  return isOneAsciiCharacter(text) && (isAsciiLetter(text[0]) || text[0] == '\'' || text[0] == '-');
}

std::vector<std::string> LatinRules::splitContext(std::string_view text) const {
  // Apostrophe and hyphen are not separators, matching isWordChar, so "don't" remains one token.
  // "one two, three four five" gives "two", "three", "four", "five".
  return keepLast(splitTokens(text, U" \t\n,.!?", isWhitespaceOrNewline), 4);
}

bool LatinRules::isSentenceEnd(std::string_view mark) const { return contains({".", "!", "?"}, mark); }

// ---- Tibetan

bool BoRules::isWordChar(std::string_view text) const {
  // The tsheg U+0F0B lies outside both ranges below, so it needs its own test.
  if (text == tsheg) return true;
  const std::u32string scalars = toScalars(text);
  if (scalars.empty()) return false;
  const char32_t first = scalars.front();
  // Only the first scalar is examined, so a letter followed by vowel signs passes. The ranges take
  // in letters, vowel signs and subjoined letters, and the digits.
  return (first >= 0x0F40 && first <= 0x0FBC) || (first >= 0x0F20 && first <= 0x0F33);
}

LanguageRules::Punctuation BoRules::punctuation(std::string_view textBefore, std::string_view punct) const {
  // A shad after a syllable and its tsheg gives 1 with the shad. After nga the tsheg stays and the
  // result is 0, and a tsheg with nothing before it also falls through to 0.
  if (punct == shad && textBefore.ends_with(tsheg)) {
    const std::string_view beforeTsheg = textBefore.substr(0, textBefore.size() - tsheg.size());
    if (!beforeTsheg.empty() && !beforeTsheg.ends_with(nga)) return {1, std::string(shad)};
  }
  return {0, std::string(punct)};
}

std::vector<std::string> BoRules::splitContext(std::string_view text) const {
  // The stretch after the last shad, space or similar mark is kept as one token with its inner
  // tshegs, not split into syllables. Text that ends in such a mark gives no context.
  const std::string segment = trimTsheg(lastSegment(text, U"\u0F0D\u0F0E \n\u0F04\u0F08\u0F14"));
  if (segment.empty()) return {};
  return {segment};
}

bool BoRules::isSentenceEnd(std::string_view mark) const { return contains({"།", "༎", "༔", "༈"}, mark); }

std::string BoRules::tokenOf(std::string_view text) const { return trimTsheg(text); }

// ---- Arabic script

bool ArabicScriptRules::isWordChar(std::string_view text) const {
  const std::u32string scalars = toScalars(text);
  if (scalars.empty()) return false;
  const char32_t first = scalars.front();
  // Must come before the range test, which spans the whole block and would accept these marks as
  // letters.
  if (isArabicNonWord(first)) return false;
  // Besides the Arabic blocks, the hyphen and the zero width non-joiner U+200C count as part of a
  // word.
  return (first >= 0x0600 && first <= 0x06FF) || first == U'-' || first == 0x200C ||
         (first >= 0x0750 && first <= 0x077F);
}

std::vector<std::string> ArabicScriptRules::splitContext(std::string_view text) const {
  // Sentence marks discard what stands before them, while the marks in the next line only separate
  // words within the sentence.
  const std::string sentence = lastSegment(text, U"\u061F\u061B.!\n\u2026\u3002");
  return keepLast(splitTokens(sentence, U" \t\u060C:\u00AB\u00BB", isWhitespaceOrNewline), 4);
}

bool ArabicScriptRules::isSentenceEnd(std::string_view mark) const {
  return contains({".", "؟", "!", "؛", "…", "。"}, mark);
}

bool UgRules::isVowel(char32_t c) {
  return c == 0x0627 || c == 0x06D5 || c == 0x06D0 || c == 0x0649 || c == 0x0648 || c == 0x06C7 ||
         c == 0x06C6 || c == 0x06C8;
}

std::string UgRules::transformAppend(std::string_view composing, std::string_view text) const {
  const std::u32string scalars = toScalars(text);
  // A word that begins with a vowel gets U+0626 in front: typing U+0627 with nothing composed
  // gives U+0626 U+0627. Text of two scalars is left alone, so a key that already types the hamza
  // with its vowel does not get a second one.
  if (autoHamzaEnabled && composing.empty() && scalars.size() == 1 && isVowel(scalars.front())) {
    return "\u0626" + std::string(text);
  }
  return LanguageRules::transformAppend(composing, text);
}

std::string KkArabRules::composingDisplay(std::string_view composing) const {
  // The engine reads a NUL-terminated text.
  if (composing.find('\0') != std::string_view::npos) return std::string(composing);
  // The temporary string supplies the terminating NUL and lives until the call returns. The text
  // that comes back is copied before ime_free_string releases it; on null the composing text is
  // shown as typed.
  char* spelled = ime_kk_arab_spelling(std::string(composing).c_str());
  if (spelled == nullptr) return std::string(composing);
  std::string result(spelled);
  ime_free_string(spelled);
  return result;
}

// ---- Cyrillic Mongolian

bool MnCyrlRules::isWordChar(std::string_view text) const {
  const std::u32string scalars = toScalars(text);
  if (scalars.empty()) return false;
  const char32_t first = scalars.front();
  if (first == U'-' || (first >= 0x0400 && first <= 0x04FF)) return true;
  // Latin letters below U+0250 are accepted as well, but digits and punctuation in that range are
  // not.
  return first < 0x0250 && QChar::isLetter(first);
}

std::vector<std::string> MnCyrlRules::splitContext(std::string_view text) const {
  const std::string sentence = lastSegment(text, U".!?\n\u2026");
  return keepLast(splitTokens(sentence, U" \t,:;\u00AB\u00BB", isWhitespaceOrNewline), 4);
}

bool MnCyrlRules::isSentenceEnd(std::string_view mark) const { return contains({".", "!", "?", "…"}, mark); }

// ---- Chinese

ZhRules& ZhRules::shared() {
  static ZhRules rules;
  return rules;
}

bool ZhRules::isDualRep(char c) {
  // Only these lower-case letters count in the dual layout: "q" composes, "w" does not.
  return std::string_view("qetuoadgjlzcbm").find(c) != std::string_view::npos;
}

bool ZhRules::isWordChar(std::string_view text) const {
  if (!isOneAsciiCharacter(text)) return false;
  const char c = text[0];
  // Accepted before the layout is looked at, so the apostrophe composes in every mode.
  if (c == '\'') return true;
  switch (layoutMode) {
    case layoutDual:
      return isDualRep(c);
    case layoutT9:
      // The digits 0 and 1 are not word characters in this mode.
      return c >= '2' && c <= '9';
    default:
      return c >= 'a' && c <= 'z';
  }
}

std::vector<std::string> ZhRules::splitContext(std::string_view text) const {
  // The context is passed on whole, neither split into words nor cut at sentence marks.
  if (text.empty()) return {};
  return {std::string(text)};
}

bool ZhRules::isSentenceEnd(std::string_view mark) const {
  return contains({"。", "！", "？", "；", "…", ".", "!", "?"}, mark);
}

// ---- quotes and punctuation

void ZhQuoteState::seed(std::string_view textBefore) {
  reset();
  std::u32string scalars = toScalars(textBefore);
  // Only the last 512 scalars are counted, so a quote opened before them is not seen.
  if (scalars.size() > 512) scalars.erase(0, scalars.size() - 512);
  int doubles = 0;
  int singles = 0;
  for (const char32_t c : scalars) {
    if (c == U'\u201C') ++doubles;
    if (c == U'\u201D') --doubles;
    if (c == U'\u2018') ++singles;
    if (c == U'\u2019') --singles;
  }
  // "“a” “b" counts two opening and one closing, 1 in all, so a double quote is open. A surplus of
  // closing marks goes below zero and counts as closed.
  doubleOpen = doubles > 0;
  singleOpen = singles > 0;
}

std::optional<std::string> ZhQuoteState::next(std::string_view mark) {
  // The open state alone picks the side, whichever form was typed: a typed ” still gives “ when
  // nothing is open. Each matching call flips the state, so call it once per mark.
  if (mark == "\"" || mark == leftDouble || mark == rightDouble) {
    const std::string_view quote = doubleOpen ? rightDouble : leftDouble;
    doubleOpen = !doubleOpen;
    return std::string(quote);
  }
  if (mark == "'" || mark == leftSingle || mark == rightSingle) {
    const std::string_view quote = singleOpen ? rightSingle : leftSingle;
    singleOpen = !singleOpen;
    return std::string(quote);
  }
  return std::nullopt;
}

// Not reversible: both "，" and "、" become ",", and both curly double quotes become the same
// straight one. The ellipsis entry needs the two-character "……" as its key.
const std::map<std::string, std::string>& zhPunctToASCII() {
  static const std::map<std::string, std::string> table{
      {"，", ","}, {"。", "."}, {"？", "?"}, {"！", "!"}, {"：", ":"},   {"；", ";"},
      {"、", ","}, {"（", "("}, {"）", ")"}, {"“", "\""}, {"”", "\""},   {"—", "-"},
      {"‘", "'"},  {"’", "'"},  {"《", "<"}, {"》", ">"}, {"……", "..."}, {"～", "~"},
  };
  return table;
}

// std::less<> lets a string_view be looked up without building a string. Straight quotes are
// absent because their curly form depends on what is open, which ZhQuoteState knows.
const std::map<std::string, std::string, std::less<>>& zhFullwidthPunct() {
  static const std::map<std::string, std::string, std::less<>> table{
      {",", "，"}, {".", "。"}, {"?", "？"}, {"!", "！"}, {":", "："},  {";", "；"}, {"<", "《"}, {">", "》"},
      {"[", "【"}, {"]", "】"}, {"(", "（"}, {")", "）"}, {"\\", "、"}, {"^", "……"}, {"_", "——"}, {"$", "￥"},
  };
  return table;
}

// ---- Cyrillic capitalisation

ComposingCase composingCase(Language language, std::string_view rawComposing, bool hasCandidates) {
  const QString raw = QString::fromUtf8(rawComposing.data(), static_cast<qsizetype>(rawComposing.size()));
  if (language != Language::mnCyrl || !hasCandidates || raw.isEmpty() || !raw.front().isUpper()) {
    return ComposingCase::unchanged;
  }
  int letters = 0;
  bool allUpper = true;
  for (const char32_t c : raw.toUcs4()) {
    // Other characters are skipped, so "А-Б" still counts as all capitals.
    if (!QChar::isLetter(c)) continue;
    ++letters;
    allUpper = allUpper && QChar::isUpper(c);
  }
  // Two letters are needed for all caps: "А" alone is capitalised, "АБ" is all caps and "Аб" is
  // capitalised.
  return letters >= 2 && allUpper ? ComposingCase::allCaps : ComposingCase::capitalised;
}

std::string applyComposingCase(ComposingCase mode, std::string_view word) {
  const QString text = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
  switch (mode) {
    case ComposingCase::unchanged:
      return std::string(word);
    case ComposingCase::allCaps:
      return text.toUpper().toStdString();
    case ComposingCase::capitalised: {
      // front below requires a non-empty string.
      if (text.isEmpty()) return {};
      // A character outside the basic plane takes two UTF-16 units, which must be upper-cased
      // together and not split.
      const qsizetype firstLength = text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1;
      return (text.left(firstLength).toUpper() + text.mid(firstLength)).toStdString();
    }
  }
  return std::string(word);
}

std::shared_ptr<const LanguageRules> makeLanguageRules(Language language, bool ugAutoHamza,
                                                       int zhLayoutMode) {
  switch (language) {
    case Language::bo:
      return std::make_shared<BoRules>();
    case Language::mvf:
      return std::make_shared<MvfRules>();
    case Language::mnCyrl:
      return std::make_shared<MnCyrlRules>();
    case Language::ug:
      return std::make_shared<UgRules>(ugAutoHamza);
    case Language::kkArab:
      return std::make_shared<KkArabRules>();
    case Language::zh: {
      ZhRules& rules = ZhRules::shared();
      // The rules object is shared, so a new mode also changes what earlier holders of the Chinese
      // rules see.
      rules.layoutMode = zhLayoutMode;
      // The empty deleter keeps shared_ptr from deleting the static object.
      return std::shared_ptr<const LanguageRules>(&rules, [](const LanguageRules*) {});
    }
    case Language::latin:
      return std::make_shared<LatinRules>();
  }
  // Reached only when the value is none of the listed languages.
  return std::make_shared<LatinRules>();
}

}  // namespace tolv::core
