/* The writer cycle of an engine owner as the C programs that test the C
 * interface drive it, one queued command at a time. */
#ifndef IME_CORE_TESTS_C_OWNER_CYCLE_H
#define IME_CORE_TESTS_C_OWNER_CYCLE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_check.h"
#include "ime_core.h"

/* Carries the next queued command through every step of the writer cycle
 * and reads its summary; returns the status of begin_next (1: nothing). */
static inline int32_t drive(ImeEngineOwner* owner, ImeOwnerResultSummary* summary, char** snapshot) {
  DetachedOwnerWork* work = NULL;
  int32_t begun = ime_owner_begin_next(owner, &work);
  if (begun != 0) return begun;
  PreparedOwnerWork* prepared = NULL;
  CHECK(ime_owner_prepare(&work, 10000, 100000, &prepared, 0.999) == 0 && work == NULL);
  ImeOwnerFinalization* finalization = NULL;
  CHECK(ime_owner_publish(owner, &prepared, &finalization) == 0 && prepared == NULL);
  ImeOwnerFinished* finished = NULL;
  CHECK(ime_owner_finish(&finalization, &finished) == 0 && finalization == NULL);
  ImeOwnerResult* result = NULL;
  CHECK(ime_owner_finish_next(owner, &finished, &result) == 0 && finished == NULL);
  CHECK(ime_owner_result_read(result, summary) == 0);
  if (summary->error_code != 0)
    fprintf(stderr, "command %llu refused: %s\n", (unsigned long long)summary->sequence,
            ime_owner_result_error(result));
  if (snapshot != NULL) {
    const char* text = ime_owner_result_snapshot(result);
    *snapshot = NULL;
    if (text != NULL) {
      *snapshot = malloc(strlen(text) + 1);
      strcpy(*snapshot, text);
    }
  }
  ime_owner_result_free(&result);
  CHECK(result == NULL);
  return 0;
}

#endif
