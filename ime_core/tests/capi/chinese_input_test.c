/* The Chinese input functions used from plain C, as the host uses them:
 *   chinese_input_test DIR SHA256_HEX
 * DIR holds the Chinese pack ("zh.imlx", "zh_input_preview.bin" and a copy
 * "flipped.bin" with one byte changed); SHA256_HEX is the digest recorded for
 * "zh_input_preview.bin" when it was installed. Prints the compositions of
 * "xian" on the full keyboard and "94" on the keypad, one JSON text a line,
 * then checks sharing, attaching to the engine and the refusals. Exits 1 when
 * a check failed. */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "ime_core.h"

static int parse_sha(const char* hex, uint8_t sha[32]) {
  if (strlen(hex) != 64) return 0;
  for (int i = 0; i < 32; ++i) {
    unsigned value = 0;
    if (sscanf(hex + 2 * i, "%2x", &value) != 1) return 0;
    sha[i] = (uint8_t)value;
  }
  return 1;
}

static void path_in(char* out, size_t size, const char* dir, const char* name) {
  snprintf(out, size, "%s/%s", dir, name);
}

/* Prints the composition and returns it, or NULL with the reason printed. */
static char* compose(const ImeChineseInput* input, const char* keys, uint32_t layout) {
  char* json = ime_chinese_input_compose(input, keys, layout, 0, 0);
  if (json == NULL) {
    fprintf(stderr, "compose %s: %s\n", keys, ime_last_error());
    ++failures;
    return NULL;
  }
  printf("%s\n", json);
  return json;
}

static int same_composition(const ImeChineseInput* input, const char* keys, uint32_t layout,
                            const char* expected) {
  char* json = ime_chinese_input_compose(input, keys, layout, 0, 0);
  const int same = json != NULL && expected != NULL && strcmp(json, expected) == 0;
  ime_free_string(json);
  return same;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: chinese_input_test DIR SHA256_HEX\n");
    return 2;
  }
  uint8_t sha[32];
  if (!parse_sha(argv[2], sha)) {
    fprintf(stderr, "not a SHA-256: %s\n", argv[2]);
    return 2;
  }
  char lexicon[4096], assets[4096], flipped[4096];
  path_in(lexicon, sizeof lexicon, argv[1], "zh.imlx");
  path_in(assets, sizeof assets, argv[1], "zh_input_preview.bin");
  path_in(flipped, sizeof flipped, argv[1], "flipped.bin");

  /* Before the engine: the assets alone. */
  ImeChineseInput* input = ime_chinese_input_open(lexicon, assets, sha);
  if (input == NULL) {
    fprintf(stderr, "open: %s\n", ime_last_error());
    return 1;
  }
  char* xian = compose(input, "xian", 0);
  char* keypad = compose(input, "94", 1);

  /* A retained handle outlives the first one. */
  ImeChineseInput* retained = ime_chinese_input_retain(input);
  CHECK(retained != NULL);
  ime_chinese_input_free(&input);
  CHECK(input == NULL);
  ime_chinese_input_free(&input);
  CHECK(same_composition(retained, "xian", 0, xian));

  /* The full engine of the same pack composes with the same assets, and a
   * handle taken from it composes alike after the engine is gone. */
  ImeEngine* engine = ime_engine_new(lexicon);
  if (engine == NULL) {
    fprintf(stderr, "engine: %s\n", ime_last_error());
    ++failures;
  } else {
    CHECK(ime_chinese_input_attach_engine(retained, engine) == 1);
    CHECK(ime_chinese_input_attach_engine(retained, engine) == 1); /* installs the same assets again */
    ImeChineseInput* from_engine = ime_chinese_input_from_engine(engine);
    CHECK(from_engine != NULL);
    ime_engine_free(engine);
    CHECK(same_composition(from_engine, "94", 1, keypad));
    ime_chinese_input_free(&from_engine);
  }
  ime_chinese_input_free(&retained);

  /* Refusals, each with its message. */
  CHECK(ime_chinese_input_open(lexicon, flipped, sha) == NULL);
  CHECK(strcmp(ime_last_error(), "Chinese input asset file SHA mismatch") == 0);
  CHECK(ime_chinese_input_open(NULL, assets, sha) == NULL);
  CHECK(strcmp(ime_last_error(), "invalid Chinese input asset paths") == 0);
  CHECK(ime_chinese_input_compose(NULL, NULL, 0, 0, 0) == NULL);
  CHECK(strcmp(ime_last_error(), "invalid Chinese input composition request") == 0);
  CHECK(ime_chinese_input_from_engine(NULL) == NULL);
  CHECK(strcmp(ime_last_error(), "null Chinese engine handle") == 0);
  CHECK(ime_chinese_input_attach_engine(NULL, NULL) == 0);
  CHECK(strcmp(ime_last_error(), "null Chinese input/engine handle") == 0);

  ime_free_string(xian);
  ime_free_string(keypad);
  return failures == 0 ? 0 : 1;
}
