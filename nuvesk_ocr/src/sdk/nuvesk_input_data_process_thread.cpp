#include "sdk/nuvesk_input_data_process_thread.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "nuvesk_ocr.h"
#include "sdk/internal_session.h"
#include "sdk/nuvesk_put_ocr.h"
#include "sdk/ocr_engine.h"
#include "sdk/sdk_log.h"

namespace nuvesk::ocr {
namespace {

constexpr int kWakeSliceMilliseconds = 30;

// Runs the oldest queued input unless the task has failed.
void RunOneQueued(S_INTERNAL_SESSION& session) {
  const std::lock_guard processing(session.processing_lock);
  {
    const std::lock_guard result(session.result_lock);
    if (session.task_error != 0) return;
  }
  std::optional<tag_INPUT_DATA_ITEM> item;
  {
    const std::lock_guard input(session.input_lock);
    if (session.input_queue.empty()) return;
    item.emplace(std::move(session.input_queue.front()));
    session.input_queue.pop_front();
  }
  try {
    NuveskOCRProcess(session, item->input_mode, item->data.get(), item->length, nullptr, nullptr,
                     my_ocr_engine_cb_async);
  } catch (const std::exception& failure) {
    NUVESK_OCR_LOG_E(std::string("queued input failed: ") + failure.what());
    FinishRun(session, item->input_mode, NUVESK_OCR_PROCESSING_FAILED);
  }
}

}  // namespace

int CNuveskPutDataToProcessThread::PutToProcessThread(S_INTERNAL_SESSION& session, t_e_nuvesk_in input_mode,
                                                      const void* data, int size) {
  tag_INPUT_DATA_ITEM item;
  item.length = size;
  item.input_mode = input_mode;
  if (size > 0 && data != nullptr) {
    item.data = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
    std::memcpy(item.data.get(), data, static_cast<std::size_t>(size));
  }
  {
    const std::lock_guard input(session.input_lock);
    session.input_queue.push_back(std::move(item));
  }
  session.wake.Post();
  return NUVESK_OCR_OK;
}

int OCRAsyncPut(S_INTERNAL_SESSION& session, t_e_nuvesk_in input_mode, const void* data, int size) {
  CNuveskPutDataToProcessThread::PutToProcessThread(session, input_mode, data, size);
  return NUVESK_OCR_OK;
}

void put_data_process(S_INTERNAL_SESSION& session) {
  const int ready = MapEngineCode(session.engine->WorkingThread());
  if (ready != 0) {
    NUVESK_OCR_LOG_E("set working thread failed " + std::to_string(ready) + " data process thread exit");
    return;
  }
  while (!session.stop.TryWait(0)) {
    if (session.wake.TryWait(kWakeSliceMilliseconds)) RunOneQueued(session);
  }
}

}  // namespace nuvesk::ocr
