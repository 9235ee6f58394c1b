/*
 * Returns a session's models to the model database when the handle dies, and picks the pipeline
 * that matches multi_language.
 */
#include "engine/nuvesk_ocr_session_info.h"

#include "engine/nuvesk_data_base.h"

namespace nuvesk::ocr {

NuveskOcrSessionInfo::~NuveskOcrSessionInfo() {
  NuveskDataBase::instance().Release(instance_key, multi_language);
  single_language_pipeline.reset();
  multi_language_pipeline.reset();
}

// The pointer is borrowed; the handle keeps ownership.
fastdeploy::pipeline::PPOCRv2* NuveskOcrSessionInfo::Pipeline() const {
  if (multi_language) return multi_language_pipeline.get();
  return single_language_pipeline.get();
}

}  // namespace nuvesk::ocr
