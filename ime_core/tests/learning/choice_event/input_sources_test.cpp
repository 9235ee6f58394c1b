/*
 * Checks what InputSources::lock does to the locks already held when a span of the keys is
 * replaced: whether they stay, move, are dropped, or are kept inside the new lock as displaced.
 */
#include "learning/choice_event/input_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ime::choice_event {
namespace {

// "start-end:typed", with the displaced locks in brackets.
std::string text_of(const std::vector<LockSource>& locks) {
  std::string text;
  for (const LockSource& lock : locks) {
    if (!text.empty()) text += ',';
    text += std::to_string(lock.start) + "-" + std::to_string(lock.end) + ":" + lock.typed;
    // Displaced locks can hold displaced locks of their own, so the text nests through recursion.
    if (!lock.displaced.empty()) text += "[" + text_of(lock.displaced) + "]";
  }
  return text;
}

struct LockCall {
  std::uint64_t start;
  const char* source;
  const char* replacement;
};

// Traced for the second case: ab at 4 becomes AB' and holds 4-7. Replacing xi at 0 by XI' adds one
// key before it, so it moves to 5-8.
TEST(InputSources, LockingASpanDisplacesDropsOrMovesTheOtherLocks) {
  const struct {
    const char* name;
    std::vector<LockCall> calls;
    const char* locks;
  } cases[] = {
      {"a lock before the span stays", {{0, "ab", "AB'"}, {5, "cd", "CD'"}}, "0-3:ab,5-8:cd"},
      {"a lock after the span moves with it", {{4, "ab", "AB'"}, {0, "xi", "XI'"}}, "0-3:xi,5-8:ab"},
      {"a lock partly overwritten is dropped", {{0, "xian", "XIAN'"}, {3, "N'ab", "NAB'"}}, "3-7:N'ab"},
      {"locks inside are displaced and typed through",
       {{0, "94", "xi'"}, {3, "26", "an'"}, {0, "xi'an'", "xian'"}},
       "0-5:9426[0-3:94,3-6:26]"},
      {"displaced locks move with their lock",
       {{2, "94", "xi'"}, {5, "26", "an'"}, {2, "xi'an'", "xian'"}, {0, "ab", "AB'"}},
       "0-3:ab,3-8:9426[3-6:94,6-9:26]"},
      {"a shorter replacement moves later locks back",
       {{6, "cd", "CD'"}, {0, "abcd", "X'"}},
       "0-2:abcd,4-7:cd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputSources sources;
    // The calls build on one another: start and source refer to the keys as the earlier calls left
    // them.
    for (const LockCall& call : c.calls) sources.lock(call.start, call.source, call.replacement);
    EXPECT_EQ(text_of(sources.locks), c.locks);
    // Goes up with each call, even one that drops an earlier lock.
    EXPECT_EQ(sources.counter, c.calls.size());
  }
}

}  // namespace
}  // namespace ime::choice_event
