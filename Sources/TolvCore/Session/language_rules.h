#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/language.h"

namespace tolv::core {

// The language-specific answers of the keystroke handling. Rule sets are pure
// except for `UgRules::autoHamzaEnabled` and the shared Chinese layout mode.
class LanguageRules {
 public:
  struct Punctuation {
    int deleteCount = 0;  // characters before the caret to delete
    std::string commit;
    bool operator==(const Punctuation&) const = default;
  };

  virtual ~LanguageRules() = default;

  virtual Language language() const = 0;
  // Whether a typed character extends the composition.
  virtual bool isWordChar(std::string_view text) const = 0;
  // Whether this character, typed with nothing composed, goes to the client at once.
  virtual bool directCommitWhenEmpty(std::string_view text) const;
  // The composition after typing a word character.
  virtual std::string transformAppend(std::string_view composing, std::string_view text) const;
  // Written after a committed word.
  virtual std::string commitSuffix() const = 0;
  // `textBefore` holds up to eight characters before the caret.
  virtual Punctuation punctuation(std::string_view textBefore, std::string_view punct) const;
  // Context tokens, oldest first, from the text before the caret.
  virtual std::vector<std::string> splitContext(std::string_view text) const = 0;
  virtual bool isSentenceEnd(std::string_view mark) const = 0;
  // The context token recorded for a committed text.
  virtual std::string tokenOf(std::string_view text) const;
  // Whether a token attaches to the token before it.
  virtual bool isAppendToken(std::string_view token) const;
  // Whether smart Space commits the highlighted candidate rather than the raw keys.
  virtual bool spaceSelectsCandidate() const;
  virtual std::string sentencePeriod() const;
  // The marked text shown for a composition.
  virtual std::string composingDisplay(std::string_view composing) const;
};

class LatinRules final : public LanguageRules {
 public:
  Language language() const override { return Language::latin; }
  bool isWordChar(std::string_view text) const override;
  std::string commitSuffix() const override { return " "; }
  std::vector<std::string> splitContext(std::string_view text) const override;
  bool isSentenceEnd(std::string_view mark) const override;
};

class BoRules final : public LanguageRules {
 public:
  static constexpr std::string_view tsheg = "་";
  static constexpr std::string_view nga = "ང";
  static constexpr std::string_view shad = "།";

  Language language() const override { return Language::bo; }
  bool isWordChar(std::string_view text) const override;
  bool directCommitWhenEmpty(std::string_view text) const override { return text == tsheg; }
  std::string commitSuffix() const override { return std::string(tsheg); }
  // A shad replaces the tsheg before it, except after nga where the tsheg stays.
  Punctuation punctuation(std::string_view textBefore, std::string_view punct) const override;
  std::vector<std::string> splitContext(std::string_view text) const override;
  bool isSentenceEnd(std::string_view mark) const override;
  std::string tokenOf(std::string_view text) const override;
  std::string sentencePeriod() const override { return std::string(shad); }
};

// Uyghur and Kazakh in Arabic script.
class ArabicScriptRules : public LanguageRules {
 public:
  bool isWordChar(std::string_view text) const override;
  std::string commitSuffix() const override { return " "; }
  std::vector<std::string> splitContext(std::string_view text) const override;
  bool isSentenceEnd(std::string_view mark) const override;
};

class UgRules final : public ArabicScriptRules {
 public:
  explicit UgRules(bool autoHamzaEnabled) : autoHamzaEnabled(autoHamzaEnabled) {}
  static bool isVowel(char32_t scalar);

  const bool autoHamzaEnabled;

  Language language() const override { return Language::ug; }
  // A vowel opening a word gets its hamza seat when auto-hamza is on.
  std::string transformAppend(std::string_view composing, std::string_view text) const override;
};

class KkArabRules final : public ArabicScriptRules {
 public:
  Language language() const override { return Language::kkArab; }
  // The precomposed front vowels of the layout spelled as the lexicon writes
  // them (ٴ first, the plain letters), which is also what a raw commit writes.
  std::string composingDisplay(std::string_view composing) const override;
};

class MnCyrlRules final : public LanguageRules {
 public:
  Language language() const override { return Language::mnCyrl; }
  bool isWordChar(std::string_view text) const override;
  std::string commitSuffix() const override { return " "; }
  std::vector<std::string> splitContext(std::string_view text) const override;
  bool isSentenceEnd(std::string_view mark) const override;
};

// Traditional Mongolian, typed as Latin key codes; suffixes join their word
// with U+202F.
class MvfRules final : public LanguageRules {
 public:
  static constexpr std::string_view nnbsp = "\u202F";

  Language language() const override { return Language::mvf; }
  bool isWordChar(std::string_view text) const override;
  std::string commitSuffix() const override { return {}; }
  std::vector<std::string> splitContext(std::string_view text) const override;
  bool isSentenceEnd(std::string_view mark) const override;
  std::string tokenOf(std::string_view text) const override;
  bool isAppendToken(std::string_view token) const override;
  bool spaceSelectsCandidate() const override { return true; }
  std::string sentencePeriod() const override { return "᠃"; }
  // The word the key codes spell (else each code's letter).
  std::string composingDisplay(std::string_view composing) const override;

  // Latin key code → Mongolian letter.
  static const std::map<char32_t, char32_t>& codeToMongol();
  // U+180B...U+180D and U+180F.
  static bool isVariationSelector(char32_t scalar);
  // White space and newlines other than U+202F.
  static bool isTokenWhitespace(char32_t scalar);
  // Whether a new word after this scalar, or after this text, needs a space.
  static bool needsGapBefore(char32_t scalar);
  static bool needsGapBefore(std::string_view text);

  // The forms of suffix group 1...9 in their stored order; empty otherwise.
  static std::vector<std::string> mvfSuffixGroup(int index);
  // "m", "f" or "n" by the last gendered vowel.
  static std::string mvfGender(std::string_view text);
  // "v" (vowel), "c" (consonant) or "a" (no Mongolian letter) by the last letter.
  static std::string mvfStemCodaClass(std::string_view text);
  // The forms of group `key`, best first for the word that ends `before`.
  static std::vector<std::string> mvfSuffixForms(int key, std::string_view before);
  // The group of a suffix text that starts with U+202F.
  static std::optional<int> mvfSuffixShortcut(std::string_view text);
};

class ZhRules final : public LanguageRules {
 public:
  static constexpr int layoutQwerty = 0;
  static constexpr int layoutT9 = 1;
  static constexpr int layoutDual = 2;

  // The one instance every Chinese session shares; main thread only.
  static ZhRules& shared();
  static bool isDualRep(char c);

  int layoutMode = layoutQwerty;

  Language language() const override { return Language::zh; }
  bool isWordChar(std::string_view text) const override;
  std::string commitSuffix() const override { return {}; }
  std::vector<std::string> splitContext(std::string_view text) const override;
  bool isSentenceEnd(std::string_view mark) const override;
  bool spaceSelectsCandidate() const override { return true; }
  std::string sentencePeriod() const override { return "。"; }

 private:
  ZhRules() = default;
};

// Which Chinese quotes are open before the caret.
struct ZhQuoteState {
  static constexpr std::string_view leftDouble = "“";
  static constexpr std::string_view rightDouble = "”";
  static constexpr std::string_view leftSingle = "‘";
  static constexpr std::string_view rightSingle = "’";

  bool doubleOpen = false;
  bool singleOpen = false;

  void reset() { *this = {}; }
  // Counts the quotes among the last 512 characters before the caret.
  void seed(std::string_view textBefore);
  // The curly quote to write for a typed quote mark, flipping its state; none
  // for any other mark.
  std::optional<std::string> next(std::string_view mark);
  bool operator==(const ZhQuoteState&) const = default;
};

// Chinese punctuation to its ASCII form.
const std::map<std::string, std::string>& zhPunctToASCII();
// What the ASCII marks of the Chinese layout's punctuation keys type with
// Chinese punctuation on; the slash and the quotes have rules of their own.
const std::map<std::string, std::string, std::less<>>& zhFullwidthPunct();

// The text after the last character of `separators`.
std::string lastSegment(std::string_view text, std::u32string_view separators);
// Pieces between separator characters, trimmed by `trims`, empty ones dropped.
std::vector<std::string> splitTokens(std::string_view text, std::u32string_view separators,
                                     bool (*trims)(char32_t));
bool isWhitespaceOrNewline(char32_t scalar);

// How Cyrillic Mongolian candidates follow the case of the typed keys.
enum class ComposingCase { unchanged, capitalised, allCaps };
// unchanged unless `language` is mnCyrl, there are candidates and the raw
// composition starts upper case; allCaps with two or more letters, all upper case.
ComposingCase composingCase(Language language, std::string_view rawComposing, bool hasCandidates);
// The candidate word in that case.
std::string applyComposingCase(ComposingCase mode, std::string_view word);

// The rule set a session uses for its language.
std::shared_ptr<const LanguageRules> makeLanguageRules(Language language, bool ugAutoHamza, int zhLayoutMode);

}  // namespace tolv::core
