#include "sdk/nuvesk_sdk.h"

#include <mutex>

#include "nuvesk_ocr.h"
#include "sdk/internal_session.h"
#include "sdk/nuvesk_sdk_param_parser.h"
#include "sdk/nuvesk_session_marker.h"
#include "sdk/ocr_engine.h"
#include "sdk/sdk_log.h"

namespace nuvesk::ocr {
namespace {

std::recursive_mutex& session_create_destory_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

int SessionParamInvalid(const char* key, int code) {
  NUVESK_OCR_LOG_E(std::string("session param \"") + key + "\" is invalid " + std::to_string(code));
  return code;
}

// Reads "hardware", "language" and "mode" into the record.
int ReadSessionParams(S_INTERNAL_SESSION& session, const CNuveskParamParser& params) {
  int hardware = session.hardware_choice;
  if (const int code = CNuveskSDKParamParser::Hardware(params, hardware); code != NUVESK_OCR_OK) {
    return SessionParamInvalid("hardware", code);
  }
  session.hardware_choice = hardware;
  if (session.ability != kAbilityLocalOcr && session.ability != kAbilityCloudOcr) return NUVESK_OCR_OK;
  CNuveskSDKParamParser::Language(session.ability, params, session.language, false);
  if (session.language.empty() || session.language == "zho") session.language = "chs";
  int mode = session.ocr_mode;
  if (const int code = CNuveskSDKParamParser::OCRMode(params, mode); code != NUVESK_OCR_OK) {
    return SessionParamInvalid("mode", code);
  }
  session.ocr_mode = mode;
  return NUVESK_OCR_OK;
}

}  // namespace

int NuveskSessionBegin(ENuveskAbilityTypes ability, const std::string& version,
                       const CNuveskParamParser& params, std::unique_ptr<S_INTERNAL_SESSION>& session) {
  NUVESK_OCR_LOG_E("sdk version: " + version);
  return NuveskSessionBeginOnce(ability, params, session);
}

int NuveskSessionBeginOnce(ENuveskAbilityTypes ability, const CNuveskParamParser& params,
                           std::unique_ptr<S_INTERNAL_SESSION>& session) {
  const std::lock_guard lock(session_create_destory_mutex());
  const char* res_dir = nullptr;
  if (const int code = CNuveskSDKParamParser::GetResourceDataDir(params, &res_dir); code != NUVESK_OCR_OK) {
    return code;
  }
  // Destroyed, with all it has acquired, on every failure below.
  auto record = std::make_unique<S_INTERNAL_SESSION>();
  record->ability = ability;
  record->Reset();
  if (const int code = ReadSessionParams(*record, params); code != NUVESK_OCR_OK) return code;
  if (const int code = CNuveskSessionMarker::MakeSession(*record, params, res_dir); code != NUVESK_OCR_OK) {
    return code;
  }
  session = std::move(record);
  return NUVESK_OCR_OK;
}

int NuveskSessionEnd(std::unique_ptr<S_INTERNAL_SESSION> session) {
  const std::lock_guard lock(session_create_destory_mutex());
  {
    const std::lock_guard put(session->put_lock);
    session->Reset();
    session->stop.Post();
    session->worker.Join();
    if (session->engine_session != nullptr) {
      NUVESK_OCR_LOG_I("begin call kem_ocr_uninit");
      const int result = session->engine->Uninit(&session->engine_session);
      NUVESK_OCR_LOG_I("end call kem_ocr_uninit ret: " + std::to_string(result));
      if (result != 0) NUVESK_OCR_LOG_E("call engine uninit failed: " + std::to_string(result));
      session->engine_session = nullptr;
    }
  }
  session->signature.store(0);
  session.reset();
  return NUVESK_OCR_OK;
}

}  // namespace nuvesk::ocr
