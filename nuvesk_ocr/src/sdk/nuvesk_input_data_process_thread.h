#pragma once

// Queued puts and the session's worker thread, which runs them one by one
// in queue order.

#include "sdk/nuvesk_inter_types.h"

namespace nuvesk::ocr {

struct S_INTERNAL_SESSION;

class CNuveskPutDataToProcessThread {
 public:
  // Appends a copy of the data (none when size is below 1) with its input
  // mode to the session's input queue and wakes the worker. Returns 0; the
  // caller's buffer is no longer needed.
  static int PutToProcessThread(S_INTERNAL_SESSION& session, t_e_nuvesk_in input_mode, const void* data,
                                int size);
};

// The queued put: PutToProcessThread.
int OCRAsyncPut(S_INTERNAL_SESSION& session, t_e_nuvesk_in input_mode, const void* data, int size);

// The worker's body. It waits for queued inputs in slices of 30 ms and runs
// the oldest one per wake-up, unless the task has failed; it ends when the
// stop semaphore is posted, at the latest 30 ms later or when the input it
// runs is done.
void put_data_process(S_INTERNAL_SESSION& session);

}  // namespace nuvesk::ocr
