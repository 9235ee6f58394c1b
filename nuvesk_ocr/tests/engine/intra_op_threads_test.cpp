/*
 * Checks the thread count IntraOpThreads gives for a table of asked threads, cores and loads.
 */
#include "engine/intra_op_threads.h"

#include <gtest/gtest.h>

namespace nuvesk::ocr {
namespace {

TEST(IntraOpThreads, UsesMoreThanOneThreadOnlyOnFreeCores) {
  struct Case {
    const char* name;
    int asked;
    int cores;
    double load;
    int threads;
  };
  // Above one asked, half the cores and the cores left by the load are caps: 16 - 13.0 leaves 3,
  // while a load of 17.5 on 8 still gives 1.
  const Case cases[] = {
      {"one asked", 1, 8, 0.0, 1},
      {"the runtime's choice", 0, 8, 0.0, 0},
      {"an idle machine", 2, 8, 0.5, 2},
      {"a busy machine", 2, 8, 7.2, 1},
      {"an overloaded machine", 2, 8, 17.5, 1},
      {"two cores", 2, 2, 0.0, 1},
      {"at most half the cores", 8, 8, 0.0, 4},
      {"as many as are free", 4, 16, 13.0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IntraOpThreads(c.asked, c.cores, c.load), c.threads);
  }
}

}  // namespace
}  // namespace nuvesk::ocr
