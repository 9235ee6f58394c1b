#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "pipeline/ocr_result.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// True when more than half of a page's lines had to be turned by 180° to
// be read: the page itself lies upside down.
bool PageIsUpsideDown(const std::vector<bool>& turned_lines);

// Puts the lines of an upside-down page of image_size into the reading
// order of the page turned upright (top to bottom, left to right there).
// Boxes keep their corners in the image's own pixels; every per-line list of
// the result that has one entry per box moves with its box.
void OrderAsUpright(const cv::Size& image_size, OCRResult* result);

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
