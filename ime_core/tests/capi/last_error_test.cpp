/*
 * Checks the error slot behind ime_last_error by writing it through set_error and clear_error. The
 * slot belongs to a thread, so these tests run in a fresh thread and start with an empty one.
 */
#include "capi/last_error.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ime_core.h"

namespace ime::capi {
namespace {

TEST(LastError, IsPerThreadAndNullUntilSet) {
  std::thread([] {
    EXPECT_EQ(ime_last_error(), nullptr);
    set_error("first");
    set_error("second");
    EXPECT_STREQ(ime_last_error(), "second");
  }).join();
  std::thread([] { EXPECT_EQ(ime_last_error(), nullptr) << "another thread's failure leaked"; }).join();
}

TEST(LastError, StoresNulAsReplacementCharacter) {
  std::thread([] {
    using namespace std::string_literals;
    // The s suffix keeps the length; a plain literal would end at the NUL.
    set_error("bad\0name"s);
    ASSERT_NE(ime_last_error(), nullptr);
    EXPECT_EQ(std::string(ime_last_error()), "bad\xEF\xBF\xBDname");
  }).join();
}

TEST(LastError, ClearEmptiesTheSlot) {
  std::thread([] {
    set_error("x");
    clear_error();
    EXPECT_EQ(ime_last_error(), nullptr);
  }).join();
}

TEST(FreeString, AcceptsNull) { ime_free_string(nullptr); }

}  // namespace
}  // namespace ime::capi
