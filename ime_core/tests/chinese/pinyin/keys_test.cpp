/*
 * Checks the letter-to-key maps of the t9 and dual layouts, then keys_of, which turns a whole
 * spelling into keys. The maps give a false result for a character without a key, and keys_of
 * writes a zero byte in its place to keep the length. canonical_input is tested apart, as it
 * rewrites typed text.
 */
#include "chinese/pinyin/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace ime::pinyin {
namespace {

// The letters printed on each digit of a phone keypad (ITU-T E.161).
TEST(PinyinKeys, T9DigitsFollowThePhoneKeypad) {
  const std::pair<char, std::string> keypad[] = {{'2', "abc"}, {'3', "def"},  {'4', "ghi"}, {'5', "jkl"},
                                                 {'6', "mno"}, {'7', "pqrs"}, {'8', "tuv"}, {'9', "wxyz"}};
  int letters = 0;
  for (const auto& [digit, printed] : keypad) {
    for (char letter : printed) {
      EXPECT_EQ(t9_digit(letter), digit) << letter;
      ++letters;
    }
  }
  // Guards the table above: a letter forgotten there would lower the count.
  EXPECT_EQ(letters, 26);
  for (char other : {'A', 'Z', '0', '1', '2', '\'', ' ', '\0', '\x80'})
    EXPECT_FALSE(t9_digit(other)) << int(other);
}

TEST(PinyinKeys, DualKeysMapEachLetterToTheFirstLetterOfItsKey) {
  const std::string pairs[] = {"qw", "er", "ty", "ui", "op", "as", "df",
                               "gh", "jk", "l",  "zx", "cv", "bn", "m"};
  int letters = 0;
  for (const auto& key : pairs) {
    for (char letter : key) {
      EXPECT_EQ(dual_rep(letter), key[0]) << letter;
      ++letters;
    }
  }
  EXPECT_EQ(letters, 26);
  for (char other : {'A', '9', '\''}) EXPECT_FALSE(dual_rep(other));
}

TEST(PinyinKeys, KeyFormsKeepTheSpellingLength) {
  struct Case {
    const char* name;
    std::string spelling;
    std::uint32_t layout;
    std::string keys;
  };
  // On t9 zhuang goes z 9, h 4, u 8, a 2, n 6, g 4. The strings with zero bytes pass an explicit
  // length, since building them from the literal alone would stop at the first zero.
  const Case cases[] = {
      {"full", "zhuang", kLayoutFull, "zhuang"},
      {"t9", "zhuang", kLayoutT9, "948264"},
      {"dual", "zhuang", kLayoutDual, "zguabg"},
      {"unknown layout reads as full", "zhuang", 7, "zhuang"},
      {"t9 non-letter is a zero byte", "a'B", kLayoutT9, std::string("2\0\0", 3)},
      {"dual non-letter is a zero byte", "a1", kLayoutDual, std::string("a\0", 2)},
      {"empty", "", kLayoutT9, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keys_of(c.spelling, c.layout), c.keys);
  }
}

TEST(PinyinKeys, CanonicalInputRewritesVAfterJqxyOnly) {
  // In jvv the first v turns into u and the second stays, because it does not follow j, q, x or y.
  // An upper-case V is left alone.
  const std::pair<std::string, std::string> cases[] = {
      {"nvjv", "nvju"}, {"jvv", "juv"}, {"qvxvyv", "quxuyu"}, {"lv", "lv"},
      {"v", "v"},       {"", ""},       {"jV", "jV"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(canonical_input(input), expected) << input;
}

}  // namespace
}  // namespace ime::pinyin
