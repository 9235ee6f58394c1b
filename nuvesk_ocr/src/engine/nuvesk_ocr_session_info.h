#pragma once

#include <memory>
#include <string>

#include "pipeline/ppocr_v2.h"
#include "pipeline/ppocr_v4_multilanguage.h"

namespace nuvesk::ocr {

// What an engine session handle points at: the language it was opened for
// and its pipeline, whose models the model database keeps under
// instance_key until the handle is destroyed.
class NuveskOcrSessionInfo {
 public:
  NuveskOcrSessionInfo(std::string language, bool multi_language)
      : language(std::move(language)), multi_language(multi_language) {}
  NuveskOcrSessionInfo(const NuveskOcrSessionInfo&) = delete;
  NuveskOcrSessionInfo& operator=(const NuveskOcrSessionInfo&) = delete;
  // Gives the instance back to the model database first (which frees the
  // models), then drops the pipeline.
  virtual ~NuveskOcrSessionInfo();

  // The pipeline of this handle's kind; null when the build failed.
  fastdeploy::pipeline::PPOCRv2* Pipeline() const;

  std::string instance_key;
  std::string language;
  bool multi_language;
  std::shared_ptr<fastdeploy::pipeline::PPOCRv4> single_language_pipeline;
  std::shared_ptr<fastdeploy::pipeline::PPOCRv4_Multilanguage> multi_language_pipeline;
};

}  // namespace nuvesk::ocr
