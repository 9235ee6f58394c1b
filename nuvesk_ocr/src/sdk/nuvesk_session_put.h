#pragma once

// The put path of a session: puts grouped into tasks by their input mode,
// checked against the task they join, then run on the caller's thread
// (callback puts) or queued for the worker (queued puts); and the get that
// hands out the lines of a queued task.
//
// A refused put changes nothing in the session. Once a put is accepted, a
// new task starts (the previous one is dropped) unless the put continues the
// current one; a failed run ends the task, and the next put starts a new
// one.

#include <span>

#include "sdk/nuvesk_inter_types.h"
#include "sdk/nuvesk_param_parser.h"
#include "sdk/ocr_task_info.h"

namespace nuvesk::ocr {

struct S_INTERNAL_SESSION;

// One encoded image of a put.
struct PutInput {
  const void* data = nullptr;
  int size = 0;
};

class CNuveskSessionPut {
 public:
  // The checks of a put against the task information it would run under:
  // exactly one input, data unless it ends a continued task, valid and
  // consistent put keys (which `task_info` then holds) and a supported put
  // type. 0 or a code, logged.
  static int Check(const CNuveskParamParser& params, t_e_nuvesk_in input_mode, bool continues,
                   std::span<const PutInput> inputs, OcrTaskInfo& task_info);

  // Runs a checked put: the engine on this thread for a callback put, the
  // queue for a queued put. 0 or a code.
  static int Put(S_INTERNAL_SESSION& session, t_e_nuvesk_in input_mode, const PutInput& input);

  // Clears the busy flag; returns 0.
  static int TaskEnd(S_INTERNAL_SESSION& session);
};

// A whole put under the session's put lock: `request` becomes the current
// put, `params` is the put string (may be null). Returns 0 once a callback
// put has delivered every line or a queued put is queued, or a code.
int NuveskPut(S_INTERNAL_SESSION& session, const PutRequest& request, const char* params,
              std::span<const PutInput> inputs);
// The body of NuveskPut; the caller holds the put lock.
int NuveskPutOnce(S_INTERNAL_SESSION& session, const PutRequest& request, const char* params,
                  std::span<const PutInput> inputs);

// Hands out the next line of a queued task (see NuveskOCRGet): 0, 14004,
// 14025 for a task that is not queued, 12001 for a null out-pointer, or the
// task's error code.
int NuveskGet(S_INTERNAL_SESSION& session, void** line, int* length);

}  // namespace nuvesk::ocr
