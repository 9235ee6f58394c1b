/* An engine's life as a plain C host lives it: open a generated "mvf" and
 * "mn_cyrl" folder, set the runtime, load side tables and overlays, learn,
 * attach a user model, save, export and import it, and free everything. Run under the
 * sanitizer build, a leak, an overrun or a double free fails the test.
 *
 * Usage: engine_lifecycle_test DIR, where DIR holds mvf/ and mn_cyrl/ as
 * engine_lifecycle_test.sh writes them. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "ime_core.h"

/* Puts "(none)" in place of NULL, so strcmp and %s can take the result directly even when no error
   is recorded. */
static const char* last_error(void) {
  const char* message = ime_last_error();
  return message == NULL ? "(none)" : message;
}

/* A NULL text counts as no match, so a check on an empty error slot fails as a check and does not
   crash. */
static int starts_with(const char* text, const char* prefix) {
  return text != NULL && strncmp(text, prefix, strlen(prefix)) == 0;
}

/* Checks that a returned text holds a fragment, then frees it. */
static void expect_contains(char* text, const char* fragment, const char* what) {
  /* strstr finds an empty fragment in every text, so passing "" asks only that the text is not
     NULL; bad_arguments relies on this. */
  if (text == NULL || strstr(text, fragment) == NULL) {
    fprintf(stderr, "%s: \"%s\" not in \"%s\"\n", what, fragment, text == NULL ? "(null)" : text);
    ++failures;
  }
  /* Runs on failure too, with NULL when that was returned. Callers hand over the engine's return
     value directly and must not use it afterwards. */
  ime_free_string(text);
}

static void path_in(char* out, size_t size, const char* dir, const char* name) {
  snprintf(out, size, "%s/%s", dir, name);
}

/* Only a file that can be opened for reading counts; one that exists but refuses the open is
   reported as missing. */
static int file_exists(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return 0;
  fclose(file);
  return 1;
}

/* Traditional Mongolian: SAIN (good), NAR (sun); the block list holds NAR. */
#define MVF_SAIN "\xE1\xA0\xB0\xE1\xA0\xA0\xE1\xA0\xA2\xE1\xA0\xA8"
/* Both words are literal macros, so they join with neighbouring literals, as in MVF_NAR "\x1F"
   MVF_SAIN, and sizeof sees the whole text. */
#define MVF_NAR "\xE1\xA0\xA8\xE1\xA0\xA0\xE1\xA0\xB7"

/* One engine goes through the whole sequence, and later numbers depend on earlier steps: the
   overlay counts add up over several loads, and the export is read after the learning above it. */
static void mvf_engine(const char* dir) {
  char lexicon[1024], table[1024], model[1024], blocks[1024];
  path_in(lexicon, sizeof lexicon, dir, "mvf/mvf.imlx");
  path_in(table, sizeof table, dir, "mvf/extra_keymap.tsv");
  path_in(model, sizeof model, dir, "mvf/mvf_user.json");
  path_in(blocks, sizeof blocks, dir, "mvf/mvf_block.tsv");

  ImeEngine* engine = ime_engine_new_ex(lexicon, IME_OPEN_WRITE_CACHES);
  /* Leaves early because every later step needs an engine; the failure is counted, so main still
     exits with 1. */
  if (engine == NULL) {
    fprintf(stderr, "mvf: %s\n", last_error());
    ++failures;
    return;
  }

  ime_engine_set_recall_flags(engine, IME_RECALL_ALL & ~IME_RECALL_EDIT);
  /* 0x3FD has the low ten bits set except bit 1. The comparison therefore fixes the numeric values
     of the flags as well as the setter and getter agreeing. */
  CHECK(ime_engine_get_recall_flags(engine) == 0x3FDu);
  ime_engine_set_cache_gamma(engine, 0.3);
  ime_engine_set_phrase_in_complete(engine, 1);

  /* The return value is not looked at for these loads; an error slot that still reads NULL is the
     sign of success. */
  ime_engine_load_keymap(engine, table);
  CHECK(ime_last_error() == NULL);
  ime_engine_load_blocklist(engine, blocks);
  CHECK(ime_last_error() == NULL);
  /* An empty path is accepted here and records no error. */
  ime_engine_load_merge(engine, "");
  CHECK(ime_last_error() == NULL);

  /* Overlays: a word pack loaded under its id, hot words prepared apart
   * and installed, the pack loaded again (replacing it), then removed. */
  static const char pack[] = MVF_SAIN "\tsain\t900\n" MVF_NAR "\tnar\n";
  /* Arrays rather than pointers, so that sizeof gives the text's length; the calls subtract 1 to
     leave the terminator out. */
  static const char hotwords[] = MVF_NAR "\n";
  /* The result counts entries: two lines give 2, whether or not a line carries the third column. */
  CHECK(ime_engine_load_overlay(engine, "wp1", pack, sizeof pack - 1) == 2);
  ImePreparedOverlay* prepared = ime_overlay_prepare("hotwords", "mvf", hotwords, sizeof hotwords - 1, NULL);
  CHECK(prepared != NULL);
  /* The engine takes the prepared overlay over, so it is not freed here; freeing it as well would
     be a double free. */
  CHECK(ime_engine_take_overlay(engine, prepared) == 1);
  CHECK(ime_engine_load_overlay(engine, "wp1", pack, sizeof pack - 1) == 2);
  /* Two entries from "wp1" and one hot word make 3. Had the second load added to the pack and not
     replaced it, the count would be 5. */
  CHECK(ime_engine_overlay_count(engine) == 3);
  /* The result is 1 for the pack, not 2 for its entries; the hot word alone is left. */
  CHECK(ime_engine_unload_overlay(engine, "wp1") == 1);
  CHECK(ime_engine_overlay_count(engine) == 1);

  /* No user model is attached yet at these two calls. The export further down expects SAIN at 1.0,
     which is the single commit after the attach. */
  ime_learn(engine, MVF_SAIN);
  ime_learn_incremental(engine, MVF_NAR "\x1F" MVF_SAIN, MVF_SAIN);

  CHECK(ime_user_attach(engine, "mvf", model, blocks, 0) == 0);
  CHECK(ime_learn_committed(engine, MVF_SAIN "\x1F" MVF_NAR, "", NULL, NULL) == 0);
  /* Tested before ime_user_save, so the explicit save cannot be what created the file. */
  CHECK(file_exists(model));
  CHECK(ime_user_save(engine) == 0);
  expect_contains(ime_user_export(engine), "\"" MVF_SAIN "\": 1.0", "mvf export");
  /* An mvf engine answers a Chinese composition with 0, the same value bad_arguments gets for a
     NULL engine. */
  CHECK(ime_zh_learn_composition(engine, "\xE4\xBD\xA0\xE5\xA5\xBD", "ni'hao") == 0);

  ime_engine_free(engine);
}

/* Two engines open the same lexicon but keep separate models: the first learns a word and yields a
   snapshot, the second takes it in by import. */
static void mn_cyrl_engines(const char* dir) {
  char lexicon[1024], model[1024], other_model[1024], blocks[1024];
  path_in(lexicon, sizeof lexicon, dir, "mn_cyrl/mn_cyrl.imlx");
  path_in(model, sizeof model, dir, "mn_cyrl/mn_cyrl_user.json");
  path_in(other_model, sizeof other_model, dir, "mn_cyrl/other/mn_cyrl_user.json");
  path_in(blocks, sizeof blocks, dir, "mn_cyrl/mn_cyrl_block.tsv");

  ImeEngine* first = ime_engine_new(lexicon);
  ImeEngine* second = ime_engine_new(lexicon);
  if (first == NULL || second == NULL) {
    fprintf(stderr, "mn_cyrl: %s\n", last_error());
    ++failures;
    /* Either pointer may be NULL here; ime_engine_free accepts that, so the engine that did open
       is released without a test. */
    ime_engine_free(first);
    ime_engine_free(second);
    return;
  }

  CHECK(ime_user_attach(first, "mn_cyrl", model, blocks, 1) == 0);
  CHECK(ime_learn_committed(first, "\xD0\xA1\xD0\xB0\xD1\x80", "", NULL, NULL) == 0); /* Сар */
  char* snapshot = ime_user_snapshot(first);
  CHECK(snapshot != NULL && ime_user_validate_snapshot("mn_cyrl", snapshot) == 0);
  /* The very text that passed for "mn_cyrl" must fail for another language, so the language is
     part of what is validated. */
  CHECK(ime_user_validate_snapshot("mvf", snapshot) == -1);
  CHECK(strcmp(last_error(), "用户模型快照校验失败: model language mismatch") == 0);

  /* Nothing attached yet: import refuses; then import merges into it. */
  CHECK(ime_user_import(second, snapshot, 1) == -1);
  CHECK(strcmp(last_error(), "未挂载用户模型") == 0);
  CHECK(ime_user_attach(second, "mn_cyrl", other_model, NULL, 1) == 0);
  ime_learn(second, "\xD1\x81\xD0\xB0\xD0\xB9\xD0\xBD"); /* сайн */
  CHECK(ime_user_import(second, snapshot, 1) == -1);     /* its folder is missing */
  CHECK(starts_with(ime_last_error(), "用户模型导入失败，原模型保持不变: "));
  /* The failed import must leave the model as the one ime_learn call made it. */
  expect_contains(ime_user_export(second), "\"n\": 1.0", "unchanged after a failed import");
  /* A second attach replaces the model. The word is learned again because the new model starts
     without it: the merge check expects 1.0, not 2.0. */
  CHECK(ime_user_attach(second, "mn_cyrl", NULL, NULL, 1) == 0); /* never written */
  ime_learn(second, "\xD1\x81\xD0\xB0\xD0\xB9\xD0\xBD");
  CHECK(ime_user_import(second, snapshot, 1) == 0);
  /* The first engine learned the word with a capital letter, yet the key looked for is all lower
     case. */
  expect_contains(ime_user_export(second), "\"\xD1\x81\xD0\xB0\xD1\x80\": 1.0", "merged import");
  expect_contains(ime_user_export(second), "\"\xD1\x81\xD0\xB0\xD0\xB9\xD0\xBD\": 1.0", "kept by merge");
  /* Four imports and two validations read this text, so it can only be freed here. */
  ime_free_string(snapshot);

  ime_user_reset(first);
  /* The failed import had filled the error slot, so NULL also shows that a later call cleared it. */
  CHECK(ime_last_error() == NULL);
  expect_contains(ime_user_export(first), "\"words\": {}", "reset");
  /* A lone brace is cut-off JSON; restoring refuses it with -1. */
  CHECK(ime_user_restore_snapshot(first, "{") == -1);
  CHECK(strcmp(last_error(), "本地用户模型快照非法(版本或语种不符)") == 0);

  ime_engine_free(first);
  ime_engine_free(second);
}

/* NULL and invalid arguments: never a crash, each with its result. */
static void bad_arguments(const char* dir) {
  char missing[1024];
  path_in(missing, sizeof missing, dir, "none/none.imlx");
  CHECK(ime_engine_new(NULL) == NULL);
  CHECK(strcmp(last_error(), "lexicon path is NULL") == 0);
  /* The byte 0xFF never occurs in UTF-8, so the message must name the encoding and not a file that
     failed to open. */
  CHECK(ime_engine_new("\xFF.imlx") == NULL);
  CHECK(strcmp(last_error(), "路径不是合法 UTF-8") == 0);
  CHECK(ime_engine_new_ex(missing, 0) == NULL);
  CHECK(ime_last_error() != NULL);

  ime_engine_free(NULL);
  ime_overlay_free(NULL);
  /* A NULL engine gives -1 where a load or an install was asked for, but 0 from unloading and
     counting. */
  CHECK(ime_engine_load_overlay(NULL, "x", "x", 1) == -1);
  CHECK(ime_engine_take_overlay(NULL, NULL) == -1);
  CHECK(ime_engine_unload_overlay(NULL, "x") == 0);
  CHECK(ime_engine_overlay_count(NULL) == 0);
  CHECK(ime_overlay_prepare(NULL, NULL, NULL, 0, NULL) == NULL);
  ime_engine_set_recall_flags(NULL, 0);
  ime_engine_set_cache_gamma(NULL, 0.5);
  ime_engine_set_phrase_in_complete(NULL, 1);
  CHECK(ime_engine_get_recall_flags(NULL) == 0);
  ime_engine_load_blocklist(NULL, missing);
  CHECK(strcmp(last_error(), "null Engine") == 0);
  ime_learn(NULL, NULL);
  ime_learn_incremental(NULL, NULL, NULL);
  CHECK(ime_learn_committed(NULL, NULL, NULL, NULL, NULL) == -1);
  CHECK(ime_zh_learn_composition(NULL, NULL, NULL) == 0);
  CHECK(ime_user_attach(NULL, NULL, NULL, NULL, 0) == -1);
  CHECK(ime_user_save(NULL) == -1);
  ime_user_unlearn(NULL, NULL);
  ime_user_reset(NULL);
  ime_user_set_incognito(NULL, 1);
  CHECK(ime_user_restore_snapshot(NULL, NULL) == -1);
  CHECK(ime_user_import(NULL, NULL, 0) == -1);
  CHECK(ime_user_validate_snapshot(NULL, NULL) == -1);
  /* The empty fragment only demands a non-NULL text, so a NULL engine still yields a string that
     has to be freed. */
  expect_contains(ime_user_snapshot(NULL), "", "snapshot(NULL)");
  expect_contains(ime_user_export(NULL), "", "export(NULL)");
  ime_free_string(NULL);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  /* The version appears here and in the identity prefix below; both literals have to change
     together. */
  CHECK(strcmp(ime_version(), "ime_core 0.10.0") == 0);
  CHECK(starts_with(ime_build_identity(), "{\"version\":\"0.10.0\",\"source_sha256\":\""));
  mvf_engine(argv[1]);
  mn_cyrl_engines(argv[1]);
  bad_arguments(argv[1]);
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  return 0;
}
