/*
 * Checks that a list of strings reaches a callback as an array of C strings with its count, and
 * that the callback's result or exception comes back to the caller.
 */
#include "TolvCore/Engine/native_strings.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

using namespace std::string_literals;

// What a C function would read from the array.
std::vector<std::string> readBack(const char* const* array, std::uint64_t count) {
  std::vector<std::string> texts;
  // Reads exactly count entries and relies on no null at the end of the array; each copy stops at
  // the text's first NUL.
  for (std::uint64_t index = 0; index < count; ++index) texts.emplace_back(array[index]);
  return texts;
}

TEST(WithNativeStrings, AnEmptyListPassesAValidArrayOfNoTexts) {
  const int answer = withNativeStrings({}, [](const char* const* array, std::uint64_t count) {
    EXPECT_NE(array, nullptr);
    EXPECT_EQ(count, 0u);
    return 42;
  });
  EXPECT_EQ(answer, 42);
}

TEST(WithNativeStrings, PassesEveryTextInOrderAndEndsATextAtItsFirstNul) {
  // The s suffix keeps all three characters of "a\0b"; a plain literal would already end at a. The
  // last text is one four-byte UTF-8 character.
  const std::vector<std::string> texts{"中国", "", "a\0b"s, "\xF0\x9F\x98\x80"};
  const auto passed = withNativeStrings(texts, readBack);
  EXPECT_EQ(passed, (std::vector<std::string>{"中国", "", "a", "\xF0\x9F\x98\x80"}));
}

TEST(WithNativeStrings, AFailingBodyReachesTheCaller) {
  // The copies are freed on the way out; the sanitizer build checks that.
  const std::vector<std::string> texts{"word"};
  EXPECT_THROW(withNativeStrings(texts,
                                 [](const char* const* array, std::uint64_t) -> int {
                                   if (std::strcmp(array[0], "word") == 0) throw std::runtime_error("body failed");
                                   return 0;
                                 }),
               std::runtime_error);
}

}  // namespace
}  // namespace tolv::core
