/*
 * Puts a C interface over the C++ OCR pipeline, with a heap-allocated session as the opaque
 * handle. Opening checks the pack, the language and the settings in turn, then gets a pipeline
 * from the process-wide engine database. Reading decodes an image, runs the session's pipeline on
 * it and reports the lines through the callback. The extern "C" functions turn exceptions from
 * these steps into engine codes.
 */
#include "engine/nuvesk_kem_ocr.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "arsenal/nuvesk_arsenal.h"
#include "engine/console_line.h"
#include "engine/image_decoding.h"
#include "engine/line_order.h"
#include "engine/nuvesk_data_base.h"
#include "engine/nuvesk_ocr_params.h"
#include "engine/nuvesk_ocr_session_info.h"

namespace nuvesk::ocr {
namespace {

bool Empty(const char* text) { return text == nullptr || *text == '\0'; }

int InitByDir(const char* language, const char* res_dir, const char* prefix, int max_side_len,
              void** handle) {
  if (Empty(language) || Empty(res_dir)) return KEM_OCR_BAD_ARGUMENT;
  // No separator goes between the prefix and the name: "models" with prefix "a_" gives
  // "models/a_m.dat", without a prefix "models/m.dat".
  const std::string path = std::string(res_dir) + "/" + (Empty(prefix) ? "" : prefix) + "m.dat";
  nuvesk_arsenal::c_in_pack_file pack;
  if (!pack.open(path, "m")) return KEM_OCR_BAD_MODEL_PACK;

  std::vector<std::string> languages;
  pack.get_ability_detail(languages);
  if (std::find(languages.begin(), languages.end(), language) == languages.end()) {
    return KEM_OCR_LANGUAGE_NOT_SERVED;
  }
  const common::Result<nlohmann::json> params = ReadPackParams(pack);
  if (!params) {
    PrintLine(params.error().message);
    return KEM_OCR_BAD_MODEL_PACK;
  }
  bool multi_language = false;
  // The flag stays false when the key is absent or not a JSON boolean, so such a pack opens as
  // single-language.
  NuveskOcrTools::ReadBoolParam(*params, "is_multi_lang", multi_language);

  // Owned here until release() below, so an early return or an exception destroys the session and
  // leaves *handle unwritten.
  auto session = std::make_unique<NuveskOcrSessionInfo>(language, multi_language);
  NuveskDataBase& database = NuveskDataBase::instance();
  if (multi_language) {
    session->multi_language_pipeline = database.GetMultiLang(pack, session->instance_key, max_side_len);
  } else {
    session->single_language_pipeline = database.Get(pack, session->instance_key, max_side_len);
  }
  if (session->Pipeline() == nullptr) return KEM_OCR_BAD_MODEL_PACK;
  *handle = session.release();
  return KEM_OCR_OK;
}

// Boxes found on an image decoded reduced, in the pixels of the image itself.
void ScaleBoxes(int scale, fastdeploy::vision::OCRResult& result) {
  if (scale == 1) return;
  for (auto& box : result.boxes) {
    for (int& coordinate : box) coordinate *= scale;
  }
}

int Read(void* handle, const void* data, int size, kem_ocr_line_callback callback, void* user_data) {
  // The size check also guards the cast below, where a negative int would become a huge
  // std::size_t.
  if (handle == nullptr || data == nullptr || size < 1) return KEM_OCR_BAD_ARGUMENT;
  auto* session = static_cast<NuveskOcrSessionInfo*>(handle);
  const common::Result<DecodedImage> decoded = DecodeImage(
      {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)}, session->multi_language);
  if (!decoded) {
    PrintLine(decoded.error().message);
    return KEM_OCR_BAD_ARGUMENT;
  }
  cv::Mat image = decoded->image;

  fastdeploy::vision::OCRResult result;
  bool predicted = false;
  try {
    predicted = session->Pipeline()->Predict(&image, &result);
  } catch (const std::bad_alloc&) {
    // This handler must precede the std::exception one, which would swallow the error:
    // kem_ocr_read needs this type to answer 12042.
    throw;
  } catch (const cv::Exception& e) {
    // OpenCV reports a failed allocation with its own exception type, so it is converted here. Its
    // other errors leave predicted false and end in code 2.
    if (e.code == cv::Error::StsNoMem) throw std::bad_alloc();
  } catch (const std::exception&) {
  }
  if (!predicted) {
    PrintErrorLine("Failed to predict.");
    return KEM_OCR_BAD_ARGUMENT;
  }
  // Must run before TextRectOf reads the boxes: at scale 2 a coordinate of 15 becomes 30.
  ScaleBoxes(decoded->scale, result);
  if (callback == nullptr) return KEM_OCR_OK;
  // Only the order of reporting changes: i still selects the text, score and box of one line, and
  // a missing score is reported as 0.
  for (const std::size_t i : ReportOrder(session->language, result)) {
    const float score = i < result.rec_scores.size() ? result.rec_scores[i] : 0.0f;
    const tag_NUVESK_TEXT_RECT rect = TextRectOf(result, i);
    callback(user_data, result.text[i].c_str(), score, &rect);
  }
  return KEM_OCR_OK;
}

}  // namespace
}  // namespace nuvesk::ocr

extern "C" {

int kem_ocr_init_by_dir(const char* language, const char* res_dir, const char* prefix, int /*device_index*/,
                        int /*warm_up*/, int max_side_len, void** handle) {
  if (handle == nullptr) return KEM_OCR_BAD_ARGUMENT;
  // Running out of memory while opening also becomes code 6, not 12042.
  try {
    return nuvesk::ocr::InitByDir(language, res_dir, prefix, max_side_len, handle);
  } catch (...) {
    return KEM_OCR_BAD_MODEL_PACK;
  }
}

int kem_ocr_init_by_file(const char* /*language*/, const char* /*data*/, int /*size*/, int /*device_index*/,
                         int /*warm_up*/, void** /*handle*/) {
  try {
    nuvesk::ocr::PrintLine("init by file is unsupport");
  } catch (...) {
  }
  return KEM_OCR_UNSUPPORTED;
}

int kem_ocr_uninit(void** handle) {
  if (handle == nullptr || *handle == nullptr) return KEM_OCR_BAD_ARGUMENT;
  // Takes ownership back: the session is destroyed on return, after *handle has become null, so a
  // repeated call through the same pointer gets 2.
  const std::unique_ptr<nuvesk::ocr::NuveskOcrSessionInfo> session(
      static_cast<nuvesk::ocr::NuveskOcrSessionInfo*>(*handle));
  *handle = nullptr;
  return KEM_OCR_OK;
}

int kem_ocr_read(void* handle, int /*input_mode*/, const void* data, int size, int /*reserved_a*/,
                 int /*reserved_b*/, kem_ocr_line_callback callback, void* user_data) {
  try {
    return nuvesk::ocr::Read(handle, data, size, callback, user_data);
  } catch (const std::bad_alloc&) {
    // Printing may itself throw while memory is short; the inner handler keeps the 12042 answer.
    try {
      nuvesk::ocr::PrintErrorLine("memory exhausted");
    } catch (...) {
    }
    return KEM_OCR_MEMORY_EXHAUSTED;
  } catch (...) {
    nuvesk::ocr::PrintErrorLine("Failed to predict.");
    return KEM_OCR_BAD_ARGUMENT;
  }
}

int kem_ocr_ver(void) { return KEM_OCR_OK; }

int kem_ocr_working_thread(void) { return KEM_OCR_OK; }

}  // extern "C"
