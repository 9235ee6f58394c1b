#include "sdk/nuvesk_session_put.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#include "nuvesk_ocr.h"
#include "sdk/internal_session.h"
#include "sdk/nuvesk_input_data_process_thread.h"
#include "sdk/nuvesk_put_ocr.h"
#include "sdk/nuvesk_sdk_param_parser.h"
#include "sdk/sdk_log.h"

namespace nuvesk::ocr {
namespace {

std::string AbilityText(const S_INTERNAL_SESSION& session) {
  return "ability " + std::to_string(session.ability);
}

int PutFailed(const S_INTERNAL_SESSION& session, int code) {
  NUVESK_OCR_LOG_E(AbilityText(session) + " put failed " + std::to_string(code));
  return code;
}

}  // namespace

int CNuveskSessionPut::Check(const CNuveskParamParser& params, t_e_nuvesk_in input_mode, bool continues,
                             std::span<const PutInput> inputs, OcrTaskInfo& task_info) {
  if (inputs.size() != 1) {
    NUVESK_OCR_LOG_E("put data is invalid");
    return NUVESK_OCR_INVALID_ARGUMENT;
  }
  const bool has_data = inputs[0].data != nullptr && inputs[0].size > 0;
  // An end put may close a continued task without an image of its own.
  if (!has_data && !(input_mode == kInputEnd && continues)) {
    NUVESK_OCR_LOG_E("put data is empty");
    return NUVESK_OCR_INVALID_ARGUMENT;
  }
  if (const int code = task_info.CheckAndReadParam(params); code != NUVESK_OCR_OK) return code;
  const PutType type = task_info.task.type;
  if (type != PutType::kQueued && type != PutType::kCallback) {
    NUVESK_OCR_LOG_E("unsupport ocr put type " + std::to_string(static_cast<int>(type)));
    return NUVESK_OCR_PUT_UNSUPPORTED;
  }
  return NUVESK_OCR_OK;
}

int CNuveskSessionPut::Put(S_INTERNAL_SESSION& session, t_e_nuvesk_in input_mode, const PutInput& input) {
  const PutRequest& task = session.ocr_param.task_info.task;
  if (task.type == PutType::kQueued) return OCRAsyncPut(session, input_mode, input.data, input.size);
  const std::lock_guard processing(session.processing_lock);
  return NuveskOCRProcess(session, input_mode, input.data, input.size, task.callback, task.user_data,
                          my_ocr_engine_cb_sync);
}

int CNuveskSessionPut::TaskEnd(S_INTERNAL_SESSION& session) {
  session.busy.store(false);
  return NUVESK_OCR_OK;
}

int NuveskPut(S_INTERNAL_SESSION& session, const PutRequest& request, const char* params,
              std::span<const PutInput> inputs) {
  const std::lock_guard put(session.put_lock);
  return NuveskPutOnce(session, request, params, inputs);
}

int NuveskPutOnce(S_INTERNAL_SESSION& session, const PutRequest& request, const char* params,
                  std::span<const PutInput> inputs) {
  if (inputs.empty()) {
    NUVESK_OCR_LOG_E("input data count is invalid(" + std::to_string(inputs.size()) + ")");
    return NUVESK_OCR_INVALID_ARGUMENT;
  }
  CNuveskParamParser parsed;
  parsed.Parser(params);
  t_e_nuvesk_in input_mode = kInputOnce;
  if (CNuveskSDKParamParser::InputMode(parsed, input_mode) != NUVESK_OCR_OK) {
    NUVESK_OCR_LOG_E(AbilityText(session) + " put param \"input_mode\" is invalid");
    return NUVESK_OCR_INVALID_INPUT_MODE;
  }
  const bool continues = input_mode != kInputOnce && session.last_input_mode == kInputContinue;
  if (!continues && session.busy.load()) {
    NUVESK_OCR_LOG_E("session is busy");
    return NUVESK_OCR_SESSION_BUSY;
  }

  // The put is checked on a copy of the task information it would run
  // under, so that a refusal leaves the session's task as it was.
  OcrTaskInfo task_info;
  if (continues) task_info = session.ocr_param.task_info;
  task_info.current = request;
  if (const int code = CNuveskSessionPut::Check(parsed, input_mode, continues, inputs, task_info);
      code != NUVESK_OCR_OK) {
    return PutFailed(session, code);
  }

  if (!continues) session.Reset();
  session.ocr_param.task_info = task_info;
  const bool async = CNuveskSDKParamParser::CheckIsKeyOn(parsed, "async", false);
  // A continued put finds the flag set by its task's first put, or cleared
  // by the task's failure: setting it again then would refuse every later
  // task, as no run of the failed task is left to clear it.
  if (!continues) session.busy.store(true);
  int code = NUVESK_OCR_OK;
  try {
    code = CNuveskSessionPut::Put(session, input_mode, inputs[0]);
  } catch (const std::exception& failure) {
    NUVESK_OCR_LOG_E(std::string("put failed: ") + failure.what());
    code = NUVESK_OCR_PROCESSING_FAILED;
  }
  if (code != NUVESK_OCR_OK) {
    session.last_input_mode = kInputOnce;
    CNuveskSessionPut::TaskEnd(session);
    return PutFailed(session, code);
  }
  session.last_input_mode = input_mode;
  // A queued task, and a callback task with "async" on, keep the busy flag
  // until their run of the task's last input.
  if (request.type == PutType::kQueued || async) return NUVESK_OCR_OK;
  CNuveskSessionPut::TaskEnd(session);
  return NUVESK_OCR_OK;
}

int NuveskGet(S_INTERNAL_SESSION& session, void** line, int* length) {
  const std::lock_guard put(session.put_lock);
  const PutType type = session.ocr_param.task_info.task.type;
  if (type != PutType::kQueued) {
    NUVESK_OCR_LOG_E("put type " + std::to_string(static_cast<int>(type)) + " call get illegal");
    return NUVESK_OCR_GET_NOT_QUEUED;
  }
  if (line == nullptr || length == nullptr) {
    NUVESK_OCR_LOG_E("param is invalid");
    return NUVESK_OCR_INVALID_ARGUMENT;
  }
  const std::lock_guard result(session.result_lock);
  *line = nullptr;
  *length = 0;
  if (session.task_error != 0) {
    session.last_input_mode = kInputOnce;
    return session.task_error;
  }
  session.get_buffer.reset();
  session.get_buffer_length = 0;
  if (!session.results.lines.empty()) {
    const std::string text = std::move(session.results.lines.front());
    session.results.lines.pop_front();
    session.get_buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(session.get_buffer.get(), text.c_str(), text.size() + 1);
    session.get_buffer_length = static_cast<std::int32_t>(text.size());
    *line = session.get_buffer.get();
    *length = session.get_buffer_length;
    if (!session.results.lines.empty()) return NUVESK_OCR_MORE_RESULTS;
  }
  return session.finished ? NUVESK_OCR_OK : NUVESK_OCR_MORE_RESULTS;
}

}  // namespace nuvesk::ocr
