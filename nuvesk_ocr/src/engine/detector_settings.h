#pragma once

#include "engine/nuvesk_ocr_params.h"
#include "pipeline/db_detector.h"

namespace nuvesk::ocr {

// Gives a single-language engine's detector the longest side, the
// characters' height and the box thresholds of its pack's parameters.
void ApplyDetectorSettings(const SingleLanguageParams& params, fastdeploy::vision::ocr::DBDetector& detector);

}  // namespace nuvesk::ocr
