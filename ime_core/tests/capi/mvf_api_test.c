/* The Mongolian conversion functions used from plain C: every returned text
 * is freed, NULL and invalid UTF-8 read as empty, and no call records an
 * error. Run under the sanitizer build, leaks and overruns fail the test. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "ime_core.h"

/* Checks a returned text against the expected bytes and frees it. */
static void expect_text(char* got, const char* expected, const char* what) {
  if (got == NULL) {
    fprintf(stderr, "%s: got NULL\n", what);
    ++failures;
    return;
  }
  if (strcmp(got, expected) != 0) {
    fprintf(stderr, "%s: unexpected text\n", what);
    ++failures;
  }
  ime_free_string(got);
}

int main(void) {
  /* NA A RA NNBSP U NA in Unicode and in Menksoft codes. */
  const char* unicode = "\xE1\xA0\xA8\xE1\xA0\xA0\xE1\xA0\xB7\xE2\x80\xAF\xE1\xA0\xA4\xE1\xA0\xA8";
  const char* menksoft = "\xEE\x8A\xB1\xEE\x89\xAC\xEE\x8C\xA5\xEE\x89\xA3\xEE\x8A\x92\xEE\x8A\xB5";
  /* S A I N and its GB 2010 form with YA FVS1 before the I. */
  const char* sain = "\xE1\xA0\xB0\xE1\xA0\xA0\xE1\xA0\xA2\xE1\xA0\xA8";
  const char* sain_gb = "\xE1\xA0\xB0\xE1\xA0\xA0\xE1\xA0\xB6\xE1\xA0\x8B\xE1\xA0\xA2\xE1\xA0\xA8";
  const char* invalid = "\xE1\xA0";
  char table[64];

  CHECK(ime_mvf_detect(unicode) == 1);
  CHECK(ime_mvf_detect(menksoft) == 2);
  CHECK(ime_mvf_detect("\xE1\xA0\xA0\xEE\x88\xB4") == 3); /* U+1820 U+E234 */
  CHECK(ime_mvf_detect("\xE1\xA2\xB0") == 0);             /* U+18B0 */
  CHECK(ime_mvf_detect("\xEE\x8D\x8F") == 2);             /* U+E34F */
  CHECK(ime_mvf_detect("\xEE\x8D\x90") == 0);             /* U+E350 */
  CHECK(ime_mvf_detect("") == 0);
  CHECK(ime_mvf_detect("ascii") == 0);
  CHECK(ime_mvf_detect(invalid) == 0);
  CHECK(ime_mvf_detect(NULL) == 0);

  expect_text(ime_mvf_from_unicode(unicode), menksoft, "from_unicode");
  expect_text(ime_mvf_to_unicode(menksoft), unicode, "to_unicode");
  expect_text(ime_mvf_from_unicode(NULL), "", "from_unicode(NULL)");
  expect_text(ime_mvf_to_unicode(invalid), "", "to_unicode(invalid)");
  expect_text(ime_mvf_to_android(NULL), "", "to_android(NULL)");

  /* Before any table: GB 2010 is the identity. */
  expect_text(ime_mvf_to_gb2010(sain), sain, "to_gb2010 before load");
  CHECK(ime_mvf_gb2010_load("") == 0);
  CHECK(ime_mvf_gb2010_load(NULL) == 0);
  expect_text(ime_mvf_to_gb2010(sain), sain, "to_gb2010 with an empty table");
  snprintf(table, sizeof table, "w\tzzz\tyyy\n");
  CHECK(ime_mvf_gb2010_load(table) == 1);
  expect_text(ime_mvf_to_gb2010(sain), sain_gb, "to_gb2010 with rules");
  expect_text(ime_mvf_to_gb2010(invalid), "", "to_gb2010(invalid)");

  /* Latin keys read as the word they spell: M O ANG GA O LA. */
  expect_text(ime_mvf_from_latin("monggol"),
              "\xE1\xA0\xAE\xE1\xA0\xA3\xE1\xA0\xA9\xE1\xA0\xAD\xE1\xA0\xA3\xE1\xA0\xAF", "from_latin");
  expect_text(ime_mvf_from_latin("Mongol"), "", "from_latin with a capital");
  expect_text(ime_mvf_from_latin("mon gol"), "", "from_latin with a space");
  expect_text(ime_mvf_from_latin(""), "", "from_latin of nothing");
  expect_text(ime_mvf_from_latin(NULL), "", "from_latin(NULL)");
  expect_text(ime_mvf_from_latin(invalid), "", "from_latin(invalid)");
  CHECK(ime_mvf_codes_begin_with(sain, "sayi") == 1);
  CHECK(ime_mvf_codes_begin_with(sain, "sainx") == 0);
  CHECK(ime_mvf_codes_begin_with(sain, "") == 0);
  CHECK(ime_mvf_codes_begin_with(NULL, "sain") == 0);
  CHECK(ime_mvf_codes_begin_with(sain, NULL) == 0);

  CHECK(ime_last_error() == NULL);
  ime_free_string(NULL);

  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
