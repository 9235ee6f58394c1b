#include "sdk/nuvesk_put_ocr.h"

#include <mutex>
#include <string>

#include "sdk/internal_session.h"
#include "sdk/line_json.h"
#include "sdk/ocr_engine.h"
#include "sdk/sdk_log.h"

namespace nuvesk::ocr {
namespace {

// Whether a line callback has a text to pass on; logs why not.
bool HasText(const char* text) {
  if (text == nullptr) {
    NUVESK_OCR_LOG_E("ocr cb text is null");
    return false;
  }
  if (*text == '\0') {
    NUVESK_OCR_LOG_E("ocr cb text is empty str");
    return false;
  }
  return true;
}

}  // namespace

int NuveskOCRProcess(S_INTERNAL_SESSION& session, t_e_nuvesk_in input_mode, const void* data, int size,
                     NuveskOCRResultCallback caller_callback, void* caller_user_data,
                     kem_ocr_line_callback line_callback) {
  NuveskOCRProcessCBParam param{&session, caller_callback, caller_user_data, line_callback};
  const int code = NuveskOCRCallEngine(param, input_mode, data, size);
  FinishRun(session, input_mode, code);
  const std::lock_guard result(session.result_lock);
  return session.task_error;
}

void FinishRun(S_INTERNAL_SESSION& session, t_e_nuvesk_in input_mode, int code) {
  if (code == 0 && input_mode == kInputContinue) return;
  const std::lock_guard result(session.result_lock);
  session.finished = true;
  if (session.task_error == 0) session.task_error = code;
  // Cleared before a get can see the task finished, so that a put the caller
  // makes on that answer is not refused as busy.
  session.busy.store(false);
}

int NuveskOCRCallEngine(NuveskOCRProcessCBParam& param, t_e_nuvesk_in input_mode, const void* data,
                        int size) {
  S_INTERNAL_SESSION& session = *param.session;
  NUVESK_OCR_LOG_I("start call kem_ocr_read input mode " + std::to_string(input_mode) + " size " +
                   std::to_string(size));
  const kem_ocr_line_callback line_callback =
      param.line_callback != nullptr ? param.line_callback : my_ocr_engine_cb_sync;
  const int code =
      session.engine->Read(session.engine_session, input_mode, data, size, line_callback, &param);
  NUVESK_OCR_LOG_I("end call kem_ocr_read " + std::to_string(code));
  if (code == 0) return 0;
  NUVESK_OCR_LOG_E("call ocr engine failed " + std::to_string(code) + " .");
  return MapEngineCode(code);
}

void my_ocr_engine_cb_sync(void* user_data, const char* text, float score, const tag_NUVESK_TEXT_RECT* rect) {
  if (!HasText(text)) return;
  const auto* param = static_cast<const NuveskOCRProcessCBParam*>(user_data);
  if (param == nullptr) {
    NUVESK_OCR_LOG_E("ocr sync engine cb user param is null");
    return;
  }
  if (param->session == nullptr) {
    NUVESK_OCR_LOG_E("ocr sync engine cb user param session is null");
    return;
  }
  if (param->caller_callback == nullptr) {
    NUVESK_OCR_LOG_E("ocr callback is null");
    return;
  }
  const std::string line = LineJson(text, score, rect);
  param->caller_callback(param->caller_user_data, line.c_str());
}

void my_ocr_engine_cb_async(void* user_data, const char* text, float /*score*/,
                            const tag_NUVESK_TEXT_RECT* /*rect*/) {
  if (!HasText(text)) return;
  const auto* param = static_cast<const NuveskOCRProcessCBParam*>(user_data);
  if (param == nullptr || param->session == nullptr) {
    NUVESK_OCR_LOG_E("ocr engine cb user param session is null");
    return;
  }
  S_INTERNAL_SESSION& session = *param->session;
  const std::lock_guard result(session.result_lock);
  session.results.lines.emplace_back(text);
}

}  // namespace nuvesk::ocr
