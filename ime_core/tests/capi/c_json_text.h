/* What the C programs that test the C interface read from the JSON texts it
 * returns, by plain string search: they have no JSON parser of their own. */
#ifndef IME_CORE_TESTS_C_JSON_TEXT_H
#define IME_CORE_TESTS_C_JSON_TEXT_H

#include <stddef.h>
#include <string.h>

/* How often `fragment` occurs in `text`, overlaps included. */
static inline int count_of(const char* text, const char* fragment) {
  int count = 0;
  for (const char* at = strstr(text, fragment); at != NULL; at = strstr(at + 1, fragment)) ++count;
  return count;
}

/* The text of the i-th row's "w", copied into `word`; 0 past the last row. */
static inline int row_word(const char* rows, int index, char* word, size_t size) {
  const char* at = rows;
  for (int i = 0; i <= index; ++i) {
    at = strstr(at, "{\"w\":\"");
    if (at == NULL) return 0;
    at += 6;
  }
  const char* end = strchr(at, '"');
  size_t length = (size_t)(end - at);
  if (length >= size) length = size - 1;
  memcpy(word, at, length);
  word[length] = '\0';
  return 1;
}

#endif
