#pragma once

// One engine run of a session: the engine reads one image, and its lines
// go to the caller's callback as line JSON (callback puts) or into the
// session's result list as plain text (queued puts).

#include "engine/nuvesk_kem_ocr.h"
#include "nuvesk_ocr.h"
#include "sdk/nuvesk_inter_types.h"

namespace nuvesk::ocr {

struct S_INTERNAL_SESSION;

// What the engine's line callback receives as its user data.
struct NuveskOCRProcessCBParam {
  S_INTERNAL_SESSION* session = nullptr;
  NuveskOCRResultCallback caller_callback = nullptr;
  void* caller_user_data = nullptr;
  kem_ocr_line_callback line_callback = nullptr;
};

// Runs the engine on one input; the caller holds the session's processing
// lock. When the run fails or ends the task (any input mode but continue),
// marks the task finished, records the first error and clears the busy
// flag. Returns the task's error code.
int NuveskOCRProcess(S_INTERNAL_SESSION& session, t_e_nuvesk_in input_mode, const void* data, int size,
                     NuveskOCRResultCallback caller_callback, void* caller_user_data,
                     kem_ocr_line_callback line_callback);

// Ends the task's run with `code` as NuveskOCRProcess does.
void FinishRun(S_INTERNAL_SESSION& session, t_e_nuvesk_in input_mode, int code);

// The engine call of one run: 0 or the engine's code mapped to the
// library's codes, logged.
int NuveskOCRCallEngine(NuveskOCRProcessCBParam& param, t_e_nuvesk_in input_mode, const void* data, int size);

// Line callbacks: the caller's callback with the line JSON (callback puts),
// or a copy of the text appended to the session's results (queued puts).
// Null or empty texts and missing parameters are logged and skipped.
void my_ocr_engine_cb_sync(void* user_data, const char* text, float score, const tag_NUVESK_TEXT_RECT* rect);
void my_ocr_engine_cb_async(void* user_data, const char* text, float score, const tag_NUVESK_TEXT_RECT* rect);

}  // namespace nuvesk::ocr
