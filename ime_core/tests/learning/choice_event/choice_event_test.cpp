/*
 * Pins the number and spelling of the choice event errors, and the rules for which text counts as
 * valid and how text becomes word tokens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "learning/choice_event/choice_event_error.h"
#include "learning/choice_event/word_tokens.h"
#include "text/valid_text.h"

namespace ime::choice_event {
namespace {

TEST(ChoiceEventError, KeepsItsOrderAndNames) {
  // Listed in enumerator order, since the loop turns the index into the error: index 0 must be
  // InvalidPage and index 16 Overflow. Inserting an enumerator in the middle fails here.
  const std::vector<std::string> names = {
      "InvalidPage",         "InvalidSyllable", "WrongAuthority",   "WrongQuery",       "WrongContext",
      "InvalidRow",          "Unpublished",     "InvalidEdit",      "InvalidSelection", "InvalidUndo",
      "InvalidLock",         "InvalidTerminal", "HostTextMismatch", "StaleProspective", "AlreadyAccepted",
      "SequenceUnavailable", "Overflow"};
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(error_name(static_cast<ChoiceEventError>(i)), names[i]) << i;
  EXPECT_EQ(static_cast<int>(ChoiceEventError::kSequenceUnavailable), 15);
  EXPECT_EQ(static_cast<int>(ChoiceEventError::kOverflow), 16);
}

TEST(ChoiceEventText, ValidTextIsNonEmptyWithoutNul) {
  EXPECT_FALSE(valid_text(""));
  // The length is passed because a string built from the literal alone would end at the NUL and
  // test just "a".
  EXPECT_FALSE(valid_text(std::string("a\0b", 3)));
  EXPECT_FALSE(valid_text(std::string(1, '\0')));
  EXPECT_TRUE(valid_text(" "));
  EXPECT_TRUE(valid_text("你好"));
}

TEST(ChoiceEventText, WordTokensTrimButNeverSplit) {
  // The ideographic space U+3000 is trimmed like an ASCII blank, while a blank inside a word
  // stays.
  EXPECT_EQ(word_tokens("  你好\u3000"), std::vector<std::string>{"你好"});
  EXPECT_EQ(word_tokens("new york"), std::vector<std::string>{"new york"});
  EXPECT_TRUE(word_tokens(" \t\u3000").empty());
  EXPECT_TRUE(word_tokens("").empty());
}

}  // namespace
}  // namespace ime::choice_event
