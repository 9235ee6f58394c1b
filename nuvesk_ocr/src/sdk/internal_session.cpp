#include "sdk/internal_session.h"

#include "sdk/ocr_engine.h"

namespace nuvesk::ocr {

S_INTERNAL_SESSION::~S_INTERNAL_SESSION() {
  if (worker.IsSet()) {
    stop.Post();
    worker.Join();
  }
  if (engine_session != nullptr && engine != nullptr) engine->Uninit(&engine_session);
}

void S_INTERNAL_SESSION::Reset() {
  last_input_mode = kInputOnce;
  while (wake.TryWait(0)) {
  }
  {
    const std::lock_guard processing(processing_lock);
    {
      const std::lock_guard input(input_lock);
      input_queue.clear();
    }
    const std::lock_guard result(result_lock);
    finished = false;
    results.lines.clear();
    get_buffer.reset();
    get_buffer_length = 0;
    task_error = 0;
  }
  ocr_param.task_info.ResetTask();
  busy.store(false);
}

}  // namespace nuvesk::ocr
