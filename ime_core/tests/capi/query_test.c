/* The query functions as a plain C host calls them, over a generated "mvf"
 * and "mn_cyrl" folder; every returned text is freed, so the sanitizer build
 * catches a leak, an overrun or a double free.
 *
 * Usage: query_test DIR, where DIR holds mvf/ and mn_cyrl/ as query_test.sh
 * writes them. */

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "c_json_text.h"
#include "ime_core.h"

static const char* last_error(void) {
  const char* message = ime_last_error();
  return message == NULL ? "(none)" : message;
}

/* Compares a returned text with what was expected, then frees it. */
static void expect_text(char* text, const char* expected, const char* what) {
  if (text == NULL || strcmp(text, expected) != 0) {
    fprintf(stderr, "%s: expected \"%s\", got \"%s\"\n", what, expected, text == NULL ? "(null)" : text);
    ++failures;
  }
  ime_free_string(text);
}

static ImeEngine* open_engine(const char* dir, const char* lexicon) {
  char path[1024];
  snprintf(path, sizeof path, "%s/%s", dir, lexicon);
  ImeEngine* engine = ime_engine_new(path);
  if (engine == NULL) {
    fprintf(stderr, "%s: %s\n", lexicon, last_error());
    ++failures;
  }
  return engine;
}

/* Every written suffix, the one the lexicon counts first. */
static void mvf_suffixes(const char* dir) {
  ImeEngine* engine = open_engine(dir, "mvf/mvf.imlx");
  if (engine == NULL) return;
  static const char first[] = "[{\"w\":\"\xE2\x80\xAF\xE1\xA0\xB6\xE1\xA0\xA2\",\"s\":7.000000000000},";
  char* suffixes = ime_mvf_suffixes(engine);
  CHECK(suffixes != NULL);
  if (suffixes != NULL) {
    CHECK(strncmp(suffixes, first, strlen(first)) == 0);
    CHECK(count_of(suffixes, "{\"w\":") == 55);
  }
  ime_free_string(suffixes);
  ime_engine_free(engine);
}

/* Checks that a returned text begins with a prefix, then frees it. */
static void expect_prefix(char* text, const char* prefix, const char* what) {
  if (text == NULL || strncmp(text, prefix, strlen(prefix)) != 0) {
    fprintf(stderr, "%s: expected \"%s...\", got \"%s\"\n", what, prefix, text == NULL ? "(null)" : text);
    ++failures;
  }
  ime_free_string(text);
}

/* Cyrillic Mongolian: SAR (moon) 5, SAIN (good) 3 and SAIKHAN 2. */
#define SAR "\xD1\x81\xD0\xB0\xD1\x80"
#define SAIN "\xD1\x81\xD0\xB0\xD0\xB9\xD0\xBD"

static void mn_cyrl_queries(const char* dir) {
  ImeEngine* engine = open_engine(dir, "mn_cyrl/mn_cyrl.imlx");
  if (engine == NULL) return;
  /* "sa" ends as the two most frequent words, at most `count` of them. */
  expect_text(ime_complete(engine, "\xD1\x81\xD0\xB0", "", 2),
              "[{\"w\":\"" SAR "\",\"s\":0.080000000000},{\"w\":\"" SAIN "\",\"s\":0.048000000000}]",
              "complete");
  expect_text(ime_complete(engine, "", "", 5), "[]", "empty completion");
  expect_text(ime_complete(engine, "\xFF", "\xFF", 5), "[]", "completion of text that is not UTF-8");
  expect_prefix(ime_predict(engine, SAIN, 5), "[{\"w\":\"" SAR "\"", "predict");
  /* "saim" was meant as SAIN. */
  expect_prefix(ime_correct(engine, "\xD1\x81\xD0\xB0\xD0\xB9\xD0\xBC", "", 5), "[{\"w\":\"" SAIN "\"",
                "correct");
  expect_text(ime_mvf_suffixes(engine), "[]", "suffixes of mn_cyrl");
  ime_engine_free(engine);
}

static void* cancel_twice(void* token) {
  ime_query_token_cancel((ImeQueryToken*)token);
  ime_query_token_cancel((ImeQueryToken*)token);
  return NULL;
}

/* A token fired from a second thread while the first holds it. */
static void token_from_another_thread(void) {
  ImeQueryToken* token = ime_query_token_new();
  CHECK(token != NULL);
  pthread_t thread;
  CHECK(pthread_create(&thread, NULL, cancel_twice, token) == 0);
  CHECK(pthread_join(thread, NULL) == 0);
  ime_query_token_cancel(NULL);
  ime_query_token_free(token);
  ime_query_token_free(NULL);
}

static void expect_failed_prediction(ImeZhPrediction prediction, const char* message, const char* what) {
  if (prediction.status != 2 || prediction.prediction_json != NULL || prediction.prediction_metadata_json != NULL ||
      prediction.has_more != 0 || strcmp(last_error(), message) != 0) {
    fprintf(stderr, "%s: expected status 2 with \"%s\", got status %u with \"%s\"\n", what, message,
            prediction.status, last_error());
    ++failures;
  }
}

/* Chinese prediction's checks run in their order, the token first; a
 * cancellation records no message. An engine whose lexicon is not the
 * Chinese source model cannot predict. */
static void chinese_prediction(const char* dir) {
  ImeEngine* engine = open_engine(dir, "mn_cyrl/mn_cyrl.imlx");
  if (engine == NULL) return;
  const uint16_t ni_hao[] = {0x4F60, 0x597D};
  const uint16_t lone_high[] = {0x4F60, 0xD800, 0x597D};

  ImeQueryToken* token = ime_query_token_new();
  pthread_t thread;
  CHECK(pthread_create(&thread, NULL, cancel_twice, token) == 0);
  CHECK(pthread_join(thread, NULL) == 0);
  expect_failed_prediction(ime_zh_predict(NULL, NULL, 1, 0, 0, NULL), "null Engine", "before the token");
  ImeZhPrediction cancelled = ime_zh_predict_with_flags(NULL, NULL, 1, 7, 2, 0, token);
  CHECK(cancelled.status == 1 && cancelled.prediction_json == NULL && cancelled.has_more == 0);
  CHECK(strcmp(last_error(), "null Engine") == 0);
  ime_query_token_free(token);

  expect_failed_prediction(ime_zh_predict_with_flags(NULL, ni_hao, 2, 1, 2, 5, NULL),
                           "invalid Chinese prediction flags", "flags before the engine");
  expect_failed_prediction(ime_zh_predict(engine, ni_hao, 2, 1, 0, NULL), "desired_count must be positive",
                           "no words wanted");
  expect_failed_prediction(ime_zh_predict(engine, NULL, 1, 1, 5, NULL), "invalid Host buffer", "no units");
  expect_failed_prediction(ime_zh_predict(engine, ni_hao, 2, 2, 5, NULL), "invalid Host buffer",
                           "host_complete above 1");
  expect_failed_prediction(ime_zh_predict(engine, ni_hao, (uint64_t)1 << 62, 1, 5, NULL), "invalid Host buffer",
                           "2^62 units");
  expect_failed_prediction(ime_zh_predict(engine, lone_high, 3, 1, 5, NULL), "invalid_nonleading_utf16_surrogate",
                           "unpaired surrogate");
  expect_failed_prediction(ime_zh_predict(engine, NULL, 0, 1, 5, NULL), "Chinese source-v5 engine required",
                           "empty host on a Cyrillic Mongolian engine");
  expect_failed_prediction(ime_zh_predict_with_flags(engine, ni_hao, 2, 1, 1, 5, NULL),
                           "Chinese source-v5 engine required", "traditional output on a Cyrillic Mongolian engine");
  ime_engine_free(engine);
}

/* The plan of an inline-mix request, and a refused request. */
static void inline_mix(void) {
  expect_text(ime_zh_inline_mix("[\"xq\",0,[],true,true]"), "{\"rows\":[],\"remove\":[]}", "empty plan");
  CHECK(ime_zh_inline_mix(NULL) == NULL);
  CHECK(strcmp(last_error(), "inline mix request is NULL") == 0);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  mvf_suffixes(argv[1]);
  mn_cyrl_queries(argv[1]);
  inline_mix();
  token_from_another_thread();
  chinese_prediction(argv[1]);
  expect_text(ime_complete(NULL, "a", "", 5), "[]", "completion without an engine");
  expect_text(ime_predict(NULL, "", 5), "[]", "prediction without an engine");
  expect_text(ime_correct(NULL, "a", "", 5), "[]", "correction without an engine");
  expect_text(ime_mvf_suffixes(NULL), "[]", "suffixes without an engine");
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  return 0;
}
