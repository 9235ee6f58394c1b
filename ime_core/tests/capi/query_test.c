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

static int count_of(const char* text, const char* fragment) {
  int count = 0;
  for (const char* at = strstr(text, fragment); at != NULL; at = strstr(at + 1, fragment)) ++count;
  return count;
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
