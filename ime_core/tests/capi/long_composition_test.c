/* A long Chinese composition through the C interface as a host types it:
 * every key appended to the trace's tail, the tail analysed and the first
 * rows of its page published while it has rows. Past the keys the analysis
 * decodes the trace refuses to follow, so what it holds stays within a fixed
 * bound however long the composition grows: measured as the heap that
 * freeing the trace gives back, after 256 keys and after 16,384.
 *
 * Usage: long_composition_test LEXICON, the zh.imlx of the built Chinese folder. */

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "c_owner_cycle.h"
#include "ime_core.h"

#if defined(__SANITIZE_ADDRESS__)
/* The sanitizer runtimes of GCC and clang both export it; GCC 12 ships no
 * header declaring it. */
size_t __sanitizer_get_current_allocated_bytes(void);
#endif

/* What a trace of a composition the analysis decodes whole may hold: its
 * edits and its publications with their pages, about 25 MiB for 256 keys of
 * a sentence. A trace that kept every whole tail held 283 MiB after 16,384
 * keys. */
enum { kTraceBound = 32 << 20, kFullKeyboardLimit = 256, kPublishedRows = 9 };

static size_t heap_in_use(void) {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

static const char kSentence[] = "womenyiqiqukanhaiyoushijianjiuhuilaikanni";

/* Types `count` keys into a new trace of `owner`; gives the bytes that
 * freeing the trace then gives back. */
static size_t trace_bytes_after(ImeEngineOwner* owner, size_t count) {
  ImeOwnerTrace* trace = NULL;
  CHECK(ime_owner_trace_new(owner, 1, count, "", 0, 0, 0, "", 8, NULL, 0, &trace) == 0);
  char* keys = calloc(count + 1, 1);
  char* before = calloc(count + 1, 1);
  int followed = trace != NULL;
  for (size_t typed = 0; typed < count; ++typed) {
    memcpy(before, keys, typed + 1);
    keys[typed] = kSentence[typed % (sizeof kSentence - 1)];
    if (followed && ime_owner_trace_edit_tail(trace, 0, before, keys) != 0) {
      /* The first key the analysis no longer decodes ends the trace. */
      CHECK(typed == kFullKeyboardLimit && strcmp(ime_last_error(), "engine owner: Event(InvalidEdit)") == 0);
      followed = 0;
    }
    ImeOwnerQuery* query = NULL;
    ImeOwnerPage* page = NULL;
    CHECK(ime_owner_query(owner, &query) == 0);
    CHECK(ime_owner_query_zh_analyze(&query, keys, 0, 0, 0, "", kPublishedRows, 0, NULL, &page) == 0);
    ImeOwnerPageView view;
    CHECK(page != NULL && ime_owner_page_read(page, &view) == 0);
    if (followed && view.candidate_count > 0) {
      ImeOwnerUiRow rows[kPublishedRows];
      const uint64_t shown = view.candidate_count < kPublishedRows ? view.candidate_count : kPublishedRows;
      for (uint64_t row = 0; row < shown; ++row) rows[row] = (ImeOwnerUiRow){0, (uint32_t)row, NULL, NULL, 0};
      ImeOwnerPublication* publication = NULL;
      CHECK(ime_owner_trace_publish(owner, trace, page, rows, shown, &publication) == 0);
      ime_owner_publication_free(&publication);
    }
    ime_owner_page_free(&page);
  }
  CHECK(followed == (count <= kFullKeyboardLimit));
  free(before);
  free(keys);
  const size_t held = heap_in_use();
  ime_owner_trace_free(&trace);
  const size_t freed = heap_in_use();
  return held > freed ? held - freed : 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: long_composition_test LEXICON\n");
    return 2;
  }
  ImeEngine* engine = ime_engine_new(argv[1]);
  CHECK(engine != NULL);
  ImeEngineOwner* owner = NULL;
  CHECK(ime_owner_new(&engine, NULL, &owner) == 0 && owner != NULL);
  if (owner == NULL) return 1;

  const size_t counts[] = {kFullKeyboardLimit, 16384};
  for (size_t i = 0; i < sizeof counts / sizeof counts[0]; ++i) {
    const size_t bytes = trace_bytes_after(owner, counts[i]);
    printf("a trace of %zu keys holds %zu bytes\n", counts[i], bytes);
    CHECK(bytes < kTraceBound);
  }

  uint64_t sequence = 0;
  CHECK(ime_owner_close(owner, &sequence) == 0);
  ImeOwnerResultSummary summary;
  CHECK(drive(owner, &summary, NULL) == 0);
  CHECK(ime_owner_free(&owner) == 0);
  if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
