#include "sdk/nuvesk_session_marker.h"

#include <string>
#include <system_error>
#include <vector>

#include "arsenal/nuvesk_arsenal.h"
#include "nuvesk_ocr.h"
#include "sdk/internal_session.h"
#include "sdk/nuvesk_data_set.h"
#include "sdk/nuvesk_engine_param_transform.h"
#include "sdk/nuvesk_input_data_process_thread.h"
#include "sdk/nuvesk_sdk_param_parser.h"
#include "sdk/ocr_engine.h"
#include "sdk/sdk_log.h"

namespace nuvesk::ocr {
namespace {

// Loads the session's share of the replacement table when the folder has a
// usable replacement pack. 0 or 12008.
int LoadReplacementTable(S_INTERNAL_SESSION& session, const char* res_dir) {
  const std::string path = std::string(res_dir) + "/" + session.resource_file_prefix + "p.dat";
  nuvesk_arsenal::c_in_pack_file pack;
  if (!pack.open(path, "p")) {
    NUVESK_OCR_LOG_E("read p file failed");
    return NUVESK_OCR_OK;
  }
  const std::vector<std::string> entries = {"post_charset_replace_ocr_v1", "post_charset_replace_ofs_ocr_v1"};
  if (CreateInstance(session.ocr_param.replacement_table, pack, entries) != 0) {
    NUVESK_OCR_LOG_E("post charset replace data invalid");
    return NUVESK_OCR_RESOURCE_MISMATCH;
  }
  return NUVESK_OCR_OK;
}

}  // namespace

int CNuveskSessionMarker::MakeSession(S_INTERNAL_SESSION& session, const CNuveskParamParser& params,
                                      const char* res_dir) {
  if (res_dir != nullptr && *res_dir != '\0') session.resource_dir = res_dir;
  const char* prefix = nullptr;
  params.GetValue("res_file_prefix", &prefix);
  session.resource_file_prefix = prefix != nullptr ? prefix : "";

  if (session.ability != kAbilityLocalOcr && session.ability != kAbilityCloudOcr) {
    NUVESK_OCR_LOG_E("Unknow ability " + std::to_string(session.ability));
    return NUVESK_OCR_UNKNOWN_ABILITY;
  }
  if (const int code = MakeOCRSession(session, params, res_dir); code != NUVESK_OCR_OK) return code;
  if (session.ability == kAbilityCloudOcr) {
    NUVESK_OCR_LOG_E("unsupport cloud ability");
    return NUVESK_OCR_CLOUD_UNSUPPORTED;
  }
  try {
    session.worker.Start([&session] { put_data_process(session); });
  } catch (const std::system_error& failure) {
    NUVESK_OCR_LOG_E(std::string("start data process thread failed: ") + failure.what());
    return NUVESK_OCR_PROCESSING_FAILED;
  }
  return NUVESK_OCR_OK;
}

int MakeOCRSession(S_INTERNAL_SESSION& session, const CNuveskParamParser& params, const char* res_dir) {
  const char* warmup = nullptr;
  params.GetValue("warmup", &warmup);
  const bool warm_up = warmup == nullptr || std::string(warmup) != "off";

  session.hardware_index = -1;
  const int engine_hardware = CNuveskEngineParamTransform::HardwareToEngine(session.hardware_choice);
  // Every GPU, and an unknown hardware, needs a device index.
  if (engine_hardware >= 2) {
    int index = -1;
    params.GetValue("hardware_index", index);
    session.hardware_index = index;
    if (session.hardware_index == -1) {
      NUVESK_OCR_LOG_E("hw " + std::to_string(engine_hardware) + " index " +
                       std::to_string(session.hardware_index) + " invalid");
      return NUVESK_OCR_INVALID_HARDWARE;
    }
  }
  if (session.ability != kAbilityLocalOcr) return NUVESK_OCR_OK;

  if (const int code = LoadReplacementTable(session, res_dir); code != NUVESK_OCR_OK) return code;

  int max_side_len = -1;
  params.GetValue("max_side_len", max_side_len);
  // The engine takes no mode; the mapping still reports one it would not know.
  CNuveskEngineParamTransform::OCRModeToEngine(session.ocr_mode);
  NUVESK_OCR_LOG_I("begin call engine init by dir");
  session.engine = &CurrentOcrEngine();
  const int result = session.engine->InitByDir(session.language.c_str(), res_dir,
                                               session.resource_file_prefix.c_str(), session.hardware_index,
                                               warm_up ? 1 : 0, max_side_len, &session.engine_session);
  NUVESK_OCR_LOG_I("end call engine init by dir ret: " + std::to_string(result));
  if (result != 0) {
    NUVESK_OCR_LOG_E("call engine init falied ret: " + std::to_string(result));
    return MapEngineCode(result);
  }
  return NUVESK_OCR_OK;
}

}  // namespace nuvesk::ocr
