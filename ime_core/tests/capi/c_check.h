/* The check of the C programs that test the C interface: a failed check is
 * printed with its place and counted, and the program goes on. */
#ifndef IME_CORE_TESTS_C_CHECK_H
#define IME_CORE_TESTS_C_CHECK_H

#include <stdio.h>

static int failures = 0;

#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)

#endif
