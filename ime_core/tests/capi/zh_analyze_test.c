/* The Chinese analysis as a plain C host calls it, on the Chinese folder
 * built from real data; every returned text is freed, so the sanitizer build
 * catches a leak, an overrun or a double free.
 *
 * Usage: zh_analyze_test LEXICON, the zh.imlx of the built Chinese folder. */

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "c_check.h"
#include "c_json_text.h"
#include "ime_core.h"

#define ZHONGGUOREN "\xE4\xB8\xAD\xE5\x9B\xBD\xE4\xBA\xBA" /* 中国人 */
#define NIHAO "\xE4\xBD\xA0\xE5\xA5\xBD"                   /* 你好 */

enum { kFlagTraditional = 1, kFlagCharacters = 2 };

static void free_analysis(ImeZhAnalysis* analysis) {
  ime_free_string(analysis->candidates_json);
  ime_free_string(analysis->syllables_json);
  ime_free_string(analysis->composition_json);
}

static ImeZhAnalysis analyze(ImeEngine* engine, const char* keys, uint32_t layout, uint32_t flags,
                             uint32_t count, uint32_t syllables) {
  ImeZhAnalysis analysis = ime_zh_analyze(engine, keys, layout, 0, flags, "", count, syllables, NULL);
  if (analysis.status != 0) {
    const char* message = ime_last_error();
    fprintf(stderr, "analysis of \"%s\": status %u: %s\n", keys, analysis.status,
            message ? message : "(none)");
    ++failures;
  }
  return analysis;
}

/* The i-th row object, from its "{" to its "}", copied into `row`. */
static int row_text(const char* rows, int index, char* row, size_t size) {
  const char* at = rows;
  for (int i = 0; i <= index; ++i) {
    at = strstr(at, "{\"w\":");
    if (at == NULL) return 0;
    if (i < index) ++at;
  }
  const char* end = strchr(at, '}');
  size_t length = (size_t)(end - at + 1);
  if (length >= size) length = size - 1;
  memcpy(row, at, length);
  row[length] = '\0';
  return 1;
}

/* The lead of "zhongguoren" is 中国人 over all keys, its syllables shown as
 * three syllable spans; more rows wait than the nine asked for. */
static void lead_and_spans(ImeEngine* engine) {
  ImeZhAnalysis page = analyze(engine, "zhongguoren", 0, 0, 9, 0);
  if (page.status != 0) return;
  char row[512];
  CHECK(row_text(page.candidates_json, 0, row, sizeof row));
  CHECK(strncmp(row, "{\"w\":\"" ZHONGGUOREN "\",\"s\":", 20) == 0);
  CHECK(strstr(row, ",\"n\":11,\"p\":\"zhong'guo'ren\"") != NULL);
  CHECK(strstr(row, "\"source\":\"native\"}") != NULL);
  CHECK(count_of(page.candidates_json, "{\"w\":") == 9);
  CHECK(page.has_more == 1);
  CHECK(strcmp(page.syllables_json, "[]") == 0);
  CHECK(strcmp(page.composition_json,
               "{\"keys\":\"zhongguoren\",\"spans\":["
               "{\"start\":0,\"end\":5,\"kind\":\"syllable\",\"text\":\"zhong\"},"
               "{\"start\":5,\"end\":8,\"kind\":\"syllable\",\"text\":\"guo\"},"
               "{\"start\":8,\"end\":11,\"kind\":\"syllable\",\"text\":\"ren\"}]}") == 0);
  free_analysis(&page);
}

/* A longer page begins with the shorter one: asking for more rows continues
 * where the last page ended. */
static void pages_continue(ImeEngine* engine) {
  const char* inputs[] = {"zhongguoren", "nihao", "xian", "wojintianhenmang"};
  for (size_t i = 0; i < sizeof inputs / sizeof inputs[0]; ++i) {
    ImeZhAnalysis first = analyze(engine, inputs[i], 0, 0, 9, 0);
    ImeZhAnalysis longer = analyze(engine, inputs[i], 0, 0, 18, 0);
    if (first.status == 0 && longer.status == 0) {
      const size_t shown = strlen(first.candidates_json) - 1; /* without the closing "]" */
      if (strncmp(first.candidates_json, longer.candidates_json, shown) != 0 ||
          longer.candidates_json[shown] != ',') {
        fprintf(stderr, "%s: the page of 18 does not begin with the page of 9:\n%s\n%s\n", inputs[i],
                first.candidates_json, longer.candidates_json);
        ++failures;
      }
      CHECK(strcmp(first.composition_json, longer.composition_json) == 0);
    }
    free_analysis(&first);
    free_analysis(&longer);
  }
}

/* One row asked: exactly one row, and has_more since others exist. */
static void one_row(ImeEngine* engine) {
  ImeZhAnalysis page = analyze(engine, "zhongguoren", 0, 0, 1, 0);
  if (page.status != 0) return;
  CHECK(count_of(page.candidates_json, "{\"w\":") == 1);
  CHECK(page.has_more == 1);
  free_analysis(&page);
}

/* No keys: the composition of the empty keys and no rows. */
static void empty_keys(ImeEngine* engine) {
  const char* keys[] = {"", NULL, "\xFF"};
  for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
    ImeZhAnalysis page = analyze(engine, keys[i], 0, 0, 9, 5);
    if (page.status != 0) continue;
    CHECK(strcmp(page.candidates_json, "[]") == 0);
    CHECK(strcmp(page.syllables_json, "[]") == 0);
    CHECK(strcmp(page.composition_json, "{\"keys\":\"\",\"spans\":[]}") == 0);
    CHECK(page.has_more == 0);
    free_analysis(&page);
  }
}

/* A full-keyboard page that has room ends with the keys as its raw row;
 * keypad input never gets one, and the keypad's first ambiguous key offers its
 * syllables from the start of the keys. */
static void raw_row_and_syllables(ImeEngine* engine) {
  ImeZhAnalysis letters = analyze(engine, "nihao", 0, 0, 400, 0);
  if (letters.status == 0) {
    CHECK(count_of(letters.candidates_json, "\"source\":\"raw\"") == 1);
    CHECK(strstr(letters.candidates_json,
                 "{\"w\":\"nihao\",\"s\":0.000000000000,\"n\":5,\"source\":\"raw\"}]") != NULL);
    free_analysis(&letters);
  }
  ImeZhAnalysis keypad = analyze(engine, "94664", 1, 0, 400, 6);
  if (keypad.status == 0) {
    CHECK(count_of(keypad.candidates_json, "\"source\":\"raw\"") == 0);
    CHECK(strncmp(keypad.syllables_json, "[{\"w\":", 6) == 0);
    CHECK(strstr(keypad.syllables_json, "\"start\":0,") != NULL);
    free_analysis(&keypad);
  }
}

/* Characters only: single characters, the best scoring exactly 1, no raw
 * row. */
static void characters_only(ImeEngine* engine) {
  ImeZhAnalysis page = analyze(engine, "zhong", 0, kFlagCharacters, 50, 0);
  if (page.status != 0) return;
  CHECK(strncmp(page.candidates_json, "[{\"w\":\"\xE4\xB8\xAD\",\"s\":1.000000000000,", 27) == 0); /* 中 */
  CHECK(count_of(page.candidates_json, "\"source\":\"raw\"") == 0);
  char word[256];
  for (int i = 0; row_word(page.candidates_json, i, word, sizeof word); ++i) {
    /* one character of three UTF-8 bytes */
    if (strlen(word) != 3) {
      fprintf(stderr, "characters only: row %d is \"%s\"\n", i, word);
      ++failures;
    }
  }
  free_analysis(&page);
}

/* A tail no word covers: the rows are those of the covered prefix, while the
 * composition still spans every key. */
static void uncovered_tail(ImeEngine* engine) {
  ImeZhAnalysis page = analyze(engine, "nihaoiii", 0, 0, 9, 0);
  if (page.status != 0) return;
  char row[512];
  CHECK(row_text(page.candidates_json, 0, row, sizeof row));
  CHECK(strstr(row, "\"n\":5,") != NULL);
  CHECK(strstr(page.composition_json, "\"end\":8,\"kind\":\"raw\",\"text\":\"iii\"}]}") != NULL);
  free_analysis(&page);
}

/* Traditional output shows the lead in traditional characters. */
static void traditional(ImeEngine* engine) {
  ImeZhAnalysis page = analyze(engine, "zhongguoren", 0, kFlagTraditional, 9, 0);
  if (page.status != 0) return;
  CHECK(strncmp(page.candidates_json, "[{\"w\":\"\xE4\xB8\xAD\xE5\x9C\x8B\xE4\xBA\xBA\",", 16) ==
        0); /* 中國人 */
  free_analysis(&page);
}

/* Overlay rows: a strong exact hit leads the page, a weaker one follows the
 * lead, a prefix hit comes after the decoded rows and before the raw row; a
 * word the decoder already shows is not repeated. */
static void overlay_rows(ImeEngine* engine) {
  static const char text[] =
      "\xE7\x94\xB2\xE4\xB9\x99\tni'hao\t100000\n" /* 甲乙 */
      "\xE4\xB8\x99\xE4\xB8\x81\tni'hao\t99999\n"  /* 丙丁 */
      "\xE6\x88\x8A\xE5\xB7\xB1\tni'hao'ma\t500\n" /* 戊己 */
      NIHAO "\tni'hao\t200000\n";
  CHECK(ime_engine_load_overlay(engine, "hot", text, sizeof text - 1) == 4);
  ImeZhAnalysis page = analyze(engine, "nihao", 0, 0, 400, 0);
  if (page.status == 0) {
    char word[256];
    CHECK(row_word(page.candidates_json, 0, word, sizeof word) &&
          strcmp(word, "\xE7\x94\xB2\xE4\xB9\x99") == 0);
    CHECK(row_word(page.candidates_json, 1, word, sizeof word) && strcmp(word, NIHAO) == 0);
    CHECK(row_word(page.candidates_json, 2, word, sizeof word) &&
          strcmp(word, "\xE4\xB8\x99\xE4\xB8\x81") == 0);
    CHECK(count_of(page.candidates_json, "\"source\":\"overlay\"") == 3);
    CHECK(count_of(page.candidates_json, "{\"w\":\"" NIHAO "\"") == 1);
    CHECK(strstr(page.candidates_json,
                 "{\"w\":\"\xE6\x88\x8A\xE5\xB7\xB1\",\"s\":0.000000000000,\"n\":5,\"source\":\"overlay\"},"
                 "{\"w\":\"nihao\",\"s\":0.000000000000,\"n\":5,\"source\":\"raw\"}]") != NULL);
    free_analysis(&page);
  }
  CHECK(ime_engine_unload_overlay(engine, "hot") == 1);
}

/* The failures of the call itself: a fired token gives status 1 and records
 * nothing; desired count 0 gives status 2 with its message. */
static void refusals(ImeEngine* engine) {
  ImeZhAnalysis zero = ime_zh_analyze(engine, "nihao", 0, 0, 0, "", 0, 0, NULL);
  CHECK(zero.status == 2 && zero.candidates_json == NULL && zero.syllables_json == NULL &&
        zero.composition_json == NULL && zero.has_more == 0);
  CHECK(ime_last_error() != NULL &&
        strcmp(ime_last_error(), "invalid request: desired_count must be positive") == 0);

  ImeQueryToken* token = ime_query_token_new();
  ime_query_token_cancel(token);
  ImeZhAnalysis fired = ime_zh_analyze(engine, "nihao", 0, 0, 0, "", 9, 0, token);
  CHECK(fired.status == 1 && fired.candidates_json == NULL && fired.syllables_json == NULL &&
        fired.composition_json == NULL && fired.has_more == 0);
  CHECK(strcmp(ime_last_error(), "invalid request: desired_count must be positive") == 0);
  /* The token wins over the count, which is checked after it. */
  ImeZhAnalysis both = ime_zh_analyze(engine, "nihao", 0, 0, 0, "", 0, 0, token);
  CHECK(both.status == 1);
  ime_query_token_free(token);

  ImeZhAnalysis no_engine = ime_zh_analyze(NULL, "nihao", 0, 0, 0, "", 9, 0, NULL);
  CHECK(no_engine.status == 2 && no_engine.candidates_json == NULL);
  CHECK(strcmp(ime_last_error(), "null Engine") == 0);

  ImeZhAnalysis no_layout = ime_zh_analyze(engine, "nihao", 3, 0, 0, "", 9, 0, NULL);
  CHECK(no_layout.status == 2 && no_layout.candidates_json == NULL);
  CHECK(strcmp(ime_last_error(), "invalid request: layout must be 0, 1 or 2") == 0);
}

/* Each layout decodes keys up to its cap; longer keys, up to a megabyte,
 * get at once the composition of all of them and no rows, so a host shows
 * that nothing more converts instead of an older page. */
static void keys_past_the_cap(ImeEngine* engine) {
  static const struct {
    uint32_t layout;
    char key;
    size_t cap;
  } cases[] = {{0, 'a', 256}, {1, '2', 64}, {2, 'a', 128}};
  const size_t megabyte = (size_t)1 << 20;
  char* keys = malloc(megabyte + 1);
  char* expected = malloc(megabyte + 16);
  CHECK(keys != NULL && expected != NULL);
  if (keys == NULL || expected == NULL) return;
  for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    const size_t lengths[] = {cases[c].cap + 1, megabyte};
    memset(keys, cases[c].key, cases[c].cap);
    keys[cases[c].cap] = '\0';
    ImeZhAnalysis at_cap = analyze(engine, keys, cases[c].layout, 0, 9, 0);
    CHECK(at_cap.candidates_json != NULL && count_of(at_cap.candidates_json, "{\"w\":") > 0);
    free_analysis(&at_cap);
    for (size_t l = 0; l < 2; ++l) {
      memset(keys, cases[c].key, lengths[l]);
      keys[lengths[l]] = '\0';
      ImeZhAnalysis past = analyze(engine, keys, cases[c].layout, 0, 9, 6);
      CHECK(past.status == 0 && past.has_more == 0);
      CHECK(past.candidates_json != NULL && strcmp(past.candidates_json, "[]") == 0);
      CHECK(past.syllables_json != NULL && strcmp(past.syllables_json, "[]") == 0);
      snprintf(expected, 16, "{\"keys\":\"");
      memcpy(expected + 9, keys, lengths[l]);
      expected[9 + lengths[l]] = '\0';
      CHECK(past.composition_json != NULL && strncmp(past.composition_json, expected, 9 + lengths[l]) == 0);
      free_analysis(&past);
    }
  }
  free(keys);
  free(expected);
}

/* A token fired from a second thread while the analysis runs: the call
 * either finished first (status 0, every text) or stops with status 1, no
 * text and no message. */
struct Canceller {
  ImeQueryToken* token;
  long delay_ns;
};

static void* cancel_later(void* argument) {
  const struct Canceller* canceller = argument;
  struct timespec delay = {0, canceller->delay_ns};
  nanosleep(&delay, NULL);
  ime_query_token_cancel(canceller->token);
  return NULL;
}

static void cancelled_mid_run(ImeEngine* engine) {
  /* A long keypad sentence decodes for milliseconds. */
  static const char keys[] = "5468426842684243669366";
  ImeZhAnalysis refused = ime_zh_analyze(engine, keys, 1, 0, 0, "", 0, 0, NULL);
  CHECK(refused.status == 2);
  int cancelled = 0;
  for (long delay_ns = 200000; delay_ns <= 200000000 && cancelled < 3; delay_ns += delay_ns / 2) {
    struct Canceller canceller = {ime_query_token_new(), delay_ns};
    pthread_t thread;
    CHECK(pthread_create(&thread, NULL, cancel_later, &canceller) == 0);
    ImeZhAnalysis page = ime_zh_analyze(engine, keys, 1, 0, 0, "", 9, 6, canceller.token);
    pthread_join(thread, NULL);
    if (page.status == 1) {
      ++cancelled;
      CHECK(page.candidates_json == NULL && page.syllables_json == NULL && page.composition_json == NULL);
      CHECK(page.has_more == 0);
      CHECK(strcmp(ime_last_error(), "invalid request: desired_count must be positive") == 0);
    } else {
      CHECK(page.status == 0 && page.candidates_json != NULL && page.syllables_json != NULL &&
            page.composition_json != NULL);
      free_analysis(&page);
    }
    ime_query_token_free(canceller.token);
  }
  CHECK(cancelled > 0);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: zh_analyze_test LEXICON\n");
    return 2;
  }
  ImeEngine* engine = ime_engine_new(argv[1]);
  if (engine == NULL) {
    fprintf(stderr, "%s: %s\n", argv[1], ime_last_error());
    return 1;
  }
  lead_and_spans(engine);
  pages_continue(engine);
  one_row(engine);
  empty_keys(engine);
  raw_row_and_syllables(engine);
  characters_only(engine);
  uncovered_tail(engine);
  traditional(engine);
  overlay_rows(engine);
  refusals(engine);
  keys_past_the_cap(engine);
  cancelled_mid_run(engine);
  ime_engine_free(engine);
  return failures == 0 ? 0 : 1;
}
