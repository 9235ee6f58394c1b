/*
 * The per-language typing rules are checked here: which characters belong to a word, how context
 * before the caret is cut into tokens, what punctuation does to the text before it, and what
 * follows a commit. Most tests get their rules from makeLanguageRules and run a table over several
 * languages, so that one input can be seen to differ between them. The Chinese rules are one
 * shared object whose layout mode outlives a test, so tests that change the mode put it back at
 * the end. The remaining tests cover quote pairing, punctuation mapping and letter case.
 */
#include "TolvCore/Session/language_rules.h"

#include <memory>

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

using Tokens = std::vector<std::string>;

// Creates the rules through the same factory as the tables, so a language added to the enum is
// covered without a change here.
std::vector<std::shared_ptr<const LanguageRules>> everyRuleSet() {
  std::vector<std::shared_ptr<const LanguageRules>> rules;
  for (const Language language : allCases<Language>()) rules.push_back(makeLanguageRules(language, true, 0));
  return rules;
}

TEST(LanguageRules, EachLanguageGetsItsRuleSet) {
  for (const Language language : allCases<Language>()) {
    EXPECT_EQ(makeLanguageRules(language, false, 0)->language(), language);
  }
  // The returned rules are dropped on purpose: the call is made for its effect on the shared
  // Chinese object, which the next line reads.
  makeLanguageRules(Language::zh, false, ZhRules::layoutT9);
  EXPECT_EQ(ZhRules::shared().layoutMode, ZhRules::layoutT9);
  // Later tests in the same process use the same object and would otherwise start in T9 mode.
  makeLanguageRules(Language::zh, false, ZhRules::layoutQwerty);
}

TEST(LanguageRules, DecideWordCharacters) {
  struct Case {
    Language language;
    const char* text;
    bool word;
  };
  // The argument must be exactly one character, so "ab" is refused although both letters would
  // pass alone. The invisible U+200C counts as part of a Uyghur word, since it shapes the letters
  // around it and a word must not break there.
  const Case cases[] = {
      {Language::latin, "a", true},    {Language::latin, "'", true},     {Language::latin, "-", true},
      {Language::latin, "1", false},   {Language::latin, "é", false},    {Language::latin, "ab", false},
      {Language::bo, "་", true},      {Language::bo, "ཀ", true},       {Language::bo, "༡", true},
      {Language::bo, "།", false},     {Language::bo, "a", false},       {Language::ug, "ا", true},
      {Language::ug, "،", false},     {Language::ug, "؟", false},       {Language::ug, "-", true},
      {Language::ug, "\u200C", true}, {Language::kkArab, "\u0750", true}, {Language::kkArab, "a", false},
      {Language::mnCyrl, "ө", true},  {Language::mnCyrl, "-", true},    {Language::mnCyrl, "a", true},
      {Language::mnCyrl, "1", false}, {Language::mnCyrl, "ᠠ", false},   {Language::mvf, "a", true},
      {Language::mvf, "Q", true},     {Language::mvf, "1", false},      {Language::mvf, "ᠠ", false},
      {Language::zh, "a", true},      {Language::zh, "A", false},       {Language::zh, "'", true},
      {Language::zh, "2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(languageCode(c.language)) + " " + c.text);
    EXPECT_EQ(makeLanguageRules(c.language, false, 0)->isWordChar(c.text), c.word);
  }
  // Empty text is no word character in any language, so callers may pass it without a check of
  // their own.
  for (const auto& rules : everyRuleSet()) EXPECT_FALSE(rules->isWordChar("")) << languageCode(rules->language());
}

TEST(LanguageRules, ChineseWordCharactersFollowTheLayoutMode) {
  ZhRules& rules = ZhRules::shared();
  // In T9 mode the digits 2 to 9 stand for letters. "1" is outside that range, and letters
  // themselves no longer count.
  rules.layoutMode = ZhRules::layoutT9;
  EXPECT_TRUE(rules.isWordChar("2"));
  EXPECT_TRUE(rules.isWordChar("9"));
  EXPECT_FALSE(rules.isWordChar("1"));
  EXPECT_FALSE(rules.isWordChar("a"));
  // In dual mode only some letters count: "q" does and "w" does not, while the apostrophe still
  // belongs to the word.
  rules.layoutMode = ZhRules::layoutDual;
  EXPECT_TRUE(rules.isWordChar("q"));
  EXPECT_FALSE(rules.isWordChar("w"));
  EXPECT_TRUE(rules.isWordChar("'"));
  rules.layoutMode = ZhRules::layoutQwerty;
}

// The hamza carrier is added only if nothing has been composed yet and the new letter is a vowel.
// After "ب" the same vowel is appended as it is, and a consonant at the start stays alone.
TEST(LanguageRules, UyghurAutoHamzaOpensWordsWithAVowel) {
  const UgRules on(true);
  const UgRules off(false);
  EXPECT_EQ(on.transformAppend("", "ا"), "ئا");
  EXPECT_EQ(on.transformAppend("ب", "ا"), "با");
  EXPECT_EQ(on.transformAppend("", "ب"), "ب");
  EXPECT_EQ(off.transformAppend("", "ا"), "ا");
}

// The result gives the number of characters to remove before the caret and the text to insert. For
// "ཀ་" it is 1, the tsheg, counted as one character although it takes three bytes in UTF-8. After
// ང the tsheg stays, and a tsheg with no syllable before it is not removed. Other marks such as
// "༔" remove nothing.
TEST(LanguageRules, TibetanShadReplacesTheTshegExceptAfterNga) {
  const BoRules rules;
  using P = LanguageRules::Punctuation;
  EXPECT_EQ(rules.punctuation("ཀ་", "།"), (P{1, "།"}));
  EXPECT_EQ(rules.punctuation("ང་", "།"), (P{0, "།"}));
  EXPECT_EQ(rules.punctuation("་", "།"), (P{0, "།"}));
  EXPECT_EQ(rules.punctuation("ཀ", "།"), (P{0, "།"}));
  EXPECT_EQ(rules.punctuation("ཀ་", "༔"), (P{0, "༔"}));
  // With nothing composed, a tsheg goes straight to the host in Tibetan; the Latin rules have no
  // such case.
  EXPECT_TRUE(rules.directCommitWhenEmpty("་"));
  EXPECT_FALSE(LatinRules().directCommitWhenEmpty("་"));
}

TEST(LanguageRules, SplitContextIntoTokens) {
  struct Case {
    const char* name;
    Language language;
    std::string text;
    Tokens expected;
  };
  // At most the last four tokens are kept. In "one two, three. four five six" Latin reads back
  // across the full stop and gives four words, while Cyrillic stops there and gives three. Tibetan
  // returns the last segment as one token with the outer tshegs trimmed. In Mongolian U+202F
  // begins a new token and stays at its front, so a suffix counts as one of the four; "᠃" ends the
  // context, while "᠂" only separates words.
  const Case cases[] = {
      {"latin crosses sentence marks", Language::latin, "one two, three. four five six",
       {"three", "four", "five", "six"}},
      {"cyrillic stops at the sentence", Language::mnCyrl, "one two, three. four five six", {"four", "five", "six"}},
      {"cyrillic guillemets", Language::mnCyrl, "«сайн» байна", {"сайн", "байна"}},
      {"arabic sentence", Language::ug, "a b؟ c، d e f g", {"d", "e", "f", "g"}},
      {"tibetan last segment", Language::bo, "ཀ་ཁ། ་ག་ང་", {"ག་ང"}},
      {"tibetan empty", Language::bo, "ཀ།", {}},
      {"chinese whole text", Language::zh, "你好", {"你好"}},
      {"chinese empty", Language::zh, "", {}},
      {"mongolian suffix token", Language::mvf, "ᠮᠣᠩᠭᠣᠯ\u202Fᠤᠨ", {"ᠮᠣᠩᠭᠣᠯ", "\u202Fᠤᠨ"}},
      {"mongolian keeps four", Language::mvf, "ᠠ ᠡ ᠢ\u202Fᠤ\u202Fᠦ ᠣ", {"ᠢ", "\u202Fᠤ", "\u202Fᠦ", "ᠣ"}},
      {"mongolian sentence", Language::mvf, "ᠠ᠃ᠡ᠂ᠢ", {"ᠡ", "ᠢ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(makeLanguageRules(c.language, false, 0)->splitContext(c.text), c.expected);
  }
}

TEST(LanguageRules, MongolianSuffixTokensAttach) {
  const MvfRules rules;
  const Tokens tokens = rules.splitContext("ᠮᠣᠩᠭᠣᠯ\u202Fᠤᠨ");
  // The two tokens are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_FALSE(rules.isAppendToken(tokens[0]));
  EXPECT_TRUE(rules.isAppendToken(tokens[1]));
  // Spaces and line breaks are trimmed but U+202F is kept, because it is what marks the token as a
  // suffix. Latin trims a no-break space as well, and Tibetan also the tshegs at both ends.
  EXPECT_EQ(rules.tokenOf(" \u202Fᠤᠨ\n"), "\u202Fᠤᠨ");
  EXPECT_EQ(LatinRules().tokenOf(" \u00A0word\n"), "word");
  EXPECT_EQ(BoRules().tokenOf(" ་ཀ་\n"), "ཀ");
}

TEST(LanguageRules, AnswerTheSmallQuestions) {
  struct Case {
    Language language;
    const char* suffix;
    const char* period;
    bool spaceSelects;
    std::vector<const char*> sentenceEnds;
    std::vector<const char*> notSentenceEnds;
  };
  // Where space selects a candidate, the commit suffix is empty, as in Mongolian and Chinese: the
  // key is already used for choosing. The Arabic-script languages do not take the ASCII "?" as a
  // sentence end, and Mongolian does not take the ASCII full stop.
  const Case cases[] = {
      {Language::latin, " ", ".", false, {".", "!", "?"}, {"…", "。"}},
      {Language::mnCyrl, " ", ".", false, {".", "…"}, {"。"}},
      {Language::ug, " ", ".", false, {"؟", "؛", "。", "…"}, {"?"}},
      {Language::kkArab, " ", ".", false, {"!"}, {"?"}},
      {Language::mvf, "", "᠃", true, {"᠃", "᠅", "!", "?", "。"}, {"."}},
      {Language::zh, "", "。", true, {"。", "！", "？", "；", "…", ".", "!", "?"}, {"，"}},
      {Language::bo, "་", "།", false, {"།", "༎", "༔", "༈"}, {"."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(languageCode(c.language)));
    const auto rules = makeLanguageRules(c.language, false, 0);
    EXPECT_EQ(rules->commitSuffix(), c.suffix);
    EXPECT_EQ(rules->sentencePeriod(), c.period);
    EXPECT_EQ(rules->spaceSelectsCandidate(), c.spaceSelects);
    for (const char* mark : c.sentenceEnds) EXPECT_TRUE(rules->isSentenceEnd(mark)) << mark;
    for (const char* mark : c.notSentenceEnds) EXPECT_FALSE(rules->isSentenceEnd(mark)) << mark;
  }
}

TEST(LanguageRules, MongolianShowsKeyCodesAsLetters) {
  const MvfRules rules;
  EXPECT_EQ(rules.composingDisplay(""), "");
  // Keys are mapped one by one and case matters: "Q" has a letter of its own, while "G" has none
  // and is shown as typed, just like the "1" below.
  EXPECT_EQ(rules.composingDisplay("mongGQl"), "ᠮᠥᠨᠭGᡂᠯ");
  EXPECT_EQ(rules.composingDisplay("a1"), "ᠠ1");
  EXPECT_EQ(MvfRules::codeToMongol().size(), 33u);
  EXPECT_EQ(LatinRules().composingDisplay("abc"), "abc");
}

TEST(LanguageRules, MongolianGapDependsOnTheLastLetter) {
  EXPECT_TRUE(MvfRules::needsGapBefore("ᠠ"));
  // A variation selector at the end is skipped and the letter before it decides. Alone, as further
  // down, it has no letter to belong to and asks for no gap.
  EXPECT_TRUE(MvfRules::needsGapBefore("ᠠ\u180B"));
  EXPECT_FALSE(MvfRules::needsGapBefore("ᠠ\u180E"));
  EXPECT_FALSE(MvfRules::needsGapBefore("ᠠ "));
  EXPECT_FALSE(MvfRules::needsGapBefore("a"));
  EXPECT_FALSE(MvfRules::needsGapBefore("\u180B"));
  EXPECT_FALSE(MvfRules::needsGapBefore(""));
  // The overload for a single code point also says yes to U+1803, the Mongolian full stop, so the
  // gap is not limited to letters.
  EXPECT_TRUE(MvfRules::needsGapBefore(char32_t{0x1803}));
}

TEST(ZhQuoteState, SeedsFromTheTextAndAlternates) {
  ZhQuoteState state;
  // The opening quote in the text has no partner, so the next double quote has to close it.
  state.seed("他说“你好");
  EXPECT_TRUE(state.doubleOpen);
  EXPECT_FALSE(state.singleOpen);
  // Each call also flips the state: the double quote closes here and opens again on the next line.
  // Single quotes alternate on their own, and a mark that is no quote gives no answer.
  EXPECT_EQ(state.next("\""), "”");
  EXPECT_EQ(state.next("“"), "“");
  EXPECT_EQ(state.next("'"), "‘");
  EXPECT_EQ(state.next("’"), "’");
  EXPECT_FALSE(state.next("，").has_value());
  state.seed("”“”");
  // The last double quote in the text is a closing one, so nothing is left open.
  EXPECT_FALSE(state.doubleOpen);
  // Only the last 512 characters count.
  state.seed("“" + std::string(512, 'x'));
  // The quote is the 513th character from the end, just outside the range that is read.
  EXPECT_FALSE(state.doubleOpen);
  state.seed("");
  // Seeding replaces the old state completely, so empty text also resets the single quote.
  EXPECT_EQ(state, ZhQuoteState{});
}

TEST(ZhPunctToASCII, MapsEighteenMarks) {
  EXPECT_EQ(zhPunctToASCII().size(), 18u);
  // The key is the doubled ellipsis, so a lookup has to offer both characters together.
  EXPECT_EQ(zhPunctToASCII().at("……"), "...");
  EXPECT_EQ(zhPunctToASCII().at("“"), "\"");
}

TEST(ComposingCase, FollowsTheTypedCapitals) {
  EXPECT_EQ(composingCase(Language::mnCyrl, "Сайн", true), ComposingCase::capitalised);
  EXPECT_EQ(composingCase(Language::mnCyrl, "СА", true), ComposingCase::allCaps);
  // One capital could mean either style; it is read as a capitalised word, so that the candidate
  // does not turn into full capitals.
  EXPECT_EQ(composingCase(Language::mnCyrl, "С", true), ComposingCase::capitalised);
  EXPECT_EQ(composingCase(Language::mnCyrl, "сайн", true), ComposingCase::unchanged);
  // The last argument switches the feature off, and Latin input is left unchanged even when it is
  // on.
  EXPECT_EQ(composingCase(Language::mnCyrl, "Сайн", false), ComposingCase::unchanged);
  EXPECT_EQ(composingCase(Language::latin, "Hello", true), ComposingCase::unchanged);
  // Only the first letter of the whole text is raised, not the first of each word.
  EXPECT_EQ(applyComposingCase(ComposingCase::capitalised, "сайн байна"), "Сайн байна");
  EXPECT_EQ(applyComposingCase(ComposingCase::allCaps, "сайн"), "САЙН");
  EXPECT_EQ(applyComposingCase(ComposingCase::capitalised, ""), "");
}

}  // namespace
}  // namespace tolv::core
