/*
 * Copies the detector fields of a pack's parameters onto a built detector's preprocessor and
 * postprocessor, through the references their getters return.
 */
#include "engine/detector_settings.h"

namespace nuvesk::ocr {

void ApplyDetectorSettings(const SingleLanguageParams& params,
                           fastdeploy::vision::ocr::DBDetector& detector) {
  detector.GetPreprocessor().max_side_len = params.max_side_len;
  detector.GetPreprocessor().text_height = params.det_text_height;
  auto& post = detector.GetPostprocessor();
  post.det_db_thresh = params.det_db_thresh;
  post.det_db_box_thresh = params.det_db_box_thresh;
  post.det_db_unclip_ratio = params.det_db_unclip_ratio;
  post.det_db_score_mode = params.det_db_score_mode;
  // The pack holds dilation as a number: 0 turns it off, and every other value, negative ones
  // included, turns it on.
  post.use_dilation = params.use_dilation != 0;
}

}  // namespace nuvesk::ocr
