// The exported functions: a thin front that checks handles and arguments,
// logs each refusal and hands the work to the session layer and the put
// path. No exception leaves them; an unexpected one is logged and reported
// as 12042.

#include "nuvesk_ocr.h"

#include <bit>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "nuvesk_ocr_version.h"
#include "sdk/internal_session.h"
#include "sdk/live_sessions.h"
#include "sdk/nuvesk_sdk.h"
#include "sdk/nuvesk_sdk_param_parser.h"
#include "sdk/nuvesk_session_put.h"
#include "sdk/ocr_engine.h"
#include "sdk/sdk_log.h"

namespace nuvesk::ocr {
namespace {

// "YYYY-MM-DD hh:mm:ss" and the source revision, fixed by the build.
constexpr char kVersionText[] = NUVESK_OCR_BUILD_TIME "." NUVESK_OCR_SOURCE_REVISION;
constexpr int kVersionLength = sizeof kVersionText - 1;
static_assert(kVersionLength == 60);

S_INTERNAL_SESSION* LiveSession(void* handle, const char* function, int line) {
  S_INTERNAL_SESSION* session = LiveSessions::instance().Find(handle);
  if (session == nullptr) log_error("session is invalid", __FILE__, function, line);
  return session;
}

// Logs the exception being handled; returns the code of an unexpected
// failure.
int Unexpected(const char* function, int line) {
  std::string what = "unexpected failure";
  try {
    throw;
  } catch (const std::exception& failure) {
    what += std::string(": ") + failure.what();
  } catch (...) {
  }
  try {
    log_error(what, __FILE__, function, line);
  } catch (...) {
  }
  return NUVESK_OCR_PROCESSING_FAILED;
}

int Put(S_INTERNAL_SESSION& session, const PutRequest& request, const char* params, const void* data,
        int size) {
  const PutInput input{data, size};
  return NuveskPut(session, request, params, {&input, 1});
}

}  // namespace
}  // namespace nuvesk::ocr

using namespace nuvesk::ocr;

int NuveskOCRVersion(char* buffer, int size) {
  if (buffer != nullptr && size >= 1)
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", kVersionText);
  return kVersionLength;
}

int NuveskOCRSessionBegin(const char* params, void** session) {
  try {
    CNuveskParamParser parsed;
    parsed.Parser(params);
    bool cloud = false;
    if (!IsCloudEngine(parsed, cloud)) {
      NUVESK_OCR_LOG_E("param \"engine_type\" is invalid");
      return NUVESK_OCR_INVALID_ENGINE_TYPE;
    }
    if (session == nullptr) {
      NUVESK_OCR_LOG_E("session_id is null");
      return NUVESK_OCR_INVALID_ARGUMENT;
    }
    std::unique_ptr<S_INTERNAL_SESSION> record;
    const int code =
        NuveskSessionBegin(cloud ? kAbilityCloudOcr : kAbilityLocalOcr, kVersionText, parsed, record);
    if (code != NUVESK_OCR_OK) {
      NUVESK_OCR_LOG_E("make session failed " + std::to_string(code));
      return code;
    }
    *session = LiveSessions::instance().Add(std::move(record));
    return NUVESK_OCR_OK;
  } catch (...) {
    return Unexpected(__func__, __LINE__);
  }
}

int NuveskOCRSessionEnd(void* session) {
  try {
    std::unique_ptr<S_INTERNAL_SESSION> record = LiveSessions::instance().Take(session);
    if (record == nullptr) {
      NUVESK_OCR_LOG_E("session is invalid");
      return NUVESK_OCR_INVALID_SESSION;
    }
    return NuveskSessionEnd(std::move(record));
  } catch (...) {
    return Unexpected(__func__, __LINE__);
  }
}

int NuveskOCRPut(void* session, const char* params, const void* data, int size,
                 NuveskOCRResultCallback callback, void* user_data) {
  try {
    S_INTERNAL_SESSION* live = LiveSession(session, __func__, __LINE__);
    if (live == nullptr) return NUVESK_OCR_INVALID_SESSION;
    if (callback == nullptr) {
      NUVESK_OCR_LOG_E("callback is null");
      return NUVESK_OCR_INVALID_ARGUMENT;
    }
    return Put(*live, {PutType::kCallback, callback, user_data}, params, data, size);
  } catch (...) {
    return Unexpected(__func__, __LINE__);
  }
}

int NuveskOCRPutAsync(void* session, const char* params, const void* data, int size) {
  try {
    S_INTERNAL_SESSION* live = LiveSession(session, __func__, __LINE__);
    if (live == nullptr) return NUVESK_OCR_INVALID_SESSION;
    return Put(*live, {PutType::kQueued, nullptr, nullptr}, params, data, size);
  } catch (...) {
    return Unexpected(__func__, __LINE__);
  }
}

int NuveskOCRGet(void* session, void** line, int* length) {
  try {
    S_INTERNAL_SESSION* live = LiveSession(session, __func__, __LINE__);
    if (live == nullptr) return NUVESK_OCR_INVALID_SESSION;
    return NuveskGet(*live, line, length);
  } catch (...) {
    return Unexpected(__func__, __LINE__);
  }
}

int NuveskOCRPutSync2(void* session, const char* params, const void* data, int size, void* callback,
                      void* user_data) {
  try {
    S_INTERNAL_SESSION* live = LiveSession(session, __func__, __LINE__);
    if (live == nullptr) return NUVESK_OCR_INVALID_SESSION;
    // The pointers only take part in the task's consistency check: this put
    // form is refused before anything would call them.
    const PutRequest request{PutType::kSecondSynchronous, std::bit_cast<NuveskOCRResultCallback>(callback),
                             user_data};
    return Put(*live, request, params, data, size);
  } catch (...) {
    return Unexpected(__func__, __LINE__);
  }
}

int NuveskOCRWorkingThread(void) {
  try {
    return MapEngineCode(CurrentOcrEngine().WorkingThread());
  } catch (...) {
    return Unexpected(__func__, __LINE__);
  }
}
